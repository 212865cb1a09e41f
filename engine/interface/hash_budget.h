// Division of the host's hash memory among the search hash and the evaluator's caches.
//
// The search hash takes the largest power-of-two table that still leaves more than a quarter of
// the budget; the evaluation cache the largest power of two of the rest that does not use it up
// exactly; the pawn, king-pawn and material caches share what remains with one count for all
// three. The arithmetic is 64-bit, so every budget a host can grant works.
#pragma once

#include <cstdint>

#include "engine/eval/eval_caches.h"
#include "engine/search/transposition_table.h"

namespace varnek {

inline constexpr uint64_t SEARCH_HASH_ENTRY_BYTES = sizeof(TableEntry);
// One entry of each of the pawn, king-pawn and material caches.
inline constexpr uint64_t OTHER_CACHES_ENTRY_BYTES =
    PAWN_CACHE_ENTRY_BYTES + KING_PAWN_CACHE_ENTRY_BYTES + MATERIAL_CACHE_ENTRY_BYTES;
// The search hash leaves more than this part (one in N) of the budget to the caches.
inline constexpr uint64_t CACHES_SHARE_DIVISOR = 4;
// Entry counts are 32-bit and slots come from a key's high word, so no table holds more than the
// largest power of two a count can name; a budget beyond what the capped tables use stays unused.
inline constexpr uint32_t MAX_TABLE_ENTRIES = 1u << 31;

struct HashSplit {
    uint32_t searchEntries;
    uint32_t evalEntries;
    uint32_t otherEntries;  // for each of the pawn, king-pawn and material caches
};

// The evaluation caches of one helper thread: entries of the final-score cache, and of each of
// the pawn, king-pawn and material caches.
struct HelperCacheSizes {
    uint32_t evalEntries;
    uint32_t otherEntries;
};

// The main search's cache sizes for each of `helpers` helpers, halved together until all the
// helpers' caches fit in half the physical memory less the hash (no cap when the memory is
// unknown).
HelperCacheSizes planHelperCaches(HelperCacheSizes main, int helpers, int32_t hashMegabytes, uint64_t physicalBytes);

// The split of a budget in megabytes; a budget below one megabyte counts as one.
HashSplit planHashSplit(int64_t megabytes);

// A budget in megabytes held to the machine's physical memory (whole megabytes of it); a
// physical size of 0 (unknown) leaves the budget as it is.
int32_t capToPhysicalMemory(int32_t megabytes, uint64_t physicalBytes);

// Kilobytes of each group of tables (rounded down each) and their sum.
struct HashKilobytes {
    uint64_t search, eval, others, overall;
};
HashKilobytes hashKilobytes(uint64_t searchEntries, uint64_t evalEntries, uint64_t pawnEntries,
                            uint64_t kingPawnEntries, uint64_t materialEntries);

}  // namespace varnek
