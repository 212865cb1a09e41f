// The table file: one per material signature and side to move, named "<signature>.<w|b>.vtb".
//
// Layout (integers little-endian):
//   header, HEADER_SIZE bytes: magic "VARNEKTB", u32 format version, u32 header size,
//     char[12] signature (NUL padded), u8 side to move, u8 men, u16 0, u64 positions,
//     u32 values per block, u32 block count, u32 checksum, 12 bytes 0;
//   block offsets: block count + 1 u64, from the start of the data, the first 0, the last the
//     data's size;
//   data: each block of values (i16, the stored values of the probing code) compressed on its
//     own with zlib.
// The checksum is the CRC-32 of the whole file with the checksum field taken as 0.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "adapter/tablebase/probing/tb_material.h"

namespace varnek::tablebase {

inline constexpr uint32_t FORMAT_VERSION = 1;
inline constexpr uint32_t HEADER_SIZE = 64;
inline constexpr uint32_t BLOCK_VALUES = 4096;  // 8192 bytes uncompressed
inline constexpr const char* FILE_SUFFIX = ".vtb";

std::string tableFileName(const Material& m, int side);
// Parses a file name of that form; false for any other name.
bool parseTableFileName(const std::string& name, Material& m, int& side);

// Writes the table; false with a message when the file cannot be written.
bool writeTableFile(const std::string& path, const Material& m, int side, const int16_t* values, std::string& error);

// A table file opened for reading. open() checks the header against the expected material
// and side, the offsets against the file's size and the checksum over the whole file.
class TableFile {
public:
    TableFile() = default;
    TableFile(const TableFile&) = delete;
    TableFile& operator=(const TableFile&) = delete;
    ~TableFile() { close(); }

    // Only the header: cheap, for registering. False with a reason.
    static bool checkHeader(const std::string& path, const Material& m, int side, std::string& error);
    bool open(const std::string& path, const Material& m, int side, std::string& error);
    void close();
    bool isOpen() const { return file != nullptr; }
    uint32_t blockCount() const { return blocks; }
    // The values of block b (BLOCK_VALUES, fewer in the last block) into out; false when the
    // block cannot be read or does not decompress to its size.
    bool readBlock(uint32_t b, int16_t* out, std::string& error);

private:
    FILE* file = nullptr;
    uint64_t positions = 0;
    uint32_t blocks = 0;
    uint64_t dataStart = 0;
    std::vector<uint64_t> offsets;
    std::vector<unsigned char> compressed;
};

}  // namespace varnek::tablebase
