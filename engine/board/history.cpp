// The history table: one counter per (to, colour, from) of quiet moves that caused cutoffs,
// weighted steeply by depth so that deep cutoffs dominate, and scaled down at each new search so
// old knowledge fades without being thrown away.
#include <bit>
#include <cassert>

#include "engine/board/side.h"

namespace varnek {

namespace {

constexpr int MAX_HISTORY_DEPTH = 61;

// Counter increment by remaining depth in whole plies.
constexpr uint32_t historyIncrement[MAX_HISTORY_DEPTH + 1] = {
    1,    3,    7,    15,   31,   63,   128,  256,  512,  1024, 2048, 4096, 8192, 8192, 8192, 8192,
    8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192,
    8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192,
    8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192,
};

}  // namespace

void CVBoard::addHistory(Move m, int depth) {
    assert(depth >= 0 && depth <= MAX_HISTORY_DEPTH);
    depth = depth < 0 ? 0 : depth > MAX_HISTORY_DEPTH ? MAX_HISTORY_DEPTH : depth;
    history[historyIndex(m.from, m.to, m.piece)] += historyIncrement[depth];
}

// Each colour separately: the counters are shifted right by half the bit length of that colour's
// largest counter, so a table full of large numbers shrinks a lot and a young one hardly at all.
void CVBoard::ageHistory() {
    for (int colour8 : {0, 8}) {
        uint32_t largest = 0;
        for (int to = 0; to < 128; ++to)
            for (int from = 0; from < 128; ++from)
                if (onBoard(to) && onBoard(from) && history[historyIndex(from, to, colour8)] > largest)
                    largest = history[historyIndex(from, to, colour8)];
        if (largest == 0) continue;
        const int shift = std::bit_width(largest) / 2;
        for (int to = 0; to < 128; ++to)
            for (int from = 0; from < 128; ++from)
                if (onBoard(to) && onBoard(from)) history[historyIndex(from, to, colour8)] >>= shift;
    }
}

}  // namespace varnek
