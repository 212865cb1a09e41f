// Make and unmake along long random games, checked after every step against a from-scratch
// recomputation and against the independent reference position.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/board/cv_board.h"
#include "tests/support/board_snapshot.h"
#include "tests/support/position_samples.h"
#include "tests/support/reference_position.h"

namespace varnek::test {
namespace {

// Which kinds of move a walk has played, so the test can show it covered them all.
struct Coverage {
    int quiet = 0, capture = 0, doubleStepWithEp = 0, doubleStepWithoutEp = 0, enPassant = 0;
    int castle[4] = {0, 0, 0, 0};  // White short, White long, Black short, Black long
    int promotion = 0, underPromotion = 0, capturePromotion = 0, nullMove = 0;
};

void expectMatchesReference(const CVBoard& board, const RefPosition& ref, const std::string& where) {
    std::string why;
    ASSERT_TRUE(board.isConsistent(&why)) << why << " " << where;
    uint8_t squares[128];
    ref.toEngineSquares(squares);
    for (int s = 0; s < 64; ++s)
        ASSERT_EQ(board.pieceAt[to0x88(s)], squares[to0x88(s)]) << "square " << s << " " << where;
    ASSERT_EQ(board.sideToMove, ref.side) << where;
    ASSERT_EQ(board.state->castleRights, ref.castling) << where;
    ASSERT_EQ(board.state->epSquare, ref.engineEpSquare()) << where;
    for (int s = 0; s < 64; ++s) {
        ASSERT_EQ(board.whiteAttacks[to0x88(s)] != 0, ref.attacked(s, WHITE)) << "white attacks " << s << " " << where;
        ASSERT_EQ(board.blackAttacks[to0x88(s)] != 0, ref.attacked(s, BLACK)) << "black attacks " << s << " " << where;
    }
    ASSERT_EQ(board.state->hashKey, ref.hashKey()) << where;
    ASSERT_EQ(board.state->pawnKey, ref.pawnKey()) << where;
    ASSERT_EQ(board.state->pawnKingKey, ref.pawnKingKey()) << where;
    ASSERT_EQ(board.list->inCheck != 0, ref.inCheck()) << where;
}

void count(Coverage& c, Move m, const CVBoard& after) {
    if (m.flags & CASTLE) {
        c.castle[(m.piece == BK ? 2 : 0) + (m.to < m.from ? 1 : 0)]++;
    } else if (m.flags & EN_PASSANT) {
        c.enPassant++;
    } else if (m.flags & PROMOTION) {
        if (m.flags & CAPTURE) c.capturePromotion++;
        if (typeOf(m.piece) != QUEEN)
            c.underPromotion++;
        else
            c.promotion++;
    } else if (m.flags & CAPTURE) {
        c.capture++;
    } else if (typeOf(m.piece) == PAWN && (m.to == m.from + 2 || m.to + 2 == m.from)) {
        (after.state->epSquare ? c.doubleStepWithEp : c.doubleStepWithoutEp)++;
    } else {
        c.quiet++;
    }
}

// Prefers the rarer kinds of move so that short walks still cover them.
RefMove pickMove(const RefPosition& ref, const std::vector<RefMove>& moves, std::mt19937& rng) {
    std::vector<RefMove> rare;
    for (const RefMove& m : moves)
        if (isRareMove(ref, m)) rare.push_back(m);
    if (!rare.empty() && rng() % 3 == 0) return rare[rng() % rare.size()];
    return moves[rng() % moves.size()];
}

// One walk: forward until mate, stalemate or the stack's depth, checking every ply; then back,
// checking each ply against the snapshot taken on the way out.
void walk(const std::string& fen, std::mt19937& rng, Coverage& coverage) {
    CVBoard board;
    RefPosition start(fen);
    uint8_t squares[128];
    start.toEngineSquares(squares);
    board.setBoard(squares, start.side, start.castling, start.engineEpSquare());
    RefPosition ref = start;
    expectMatchesReference(board, ref, "setup " + fen);

    std::vector<BoardSnapshot> snapshots;
    std::vector<RefPosition> refs;
    std::string path;
    while (board.ply < PLY_RECORDS - 1) {
        std::vector<RefMove> moves = ref.legalMoves();
        if (moves.empty()) break;
        snapshots.emplace_back(board);
        refs.push_back(ref);
        bool nullMove = !ref.inCheck() && rng() % 12 == 0;
        Move m = NULL_MOVE;
        if (nullMove) {
            ref.playNull();
            path += "null ";
            coverage.nullMove++;
        } else {
            RefMove r = pickMove(ref, moves, rng);
            m = ref.toEngineMove(r);
            path += ref.moveText(r) + " ";
            ref.play(r);
        }
        board.makeMove(m);
        if (!nullMove) count(coverage, m, board);
        expectMatchesReference(board, ref, "after " + path + "from " + fen);
        if (::testing::Test::HasFatalFailure()) return;
    }
    while (board.ply > 0) {
        board.unmakeMove();
        const BoardSnapshot now(board);
        std::string difference = now.differenceFrom(snapshots.back());
        ASSERT_EQ(difference, "") << "unmake to ply " << board.ply << " of " << path << "from " << fen;
        expectMatchesReference(board, refs.back(), "unmake in " + path);
        snapshots.pop_back();
        refs.pop_back();
    }
}

// Both sides promoting, on top of the sampler's rich starting points.
const char* const promotionRace = "4k3/1P6/8/8/8/8/6p1/4K3 w - - 0 1";

TEST(MakeUnmake, RandomGamesMatchRecomputationAndReference) {
    std::mt19937 rng(20261215);
    Coverage coverage;
    for (int round = 0; round < 12; ++round)
        for (int start = 0; start <= RICH_STARTING_POINTS; ++start) {
            walk(start < RICH_STARTING_POINTS ? richStartingPoints[start] : promotionRace, rng, coverage);
            if (HasFatalFailure()) return;
        }
    // The walks must have exercised every kind of move, or the checks above prove little.
    EXPECT_GT(coverage.quiet, 0);
    EXPECT_GT(coverage.capture, 0);
    EXPECT_GT(coverage.doubleStepWithEp, 0);
    EXPECT_GT(coverage.doubleStepWithoutEp, 0);
    EXPECT_GT(coverage.enPassant, 0);
    for (int kind = 0; kind < 4; ++kind) EXPECT_GT(coverage.castle[kind], 0) << "castling kind " << kind;
    EXPECT_GT(coverage.promotion, 0);
    EXPECT_GT(coverage.underPromotion, 0);
    EXPECT_GT(coverage.capturePromotion, 0);
    EXPECT_GT(coverage.nullMove, 0);
}

}  // namespace
}  // namespace varnek::test
