// The tablebase probing code: registers the table files of a list of folders, finds the table
// of a material, indexes positions and reads their values through a block cache in memory the
// caller lends. Files are opened (and their checksum verified) on first use and closed on
// request; a damaged, truncated or foreign file is refused with a log line and treated as
// absent. Process-wide, as the caller's adapter is; every operation is serialised by a lock.
//
// Stored values: 0 draw; VALUE_NONE not available; v > 0: the side to move mates in
// 32767 - v moves; v < 0: the side to move is mated in 32767 + v moves (-32767: checkmated).
#pragma once

#include <cstddef>
#include <cstdint>

#include "adapter/tablebase/probing/tb_board.h"

namespace varnek::tablebase {

inline constexpr int VALUE_NONE = 32767;
inline constexpr int MATE_VALUE = 32767;
inline constexpr size_t CACHE_BLOCK_BYTES = 8260;  // one cache block: its tag and 4096 values
inline constexpr int PROBE_NO_EP = 127;

// Where refusals and other messages go (one line each, no line feed); stderr by default.
void setLogger(void (*log)(const char* line));

// The block cache; fewer than 32 bytes means no cache, (nullptr, 0) releases it.
void setCache(void* block, size_t bytes);
// Registers every table file in the folders of path (separated by "," or ";"), replacing what
// was registered; answers the largest number of men covered: 0, 3, 4 or 5.
int initialise(const char* path);
void closeFiles();
void freeAll();
// counts: White's pawns, knights, bishops, rooks, queens, then Black's. 0 when no table is
// registered for this material; negative when it is stored with the colours exchanged.
int findTable(const int32_t* counts);
bool present(int table, int side);
// first and second: the square lists (element 0 the king; pawns 4-7, knights 8-11, bishops
// 12-15, rooks 16-19, queens 20-23; squares rank * 8 + file) of the table's White and Black;
// ep the en-passant square or PROBE_NO_EP; exchanged: the lists belong to the colour-exchanged
// position and are mirrored.
uint64_t index(int table, int side, const int32_t* first, const int32_t* second, int ep, bool exchanged);
int readValue(int table, int side, uint64_t index);

// The stored value of a position of any material (VALUE_NONE when no table answers), for the
// tools and the tests.
int probePosition(const Position& p);

// The value of a move's successor, seen from the mover: the stored encoding keeps its order
// (larger is better for the side to move), so the best move has the largest.
inline int valueThroughMove(int successor) {
    if (successor == 0) return 0;
    return successor > 0 ? -successor : -successor - 1;
}

struct CacheStatistics {
    uint64_t hits = 0, misses = 0;
};
CacheStatistics cacheStatistics();

}  // namespace varnek::tablebase
