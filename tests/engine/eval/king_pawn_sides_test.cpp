// A king-pawn record made without the pawn-ending score serves both sides to move, so the
// evaluation takes the other side's record from the cache instead of making it again. Here the
// records of both sides are compared field by field, and evaluations that find the other side's
// record in the cache must score as an evaluator with empty caches does.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/eval/king_pawn_record_compare.h"
#include "tests/support/eval_position.h"
#include "tests/support/random_fen.h"

namespace varnek::test {
namespace {

// The position with the given side to move and no en-passant square (which only the side that
// just moved can leave behind).
std::string withSideToMove(const std::string& fen, char side) {
    std::istringstream in(fen);
    std::string placement, stm, castling, ep, rest;
    in >> placement >> stm >> castling >> ep;
    std::getline(in, rest);
    return placement + " " + side + " " + castling + " -" + rest;
}

std::vector<std::string> positions(int scale) {
    std::mt19937 rng(27182);
    std::vector<std::string> fens;
    appendRandomGamePositions(rng, 20 / scale, 160, fens);
    RandomMaterial pawnsOnly;
    pawnsOnly.maxPawns = 5;
    pawnsOnly.maxPieces = 0;
    for (int i = 0; i < 1000 / scale; ++i) fens.push_back(randomFen(rng, pawnsOnly));
    RandomMaterial rooks;
    rooks.maxPawns = 4;
    rooks.maxPieces = 1;
    rooks.pieceKinds = "R";
    for (int i = 0; i < 1000 / scale; ++i) fens.push_back(randomFen(rng, rooks));
    RandomMaterial mixed;
    mixed.maxPawns = 6;
    mixed.maxPieces = 2;
    for (int i = 0; i < 1000 / scale; ++i) fens.push_back(randomFen(rng, mixed));
    return fens;
}

constexpr int SCALE = SANITIZED_BUILD ? 4 : 1;

KingPawnInfo recordWithoutPawnEnding(EvalPosition& pos, const std::string& fen) {
    pos.set(fen);
    pos.eval.evalPawnStructure(pos.eval.pawns);
    KingPawnInfo out{};
    pos.eval.evalKingsAndPawns(out, false);
    return out;
}

TEST(KingPawnSides, RecordWithoutThePawnEndingIsTheSameForBothSides) {
    EvalPosition pos;
    for (const std::string& fen : positions(SCALE)) {
        const std::string white = withSideToMove(fen, 'w'), black = withSideToMove(fen, 'b');
        EXPECT_TRUE(sameRecord(recordWithoutPawnEnding(pos, white), recordWithoutPawnEnding(pos, black))) << white;
    }
}

// Both sides to move in turn, in both orders, through one evaluator whose caches keep the first
// side's records; every score and king-pawn record must be a fresh evaluator's. Pawn endings
// must make their own pawn-ending score, and a record taken from the other side must not carry
// that side's pawn-ending score into a later pawn ending of this side.
// Whether the last evaluation loaded the records (drawn material and stalemates end before).
bool recordsLoaded(const EvalPosition& pos) {
    const MaterialInfo& m = pos.eval.material;
    return !(m.flags & DRAWN_MATERIAL) && !((m.flags & FEW_PIECES) && pos.board.isStalemate());
}

TEST(KingPawnSides, EvaluationWithTheOtherSidesRecordCachedScoresAsAFreshOne) {
    EvalPosition cached, fresh;  // the fresh one without caches
    ASSERT_TRUE(cached.eval.allocateCaches(1 << 8, 1 << 8));
    cached.eval.evalCache = std::make_unique<EvalCache>();  // no entries: every evaluation loads its records
    for (const std::string& fen : positions(SCALE)) {
        for (const char first : {'w', 'b'}) {
            const char second = first == 'w' ? 'b' : 'w';
            for (const std::string& f : {withSideToMove(fen, first), withSideToMove(fen, second)}) {
                cached.set(f);
                const int16_t score = cached.eval.evaluate(-30000, 30000);
                fresh.set(f);
                ASSERT_EQ(score, fresh.eval.evaluate(-30000, 30000)) << f;
                if (recordsLoaded(cached)) {
                    EXPECT_TRUE(sameRecord(cached.eval.kingPawns, fresh.eval.kingPawns)) << f;
                }
            }
            cached.eval.clearCaches();
        }
    }
}

// A pawn ending whose score depends on the side to move (Black's king steps into the square
// of the a-pawn only when it moves first), evaluated with White to move, then the same pawns and
// kings with a rook and Black to move (which takes White's record), then the pawn ending with
// Black to move: that one must make Black's pawn-ending score, not carry over White's.
TEST(KingPawnSides, PawnEndingAfterTheOtherSidesRecordScoresForItsOwnSide) {
    const std::string whiteToMove = "8/8/8/P3k3/8/8/8/K7 w - - 0 1";
    const std::string withRook = "8/8/8/P3k3/8/8/8/K6R b - - 0 1";
    const std::string blackToMove = "8/8/8/P3k3/8/8/8/K7 b - - 0 1";
    EvalPosition pos;
    ASSERT_TRUE(pos.eval.allocateCaches(1024, 1024));
    for (const std::string& f : {whiteToMove, withRook}) {
        pos.set(f);
        pos.eval.evaluate(-30000, 30000);
    }
    pos.set(blackToMove);
    const int16_t score = pos.eval.evaluate(-30000, 30000);

    EvalPosition fresh;
    ASSERT_TRUE(fresh.eval.allocateCaches(1024, 1024));
    fresh.set(whiteToMove);
    fresh.eval.evaluate(-30000, 30000);
    const int16_t whitePawnEnding = fresh.eval.kingPawns.pawnEnding;
    fresh.eval.clearCaches();
    fresh.set(blackToMove);
    EXPECT_EQ(score, fresh.eval.evaluate(-30000, 30000));
    EXPECT_EQ(pos.eval.kingPawns.pawnEnding, fresh.eval.kingPawns.pawnEnding);
    EXPECT_NE(whitePawnEnding, fresh.eval.kingPawns.pawnEnding) << "the side to move decides the race";
}

// The position with only its kings and pawns (castling rights and the en-passant square dropped
// in both, so that the two share the king-pawn key).
std::string kingsAndPawnsOnly(const std::string& fen) {
    std::istringstream in(fen);
    std::string placement, stm;
    in >> placement >> stm;
    std::string out;
    int empty = 0;
    for (const char c : placement) {
        const bool piece = std::string("QRBNqrbn").find(c) != std::string::npos;
        if (piece || (c >= '1' && c <= '8')) {
            empty += piece ? 1 : c - '0';
            continue;
        }
        if (empty) out += static_cast<char>('0' + empty);
        empty = 0;
        out += c;
    }
    if (empty) out += static_cast<char>('0' + empty);
    return out + " " + stm + " - - 0 1";
}

std::string withoutRights(const std::string& fen) {
    std::istringstream in(fen);
    std::string placement, stm;
    in >> placement >> stm;
    return placement + " " + stm + " - - 0 1";
}

// Records made for the pawns and kings alone (no middlegame part, and a pawn-ending score of
// their side to move), then the whole position with either side to move (finding the record
// under its own key or the other side's), and the other way round: every score and record must
// be a fresh evaluator's.
TEST(KingPawnSides, RecordsOfOtherMaterialServeOnlyWhatTheyHold) {
    EvalPosition cached, fresh;  // the fresh one without caches
    ASSERT_TRUE(cached.eval.allocateCaches(1 << 8, 1 << 8));
    cached.eval.evalCache = std::make_unique<EvalCache>();
    std::mt19937 rng(57721);
    std::vector<std::string> fens;
    appendRandomGamePositions(rng, 30 / SCALE, 120, fens);
    int kingSafety = 0;
    for (const std::string& fen : fens) {
        const std::string whole = withoutRights(fen), bare = kingsAndPawnsOnly(fen);
        for (const bool bareFirst : {true, false}) {
            for (const int sides : {0, 1, 2, 3}) {
                const std::string first = withSideToMove(bareFirst ? bare : whole, "wb"[sides & 1]);
                const std::string second = withSideToMove(bareFirst ? whole : bare, "wb"[sides >> 1]);
                for (const std::string& f : {first, second}) {
                    cached.set(f);
                    const int16_t score = cached.eval.evaluate(-30000, 30000);
                    fresh.set(f);
                    ASSERT_EQ(score, fresh.eval.evaluate(-30000, 30000)) << f;
                    if (!recordsLoaded(cached)) continue;
                    kingSafety += cached.eval.material.materialPhase > 3;
                    // Parts this position does not need may be there from the other one.
                    const KingPawnInfo& got = cached.eval.kingPawns;
                    const KingPawnInfo& want = fresh.eval.kingPawns;
                    ASSERT_EQ(got.kingEndgame, want.kingEndgame) << f;
                    ASSERT_EQ(got.passedValueW, want.passedValueW) << f;
                    ASSERT_EQ(got.passedValueB, want.passedValueB) << f;
                    if (want.shelterW != MIDDLEGAME_NOT_COMPUTED) {
                        ASSERT_EQ(got.shelterW, want.shelterW) << f;
                        ASSERT_EQ(got.shelterB, want.shelterB) << f;
                        ASSERT_EQ(got.kingMiddlegame, want.kingMiddlegame) << f;
                    }
                    if (want.pawnEnding != PAWN_ENDING_NOT_COMPUTED) {
                        ASSERT_EQ(got.pawnEnding, want.pawnEnding) << f;
                    }
                }
                cached.eval.clearCaches();
            }
        }
    }
    EXPECT_GT(kingSafety, 100 / SCALE) << "positions with king safety";
}

}  // namespace
}  // namespace varnek::test
