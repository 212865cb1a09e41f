// The perpetual-check searches' memory of positions already decided: a direct-mapped table of
// results under the position key, overwritten without a replacement rule.
#pragma once

#include <cstdint>

#include "engine/board/cache_table.h"
#include "engine/board/types.h"

namespace varnek {

inline constexpr uint32_t QUIESCE_TABLE_ENTRIES = 0x40000;

// One result: the score from the view of the side whose move led to the position, the check
// counter of the search that stored it, and the square of the checking piece.
struct PerpetualResult {
    int16_t score;
    int16_t n;
    uint8_t square;
};

class QuiesceTable {
public:
    // Replaces the array by `n` (a power of two) all-zero entries, fewer when memory is short.
    bool allocate(uint32_t n) { return cache_.create(n); }
    void clear() { cache_.clear(); }

    // A hit needs both key words equal; the all-zero entries of a cleared table hit key 0 only.
    bool probe(uint64_t key, Score& score, int16_t& n, uint8_t& square) const {
        PerpetualResult r;
        if (!cache_.probe(key, r)) return false;
        score = r.score;
        n = r.n;
        square = r.square;
        return true;
    }
    void store(uint64_t key, Score score, int16_t n, uint8_t square) { cache_.store(key, {score, n, square}); }

    uint32_t size() const { return cache_.count(); }
    uint32_t mask() const { return cache_.mask(); }

private:
    CacheTable<PerpetualResult> cache_;
};

static_assert(sizeof(CacheTable<PerpetualResult>::Entry) == 16);

}  // namespace varnek
