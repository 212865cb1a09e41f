// Table files through the tablebase probing code: the input is written as a table file under
// the name its header's signature and side give (a fixed valid name when they give none), the
// folder registered, and positions across the table probed.
//
// The checksum field is set to the checksum of the input before it is written, so that the
// header, block offsets and compressed blocks are read and not just refused by the checksum.
// Half of the inputs run with a small block cache, the other half without one. Checked:
// nothing is read outside its bounds (the sanitizers), and once the code refused the file,
// every probe answers "not available".
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "adapter/tablebase/probing/tb_file.h"
#include "adapter/tablebase/probing/tb_material.h"
#include "adapter/tablebase/probing/tb_probe.h"
#include "adapter/tablebase/probing_code.h"
#include "tests/fuzz/targets/fuzz_support.h"
#include "tests/fuzz/targets/fuzz_targets.h"

namespace varnek::fuzz {
namespace {

namespace tb = tablebase;

constexpr const char* TARGET = "tablebase_files";
constexpr size_t SIGNATURE_AT = 16, SIGNATURE_SIZE = 12, SIDE_AT = 28, CHECKSUM_AT = 48;
constexpr const char* FALLBACK_NAME = "KPK.w.vtb";
constexpr int PROBES = 24;
constexpr int CACHE_BLOCKS = 3;

int refusals = 0;
void countRefusal(const char*) { ++refusals; }

// The file name the header asks for, when it names a valid table.
std::string fileNameOf(const std::vector<uint8_t>& file) {
    if (file.size() <= SIDE_AT) return FALLBACK_NAME;
    const char* signature = reinterpret_cast<const char*>(file.data() + SIGNATURE_AT);
    const std::string name = std::string(signature, strnlen(signature, SIGNATURE_SIZE)) +
                             (file[SIDE_AT] == tb::WHITE ? ".w" : ".b") + tb::FILE_SUFFIX;
    tb::Material m;
    int side = 0;
    return tb::parseTableFileName(name, m, side) ? name : FALLBACK_NAME;
}

void setChecksum(std::vector<uint8_t>& file) {
    if (file.size() < CHECKSUM_AT + 4) return;
    std::memset(file.data() + CHECKSUM_AT, 0, 4);
    const uint32_t crc = static_cast<uint32_t>(crc32(0, file.data(), static_cast<uInt>(file.size())));
    for (int i = 0; i < 4; ++i) file[CHECKSUM_AT + i] = static_cast<uint8_t>(crc >> (8 * i));
}

// The probing code's square lists of a position: element 0 the king, then four slots a type.
void squareLists(const tb::Position& p, int32_t lists[2][24]) {
    static constexpr int FIRST_SLOT[tb::TYPE_COUNT] = {0, 20, 16, 12, 8, 4};  // KQRBNP
    int used[2][tb::TYPE_COUNT] = {};
    for (int i = 0; i < p.men; ++i)
        lists[p.colour[i]][FIRST_SLOT[p.type[i]] + used[p.colour[i]][p.type[i]]++] = p.square[i];
}

// White's pawns, knights, bishops, rooks, queens, then Black's.
void pieceCounts(const tb::Material& m, int32_t counts[10]) {
    static constexpr int COUNT_SLOT[tb::TYPE_COUNT] = {-1, 4, 3, 2, 1, 0};  // KQRBNP
    for (int i = 0; i < m.men; ++i)
        if (m.type[i] != tb::KING) ++counts[m.colour[i] * 5 + COUNT_SLOT[m.type[i]]];
}

// One probe of the k-th position across the table, by index and by position, the second time
// with an en-passant square; "" when the answers are clean.
std::string probe(const tb::Material& m, int table, int side, int k) {
    const uint64_t positions = m.positions();
    const uint64_t index = (positions / PROBES * static_cast<uint64_t>(k) + static_cast<uint64_t>(k) * 977) % positions;
    const int refusedBefore = refusals;
    const int direct = adapter::probing::readValue(table, side, index);
    if (refusedBefore > 0 && direct != tb::VALUE_NONE) return "a value from a refused file";
    if (adapter::probing::readValue(table, side, positions + k) != tb::VALUE_NONE) return "a value beyond the table";
    const tb::Position p = tb::positionOf(m, index, side);
    if (!tb::isLegalPlacement(p)) return "";
    int32_t lists[2][24] = {};
    squareLists(p, lists);
    const int ep = 16 + k % 8 + (side == tb::WHITE ? 24 : 0);
    const uint64_t withEp = adapter::probing::index(table, side, lists[0], lists[1], ep, false);
    const int throughEp = adapter::probing::readValue(table, side, withEp);
    const int byPosition = tb::probePosition(p);
    if (refusedBefore > 0 && (throughEp != tb::VALUE_NONE || byPosition != tb::VALUE_NONE))
        return "a value from a refused file";
    return "";
}

std::string probeTable(const std::string& name) {
    tb::Material m;
    int side = 0;
    if (!tb::parseTableFileName(name, m, side)) return "no valid name chosen";
    int32_t counts[10] = {};
    pieceCounts(m, counts);
    const int table = adapter::probing::findTable(counts);
    if (table <= 0) return "the registered table is not found (" + std::to_string(table) + ")";
    adapter::probing::present(table, side);
    for (int k = 0; k < PROBES; ++k)
        if (std::string fault = probe(m, table, side, k); !fault.empty()) return fault;
    adapter::probing::closeFiles();
    return probe(m, table, side, 0);
}

}  // namespace

int tablebaseFiles(const uint8_t* data, size_t size) {
    static std::vector<char> cache(CACHE_BLOCKS * tb::CACHE_BLOCK_BYTES);
    std::vector<uint8_t> file(data, data + size);
    setChecksum(file);
    const std::string name = fileNameOf(file);
    const std::string folder = emptyFolder("tables");
    std::ofstream(folder + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                              static_cast<std::streamsize>(file.size()));

    refusals = 0;
    tb::setLogger(countRefusal);
    adapter::probing::setCache(size % 2 ? cache.data() : nullptr, size % 2 ? cache.size() : 0);
    std::string fault;
    if (adapter::probing::initialise(folder.c_str()) > 0) fault = probeTable(name);
    adapter::probing::freeAll();
    adapter::probing::setCache(nullptr, 0);
    tb::setLogger(nullptr);
    return fault.empty() ? 0 : reportFault(TARGET, fault);
}

}  // namespace varnek::fuzz
