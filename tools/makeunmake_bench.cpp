// Micro-benchmark: a million make/unmake pairs of ordinary moves (quiet moves and captures of
// every piece kind) on a busy middlegame position.
#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/board/cv_board.h"
#include "engine/board/position_check.h"

using namespace varnek;

int main() {
    CVBoard board;
    loadCheckedPosition(board, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");

    // From-to pairs of legal moves in that position: quiets and captures of several kinds.
    const char* texts[] = {"e5d7", "e5f7", "e5g6", "f3f6", "f3h3", "d5e6", "g2h3", "e2a6", "d2h6", "c3b5",
                           "a1b1", "h1f1", "e5c4", "f3g4", "d5d6", "a2a3", "e1d1", "b2b3", "g2g3", "c3a4"};
    std::vector<Move> moves;
    for (const char* t : texts) {
        int from = (t[0] - 'a') * 16 + (t[1] - '1');
        int to = (t[2] - 'a') * 16 + (t[3] - '1');
        int victim = board.pieceAt[to];
        uint8_t flags = victim == EMPTY ? EMPTY : uint8_t(CAPTURE | victim);
        moves.push_back(Move{uint8_t(from), board.pieceAt[from], uint8_t(to), flags});
    }

    constexpr int PAIRS = 1000000;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < PAIRS; ++i) {
        board.makeMove(moves[i % moves.size()]);
        board.unmakeMove();
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!board.isConsistent()) {
        std::fprintf(stderr, "board inconsistent after the benchmark\n");
        return 1;
    }
    std::printf("%d make/unmake pairs in %.3f s: %.1f ns per pair, %.1f million pairs per second\n", PAIRS,
                seconds, seconds * 1e9 / PAIRS, PAIRS / seconds / 1e6);
    return 0;
}
