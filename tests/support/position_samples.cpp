/*
 * Plays random games from the starting points in turn and collects copies of positions met on the
 * way. Moves come from RefPosition's generator, with isRareMove picking out those to favour. The
 * setUpBoard overloads load an engine board, from a reference position directly or from a FEN
 * through PositionBoard.
 */
#include "tests/support/position_samples.h"

#include <random>

#include "engine/board/position_board.h"

namespace varnek::test {

// Keep RICH_STARTING_POINTS equal to the number of strings: a larger value would leave null
// pointers for samplePositions to read.
const char* const richStartingPoints[RICH_STARTING_POINTS] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    "r3k2r/8/8/8/3pPp2/8/8/R3K1RR b KQkq e3 0 1",
    "3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1",
    "2q1k3/8/8/2pP4/8/2K5/8/8 b - - 0 1",
};

bool isRareMove(const RefPosition& p, const RefMove& m) {
    const Move e = p.toEngineMove(m);
    const bool doubleStep = typeOf(e.piece) == PAWN && (e.to == e.from + 2 || e.to + 2 == e.from);
    if ((e.flags & (CASTLE | EN_PASSANT | PROMOTION | CAPTURE)) != 0 || doubleStep) return true;
    // play passes the turn, so inCheck here asks about the opponent's king.
    RefPosition next = p;
    next.play(m);
    return next.inCheck();
}

std::vector<RefPosition> samplePositions(int count, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<RefPosition> out;
    int start = 0;
    while (static_cast<int>(out.size()) < count) {
        RefPosition p(richStartingPoints[start++ % RICH_STARTING_POINTS]);
        for (int ply = 0; ply < 40 && static_cast<int>(out.size()) < count; ++ply) {
            std::vector<RefMove> moves = p.legalMoves();
            // Leaving before the push keeps mates and stalemates out of the sample.
            if (moves.empty()) break;
            // Keep every position in check and a share of the others.
            if (p.inCheck() || rng() % 4 == 0) out.push_back(p);
            std::vector<RefMove> rare;
            for (const RefMove& m : moves)
                if (isRareMove(p, m)) rare.push_back(m);
            // One time in three the choice is among the rare moves, if there are any; otherwise
            // among all legal moves.
            p.play(!rare.empty() && rng() % 3 == 0 ? rare[rng() % rare.size()] : moves[rng() % moves.size()]);
        }
    }
    return out;
}

void setUpBoard(CVBoard& board, const RefPosition& position) {
    uint8_t squares[128];
    position.toEngineSquares(squares);
    board.setBoard(squares, position.side, position.castling, position.engineEpSquare());
}

void setUpBoard(CVBoard& board, const std::string& fen) {
    PositionBoard p;
    p.setFen(fen.c_str());
    p.loadInto(board);
}

}  // namespace varnek::test
