/*
 * Walks the generated move tree depth first on a single board, making and unmaking each move in
 * place. The picker may offer moves that leave the mover's king attacked, so legality is settled
 * only after the make.
 */
#include "engine/board/perft.h"

#include <cassert>

namespace varnek {

namespace {

// After make: the side that moved (now `opponent`) must not have left its king attacked.
inline bool moverKingSafe(const CVBoard& b) {
    const uint16_t* attackers = b.sideToMove == WHITE ? b.whiteAttacks : b.blackAttacks;
    return attackers[b.kingSquare[b.opponent]] == 0;
}

}  // namespace

uint64_t perft(CVBoard& board, int depth) {
    if (depth <= 0) return 1;
    assert(board.ply + depth < PLY_RECORDS);
    uint64_t nodes = 0;
    board.prepareMoves(false);
    for (Move m = board.getNextMove(); onBoard(m.from); m = board.getNextMove()) {
        board.makeMove(m);
        // At depth 1 a legal move counts as one leaf without another call; a rejected move adds
        // nothing but is still unmade below.
        if (moverKingSafe(board)) nodes += depth == 1 ? 1 : perft(board, depth - 1);
        board.unmakeMove();
    }
    return nodes;
}

uint64_t perftDivide(CVBoard& board, int depth, std::vector<PerftDivision>& divisions) {
    divisions.clear();
    // Here the result is 1 while divisions stays empty.
    if (depth <= 0) return 1;
    uint64_t total = 0;
    board.prepareMoves(false);
    for (Move m = board.getNextMove(); onBoard(m.from); m = board.getNextMove()) {
        board.makeMove(m);
        if (moverKingSafe(board)) {
            const uint64_t nodes = perft(board, depth - 1);
            divisions.push_back({m, nodes});
            total += nodes;
        }
        board.unmakeMove();
    }
    return total;
}

}  // namespace varnek
