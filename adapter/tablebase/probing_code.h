// The operations of the endgame tablebase probing code that the adapter relies on; the probing
// code itself is in adapter/tablebase/probing/.
#pragma once

#include <cstddef>
#include <cstdint>

namespace varnek::adapter::probing {

// The block cache; a size below 32 bytes means no cache, (nullptr, 0) releases it.
void setCache(void* block, size_t bytes);
// Registers the table files in the folders of path (separated by "," or ";"); answers the
// largest number of pieces covered: 0, 3, 4 or 5.
int initialise(const char* path);
void closeFiles();
void freeAll();
// 0 when no table holds this material (counts: White's pawns, knights, bishops, rooks, queens,
// then Black's); negative when the table is stored with the colours exchanged.
int findTable(const int32_t* counts);
bool present(int table, int side);
uint64_t index(int table, int side, const int32_t* first, const int32_t* second, int ep, bool exchanged);
// The stored value: 0 draw, 32767 not available, v > 0 mate in 32767 - v, v < 0 mated in 32767 + v.
int readValue(int table, int side, uint64_t index);

}  // namespace varnek::adapter::probing
