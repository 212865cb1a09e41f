// The quiet generator's moves and order, against a plain square-by-square walk of the documented
// order: every piece of the side to move from the king down along its list, each with its
// directions in the order of the table below, a slider's squares outwards until a piece or the
// edge; a pawn's push and double step; then castling, king side first. With an empty history the
// picks find a counter of 0 at once, so the picker hands the quiet moves out in generation order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/board/move_text.h"
#include "tests/support/position_samples.h"

namespace varnek::test {
namespace {

struct Directions {
    int count;
    int steps[8];
};
// Per piece code; Black's lists mirror White's.
constexpr Directions plainDirections[14] = {
    {8, {16, -16, -17, -1, 15, 17, 1, -15}},    // WK
    {4, {17, -15, 15, -17}},                    // WB
    {8, {-31, 33, -33, 31, -14, 18, -18, 14}},  // WN
    {4, {1, 16, -16, -1}},                      // WR
    {0, {}},                                    // WP
    {8, {17, -15, 1, 15, -17, -1, 16, -16}},    // WQ
    {0, {}},
    {0, {}},
    {8, {16, -16, -15, 1, 17, 15, -1, -17}},    // BK
    {4, {15, -17, 17, -15}},                    // BB
    {8, {-33, 31, -31, 33, -18, 14, -14, 18}},  // BN
    {4, {-1, 16, -16, 1}},                      // BR
    {0, {}},                                    // BP
    {8, {15, -17, -1, 17, -15, 1, 16, -16}},    // BQ
};

bool empty(const CVBoard& b, int sq) { return onBoard(sq) && b.pieceAt[sq] == EMPTY; }

std::vector<Move> plainQuiets(const CVBoard& b) {
    const int us = b.sideToMove;
    const int push = us == WHITE ? 1 : -1;
    std::vector<Move> out;
    for (const PieceEntry* e = b.kingEntry[us]; e; e = e->prev) {
        const int from = e->square, code = e->code;
        auto add = [&](int to) { out.push_back(Move{uint8_t(from), uint8_t(code), uint8_t(to), EMPTY}); };
        if (typeOf(code) == PAWN) {
            if (rankOf(from) == (us == WHITE ? 6 : 1) || !empty(b, from + push)) continue;
            add(from + push);
            if (rankOf(from) == (us == WHITE ? 1 : 6) && empty(b, from + 2 * push)) add(from + 2 * push);
            continue;
        }
        const Directions& dirs = plainDirections[code];
        const bool slides = isSlider(code);
        for (int i = 0; i < dirs.count; ++i)
            for (int to = from + dirs.steps[i]; empty(b, to); to += dirs.steps[i]) {
                add(to);
                if (!slides) break;
            }
    }
    const int k = b.kingSquare[us];
    const uint16_t* enemy = b.attacksBy(us ^ 1);
    const int rights = b.state->castleRights;
    if ((rights & (us == WHITE ? WHITE_KINGSIDE : BLACK_KINGSIDE)) && empty(b, k + 16) && empty(b, k + 32) &&
        enemy[k + 16] == 0 && enemy[k + 32] == 0)
        out.push_back(us == WHITE ? WHITE_SHORT_CASTLE : BLACK_SHORT_CASTLE);
    if ((rights & (us == WHITE ? WHITE_QUEENSIDE : BLACK_QUEENSIDE)) && empty(b, k - 16) && empty(b, k - 32) &&
        empty(b, k - 48) && enemy[k - 16] == 0 && enemy[k - 32] == 0)
        out.push_back(us == WHITE ? WHITE_LONG_CASTLE : BLACK_LONG_CASTLE);
    return out;
}

std::string texts(const std::vector<Move>& moves) {
    std::string s;
    for (Move m : moves) s += moveText(m) + " ";
    return s;
}

TEST(QuietGeneration, SameMovesInTheSameOrderAsASquareBySquareWalk) {
    CVBoard board;
    int tested = 0;
    for (const RefPosition& p : samplePositions(SANITIZED_BUILD ? 200 : 1500, 515)) {
        setUpBoard(board, p);
        if (board.list->inCheck) continue;
        board.clearTables();
        board.list->killer = NO_MOVE;
        board.prepareMoves(false);
        std::vector<Move> handed;
        for (Move m = board.getNextMove(); onBoard(m.from); m = board.getNextMove())
            if (!(m.flags & (CAPTURE | PROMOTION | EN_PASSANT))) handed.push_back(m);
        ASSERT_EQ(texts(handed), texts(plainQuiets(board))) << p.fen();
        ++tested;
    }
    EXPECT_GT(tested, SANITIZED_BUILD ? 100 : 750);
}

}  // namespace
}  // namespace varnek::test
