/*
 * Writes value tables as separately compressed blocks and reads them back one block at a time. The
 * writer compresses all blocks in memory first, because the offsets and checksum that precede the
 * data depend on them. Writer and reader build the header through the same makeHeader(), so a file
 * is accepted only if its header equals the one its material and side would produce. open() must
 * succeed before readBlock(), which relies on the offsets it has verified. Reads on one TableFile
 * share the file position and a buffer, so they must not overlap.
 */
#include "adapter/tablebase/probing/tb_file.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace varnek::tablebase {
namespace {

constexpr char MAGIC[8] = {'V', 'A', 'R', 'N', 'E', 'K', 'T', 'B'};
constexpr size_t CHECKSUM_OFFSET = 48;
// Fills bytes 16 to 27, directly before the side byte at 28.
constexpr size_t SIGNATURE_SIZE = 12;

// Shifting out the bytes keeps the file little-endian whatever the host's byte order.
void put32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void put64(unsigned char* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
uint32_t get32(const unsigned char* p) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | p[i];
    return v;
}
uint64_t get64(const unsigned char* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

// Rounds up: 4096 positions give 1 block, 4097 give (4097 + 4095) / 4096 = 2.
uint32_t blocksFor(uint64_t positions) { return static_cast<uint32_t>((positions + BLOCK_VALUES - 1) / BLOCK_VALUES); }

void makeHeader(unsigned char* h, const Material& m, int side, uint64_t positions, uint32_t blocks) {
    // The zeros matter: they pad the signature, fill the reserved bytes and leave the checksum
    // field 0, as both the byte comparison and the CRC expect.
    std::memset(h, 0, HEADER_SIZE);
    std::memcpy(h, MAGIC, sizeof MAGIC);
    put32(h + 8, FORMAT_VERSION);
    put32(h + 12, HEADER_SIZE);
    const std::string name = m.name();
    std::memcpy(h + 16, name.data(), std::min(name.size(), SIGNATURE_SIZE));
    h[28] = static_cast<unsigned char>(side);
    h[29] = static_cast<unsigned char>(m.men);
    put64(h + 32, positions);
    put32(h + 40, BLOCK_VALUES);
    put32(h + 44, blocks);
}

// The header as the file has it, against what the file name promises.
bool checkHeaderBytes(const unsigned char* h, const Material& m, int side, std::string& error) {
    unsigned char want[HEADER_SIZE];
    makeHeader(want, m, side, m.positions(), blocksFor(m.positions()));
    // Magic and version are tested ahead of the full comparison only to give a more precise
    // message. The comma expression sets error and returns false.
    if (std::memcmp(h, MAGIC, sizeof MAGIC) != 0) return error = "not a table file (no magic)", false;
    if (get32(h + 8) != FORMAT_VERSION) return error = "unknown format version " + std::to_string(get32(h + 8)), false;
    unsigned char got[HEADER_SIZE];
    std::memcpy(got, h, HEADER_SIZE);
    // The expected header carries no checksum, so the field is blanked in a copy; h keeps the
    // stored value for open() to verify.
    put32(got + CHECKSUM_OFFSET, 0);
    if (std::memcmp(got, want, HEADER_SIZE) != 0) return error = "header does not match its name (signature, side, size or block size)", false;
    return true;
}

}  // namespace

std::string tableFileName(const Material& m, int side) { return m.name() + (side == WHITE ? ".w" : ".b") + FILE_SUFFIX; }

bool parseTableFileName(const std::string& name, Material& m, int& side) {
    const size_t suffix = std::strlen(FILE_SUFFIX);
    // The minimum leaves at least four characters of stem, so the indexing from its end below
    // stays in range.
    if (name.size() < suffix + 4 || name.compare(name.size() - suffix, suffix, FILE_SUFFIX) != 0) return false;
    const std::string stem = name.substr(0, name.size() - suffix);
    if (stem[stem.size() - 2] != '.') return false;
    const char s = stem.back();
    if (s != 'w' && s != 'b') return false;
    // Set before the remaining checks, so side may have changed even when the result is false.
    side = s == 'w' ? WHITE : BLACK;
    const std::string signature = stem.substr(0, stem.size() - 2);
    // Writing the parsed material back out must give the same text, so each material is accepted
    // under one spelling only.
    if (!parseSignature(signature, m) || m.name() != signature) return false;
    if (m.men < 3) return false;  // kings alone are a draw by rule: there is no such table
    bool exchanged = false;
    // Only the flag is used: a signature whose colours canonical() would exchange is refused, as
    // its table goes by the other name.
    canonical(m, exchanged);
    return !exchanged;
}

bool writeTableFile(const std::string& path, const Material& m, int side, const int16_t* values, std::string& error) {
    const uint64_t positions = m.positions();
    const uint32_t blocks = blocksFor(positions);
    std::vector<uint64_t> offsets(blocks + 1, 0);
    std::vector<unsigned char> data;
    std::vector<unsigned char> raw(BLOCK_VALUES * 2);
    // Sized for the worst case of a full block, so a shorter last block fits as well.
    std::vector<unsigned char> packed(compressBound(BLOCK_VALUES * 2));
    for (uint32_t b = 0; b < blocks; ++b) {
        const uint64_t first = static_cast<uint64_t>(b) * BLOCK_VALUES;
        // The last block may be short: 5000 positions give blocks of 4096 and 904 values.
        const uint64_t count = std::min<uint64_t>(BLOCK_VALUES, positions - first);
        for (uint64_t i = 0; i < count; ++i) {
            const auto v = static_cast<uint16_t>(values[first + i]);
            raw[2 * i] = static_cast<unsigned char>(v);
            raw[2 * i + 1] = static_cast<unsigned char>(v >> 8);
        }
        // Reset for every block, since compress2 takes the capacity in this variable and returns
        // the packed length in it.
        uLongf size = packed.size();
        if (compress2(packed.data(), &size, raw.data(), count * 2, 9) != Z_OK) return error = "compression failed", false;
        data.insert(data.end(), packed.begin(), packed.begin() + size);
        // The running total is both the end of block b and the start of the next; entry 0 stays 0.
        offsets[b + 1] = data.size();
    }
    // Two blocks need three offsets, so the data starts at 64 + 3 * 8 = 88.
    std::vector<unsigned char> head(HEADER_SIZE + (blocks + 1) * 8);
    makeHeader(head.data(), m, side, positions, blocks);
    for (uint32_t b = 0; b <= blocks; ++b) put64(head.data() + HEADER_SIZE + 8 * b, offsets[b]);
    // Taken while the checksum field is still 0; the result is written into the header only
    // afterwards.
    uLong crc = crc32(0, head.data(), head.size());
    crc = crc32(crc, data.data(), data.size());
    put32(head.data() + CHECKSUM_OFFSET, static_cast<uint32_t>(crc));
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return error = "cannot create " + path, false;
    const bool ok = std::fwrite(head.data(), 1, head.size(), f) == head.size() &&
                    std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // fclose comes first in the condition so that the file is closed even after a failed write. It
    // also flushes, so a full disk may only show up here.
    if (std::fclose(f) != 0 || !ok) return error = "cannot write " + path, false;
    return true;
}

bool TableFile::checkHeader(const std::string& path, const Material& m, int side, std::string& error) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return error = "cannot open", false;
    unsigned char h[HEADER_SIZE];
    const bool complete = std::fread(h, 1, HEADER_SIZE, f) == HEADER_SIZE;
    std::fclose(f);
    if (!complete) return error = "truncated header", false;
    return checkHeaderBytes(h, m, side, error);
}

bool TableFile::open(const std::string& path, const Material& m, int side, std::string& error) {
    // Dropping the old file first means that a failed open leaves the object closed; the members
    // are replaced only once every check has passed.
    close();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return error = "cannot open", false;
    auto fail = [&](const char* why) {
        std::fclose(f);
        error = why;
        return false;
    };
    unsigned char h[HEADER_SIZE];
    if (std::fread(h, 1, HEADER_SIZE, f) != HEADER_SIZE) return fail("truncated header");
    // Does not go through fail(), which would overwrite the message already set.
    if (!checkHeaderBytes(h, m, side, error)) return std::fclose(f), false;
    // Read out now because the field is zeroed for the CRC below.
    const uint32_t stored = get32(h + CHECKSUM_OFFSET);
    // Already known to equal the block count derived from the material, so the allocations below
    // do not depend on an arbitrary number from the file.
    const uint32_t n = get32(h + 44);
    std::vector<unsigned char> table((static_cast<size_t>(n) + 1) * 8);
    if (std::fread(table.data(), 1, table.size(), f) != table.size()) return fail("truncated block offsets");
    std::vector<uint64_t> offs(n + 1);
    for (uint32_t b = 0; b <= n; ++b) offs[b] = get64(table.data() + 8 * b);
    const uLong bound = compressBound(BLOCK_VALUES * 2);
    if (offs[0] != 0) return fail("bad block offsets");
    // Offsets must rise strictly, as a zlib stream is never empty. Testing the order first keeps
    // the unsigned subtraction from wrapping, and the limit guarantees that each block fits the
    // buffer of the same size used by readBlock().
    for (uint32_t b = 0; b < n; ++b)
        if (offs[b + 1] <= offs[b] || offs[b + 1] - offs[b] > bound) return fail("bad block offsets");
    // The checksum over the whole file, which also proves its length.
    put32(h + CHECKSUM_OFFSET, 0);
    uLong crc = crc32(0, h, HEADER_SIZE);
    crc = crc32(crc, table.data(), table.size());
    std::vector<unsigned char> chunk(1 << 16);
    uint64_t dataSize = 0;
    // Reads to the end of the file rather than to the last offset, so that surplus bytes are
    // noticed.
    for (size_t got; (got = std::fread(chunk.data(), 1, chunk.size(), f)) > 0;) {
        crc = crc32(crc, chunk.data(), got);
        dataSize += got;
    }
    if (dataSize != offs[n]) return fail(dataSize < offs[n] ? "truncated data" : "data beyond the last block");
    if (static_cast<uint32_t>(crc) != stored) return fail("checksum mismatch");
    // From here the object owns the handle and close() releases it.
    file = f;
    positions = m.positions();
    blocks = n;
    dataStart = HEADER_SIZE + table.size();
    offsets = std::move(offs);
    compressed.resize(bound);
    return true;
}

// May be called repeatedly. Only the handle is reset, as isOpen() and readBlock() go by it alone
// to tell whether a file is open.
void TableFile::close() {
    if (file) std::fclose(file);
    file = nullptr;
}

bool TableFile::readBlock(uint32_t b, int16_t* out, std::string& error) {
    if (!file || b >= blocks) return error = "block out of range", false;
    const uint64_t size = offsets[b + 1] - offsets[b];
    if (std::fseek(file, static_cast<long>(dataStart + offsets[b]), SEEK_SET) != 0 ||
        std::fread(compressed.data(), 1, size, file) != size)
        return error = "cannot read block " + std::to_string(b), false;
    const uint64_t first = static_cast<uint64_t>(b) * BLOCK_VALUES;
    // Two bytes per value; only the last block can expect less than 8192.
    const uLongf expected = static_cast<uLongf>(std::min<uint64_t>(BLOCK_VALUES, positions - first) * 2);
    unsigned char raw[BLOCK_VALUES * 2];
    uLongf rawSize = sizeof raw;
    // rawSize goes in as capacity and comes back as the actual length, which must match exactly.
    // Since out is filled only after this test, a failure leaves it untouched.
    if (uncompress(raw, &rawSize, compressed.data(), size) != Z_OK || rawSize != expected)
        return error = "block " + std::to_string(b) + " does not decompress", false;
    // The low byte comes first, and the cast restores the sign: bytes 0xFF 0xFF make 65535, stored
    // as -1.
    for (uLongf i = 0; i < rawSize / 2; ++i) out[i] = static_cast<int16_t>(raw[2 * i] | raw[2 * i + 1] << 8);
    return true;
}

}  // namespace varnek::tablebase
