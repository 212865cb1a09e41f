// The picker's moves on many positions from random games, compared with the plain reference
// generator: after the make-and-test filter the picker yields exactly the legal moves, each once,
// in the staged order; in check its evasion list is legal as it stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "engine/board/move_text.h"
#include "tests/support/position_samples.h"

namespace varnek::test {
namespace {

struct Picked {
    Move move;
    Score score;
};

std::vector<Picked> pickAll(CVBoard& board, bool capturesOnly) {
    std::vector<Picked> out;
    board.prepareMoves(capturesOnly);
    for (;;) {
        Score score = -12345;
        const Move m = board.getNextMove(score);
        if (!onBoard(m.from)) break;
        out.push_back({m, score});
    }
    EXPECT_EQ(board.list->phase, PHASE_DONE);
    return out;
}

bool keepsKingSafe(CVBoard& board, Move m) {
    board.makeMove(m);
    const bool safe = board.attacksBy(board.sideToMove)[board.kingSquare[board.opponent]] == 0;
    board.unmakeMove();
    return safe;
}

std::set<uint32_t> wordsOf(const std::vector<Move>& moves) {
    std::set<uint32_t> s;
    for (Move m : moves) s.insert(m.word());
    return s;
}

std::vector<Move> referenceMoves(const RefPosition& p) {
    std::vector<Move> out;
    for (const RefMove& m : p.legalMoves()) out.push_back(p.toEngineMove(m));
    return out;
}

// What captures-only mode keeps of a legal list: captures, e.p., and queen and knight promotions.
bool keptWhenCapturesOnly(Move m) {
    if (m.flags & PROMOTION) return typeOf(m.piece) == QUEEN || typeOf(m.piece) == KNIGHT;
    return (m.flags & CAPTURE) != 0;
}

std::string describe(const RefPosition& p) {
    std::string s;
    for (int r = 7; r >= 0; --r) {
        for (int f = 0; f < 8; ++f) s += p.at(f * 8 + r);
        s += '/';
    }
    return s + (p.side ? " b" : " w") + " castling " + std::to_string(p.castling) + " ep " + std::to_string(p.ep);
}

class LegalMoves : public ::testing::Test {
protected:
    static const std::vector<RefPosition>& positions() {
        static const std::vector<RefPosition> p = samplePositions(3000, 31337);
        return p;
    }
    CVBoard board;
};

TEST_F(LegalMoves, PickerYieldsExactlyTheLegalMovesOnce) {
    int inCheck = 0;
    for (const RefPosition& p : positions()) {
        setUpBoard(board, p);
        const std::vector<Picked> picked = pickAll(board, false);
        std::vector<Move> all, legal;
        for (const Picked& x : picked) {
            all.push_back(x.move);
            if (keepsKingSafe(board, x.move)) legal.push_back(x.move);
        }
        ASSERT_EQ(wordsOf(legal), wordsOf(referenceMoves(p))) << describe(p);
        ASSERT_EQ(wordsOf(all).size(), all.size()) << "a move handed out twice in " << describe(p);
        if (board.list->inCheck) ++inCheck;
    }
    EXPECT_GT(inCheck, static_cast<int>(positions().size()) / 10);
}

TEST_F(LegalMoves, OrderIsWinningCapturesThenOtherCapturesThenQuiets) {
    for (const RefPosition& p : positions()) {
        setUpBoard(board, p);
        if (board.list->inCheck) continue;
        const std::vector<Picked> picked = pickAll(board, false);
        size_t i = 0;
        auto isCapturePart = [](Move m) { return (m.flags & (CAPTURE | PROMOTION)) != 0; };
        // Winning captures, best first, each with its exchange value as the score.
        for (; i < picked.size() && isCapturePart(picked[i].move) && picked[i].score > 0; ++i) {
            ASSERT_EQ(picked[i].score, board.see(picked[i].move)) << describe(p);
            if (i > 0) {
                ASSERT_LE(picked[i].score, picked[i - 1].score) << describe(p);
            }
        }
        // Then the even and losing ones, best first.
        const size_t otherStart = i;
        for (; i < picked.size() && isCapturePart(picked[i].move); ++i) {
            ASSERT_EQ(picked[i].score, board.see(picked[i].move)) << describe(p);
            ASSERT_LE(picked[i].score, 0) << describe(p);
            if (i > otherStart) {
                ASSERT_LE(picked[i].score, picked[i - 1].score) << describe(p);
            }
        }
        // Then the quiet moves, castling included, with score 0.
        for (; i < picked.size(); ++i) {
            ASSERT_FALSE(isCapturePart(picked[i].move)) << moveText(picked[i].move) << " " << describe(p);
            ASSERT_EQ(picked[i].score, 0);
        }
    }
}

TEST_F(LegalMoves, CapturesOnlyKeepsCapturesAndQueenAndKnightPromotions) {
    for (const RefPosition& p : positions()) {
        setUpBoard(board, p);
        std::vector<Move> expected;
        for (Move m : referenceMoves(p))
            if (keptWhenCapturesOnly(m)) expected.push_back(m);
        std::vector<Move> legal;
        for (const Picked& x : pickAll(board, true))
            if (keepsKingSafe(board, x.move)) legal.push_back(x.move);
        ASSERT_EQ(wordsOf(legal), wordsOf(expected)) << describe(p);
    }
}

// The evasion list is legal as generated, with one exception kept on purpose: en-passant captures
// are listed without a pin or block test, as the normal generator lists them.
TEST_F(LegalMoves, EvasionListIsTheLegalListAndCountsItsKingMoves) {
    int checked = 0;
    for (const RefPosition& p : positions()) {
        setUpBoard(board, p);
        if (!board.list->inCheck) continue;
        ++checked;
        const std::vector<Move> legal = referenceMoves(p);
        const int legalKingMoves = static_cast<int>(
            std::count_if(legal.begin(), legal.end(), [](Move m) { return typeOf(m.piece) == KING; }));
        for (bool capturesOnly : {false, true}) {
            std::vector<Move> listed;
            for (const Picked& x : pickAll(board, capturesOnly)) {
                if (!keepsKingSafe(board, x.move)) {
                    EXPECT_TRUE(x.move.flags & EN_PASSANT) << "illegal evasion " << moveText(x.move) << " in " << describe(p);
                    continue;
                }
                listed.push_back(x.move);
            }
            std::vector<Move> expected;
            for (Move m : legal)
                if (!capturesOnly || keptWhenCapturesOnly(m)) expected.push_back(m);
            ASSERT_EQ(wordsOf(listed), wordsOf(expected)) << (capturesOnly ? "captures only " : "") << describe(p);
            // Quiet king moves are counted in captures-only mode too, though not listed.
            ASSERT_EQ(board.list->kingEvasions, legalKingMoves) << describe(p);
        }
    }
    EXPECT_GT(checked, 50);
}

// Evasions come sorted by score; the leading good ones are counted, then the neutral run whose
// scores are reported as 0.
TEST_F(LegalMoves, EvasionClassificationMatchesTheScores) {
    for (const RefPosition& p : positions()) {
        setUpBoard(board, p);
        if (!board.list->inCheck) continue;
        const std::vector<Picked> picked = pickAll(board, false);
        const MoveList& l = *board.list;
        ASSERT_EQ(l.evasionCount, static_cast<int>(picked.size()));
        int good = 0, neutral = 0;
        size_t i = 0;
        for (; i < picked.size() && picked[i].score >= 11; ++i) ++good;
        for (; i < picked.size() && picked[i].score == 0; ++i) ++neutral;
        if (i < picked.size()) {
            EXPECT_LT(picked[i].score, -10) << describe(p);
        }
        EXPECT_EQ(l.goodEvasions, good) << describe(p);
        EXPECT_EQ(l.neutralEvasions, neutral) << describe(p);
        for (size_t j = 1; j < picked.size(); ++j) EXPECT_LE(picked[j].score, picked[j - 1].score) << describe(p);
    }
}

TEST_F(LegalMoves, EveryGeneratedMovePassesIsLegal) {
    for (const RefPosition& p : positions()) {
        setUpBoard(board, p);
        if (board.list->inCheck) continue;
        for (const Picked& x : pickAll(board, false)) ASSERT_TRUE(board.isLegal(x.move)) << moveText(x.move) << " " << describe(p);
    }
}

// A move generated in one position, offered in another with the same side to move (a killer or a
// hash move): isLegal accepts it exactly when that position's generator produces it too.
TEST_F(LegalMoves, IsLegalOnMovesOfOtherPositionsAgreesWithTheGenerator) {
    const std::vector<RefPosition>& all = positions();
    CVBoard other;
    int accepted = 0;
    for (size_t i = 0; i + 1 < all.size(); ++i) {
        setUpBoard(board, all[i + 1]);
        setUpBoard(other, all[i]);
        if (board.list->inCheck || board.sideToMove != other.sideToMove) continue;
        std::set<uint32_t> own;
        for (const Picked& x : pickAll(board, false)) own.insert(x.move.word());
        for (const Picked& x : pickAll(other, false)) {
            const bool generated = own.count(x.move.word()) > 0;
            ASSERT_EQ(board.isLegal(x.move), generated) << moveText(x.move) << " " << describe(all[i + 1]);
            accepted += generated;
        }
    }
    EXPECT_GT(accepted, 1000);
}

}  // namespace
}  // namespace varnek::test
