// The king-and-pawn record walks only the passed pawns and folds the file flags from the pawn
// bitboards. Here the record is computed again the plain way, pawn by pawn in list order and
// file by file, and must agree field by field on positions from random games and random set-ups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/eval/eval_tables.h"
#include "engine/eval/king_escort.h"
#include "engine/eval/kpk.h"
#include "tests/engine/eval/king_pawn_record_compare.h"
#include "tests/support/eval_position.h"
#include "tests/support/random_fen.h"

namespace varnek::test {
namespace {

// A passed pawn on its sixth or seventh rank with its king beside or ahead of it.
constexpr int KING_SUPPORT_SIXTH = 25, KING_SUPPORT_SEVENTH = 50;
// A pawn race is lost by less when the pawn's own pieces guard it.
constexpr int GUARDED_RACE_DIVISOR = 3;
// An enemy passer on the other wing pulls the king away from the race.
constexpr int OTHER_WING_PASSER_STEPS = 2;
// Squares in front of the king: beyond the edge, empty with a pawn ahead, open in front, and no
// pawn on the file at all; a king on the d- or e-file pays extra.
constexpr int SHELTER_EDGE = 12, SHELTER_PAWN_AHEAD = 10, SHELTER_OPEN = 30, SHELTER_NO_FILE_PAWN = 55;
constexpr int SHELTER_CENTRE_FILE = 20;
constexpr int CASTLING_PAWN_MISSING = 6;
constexpr int STORM_PER_RANK = 2, STORM_BASE = 12;
constexpr int STORM_MIN_FILE_GAP = 4;
constexpr int OUTSIDE_PASSER_PER_RANK = 7, OUTSIDE_PASSER_ENDING_PER_RANK = 6;

constexpr uint64_t QUEENSIDE_FILES = 0x00000000FFFFFFFFull;  // files a-d
constexpr uint64_t KINGSIDE_FILES = 0xFFFFFFFF00000000ull;   // files e-h
constexpr uint64_t INNER_FILES = 0x00FFFFFFFFFFFF00ull;      // files b-g


// The square df files and dr ranks forward of s for the colour, or -1 beyond the edge.
inline int squareAhead(int s, int df, int dr, int colour) {
    const int f = fileOf(s) + df, r = rankOf(s) + (colour == WHITE ? dr : -dr);
    return ((f | r) & ~7) ? -1 : makeSquare(f, r);
}

struct Wings {
    bool queenside, kingside;
};
Wings wingsOf(uint64_t pawns) { return {(pawns & QUEENSIDE_FILES) != 0, (pawns & KINGSIDE_FILES) != 0}; }

// A king's endgame table by the enemy pawns: towards their wing, or the centre.
const SquareTable& endgameTableFacing(Wings enemy) {
    if (enemy.queenside && !enemy.kingside) return kingEndgameQueenside;
    if (enemy.kingside && !enemy.queenside) return kingEndgameKingside;
    return kingEndgameCentre;
}

struct Context {
    const CVBoard& board;
    const PawnInfo& pawns;
    const PawnFileSummary& summary;
    int king[2];
    int stm;

    uint64_t passed(int colour) const { return colour == WHITE ? pawns.passedW : pawns.passedB; }
    bool ownPawn(int sq, int colour) const { return sq >= 0 && (summary.pawnBits[colour] & squareBit[sq]); }
    bool filesHavePawn(int colour, int file) const { return (summary.pawnBits[colour] & fileBits[file]) != 0; }
};

// One side's pawns in its own view.
struct SidePawns {
    int pawnEnding = 0;
    int passedValue = 0;
    int leftmost, rightmost;  // outermost passed pawns, or the far corners when there are none
};

constexpr uint16_t enemyImmobileFlag[2] = {PAWN_FLAG_BLACK_IMMOBILE, PAWN_FLAG_WHITE_IMMOBILE};
constexpr uint16_t enemyPassedQueenside[2] = {PAWN_FLAG_BLACK_PASSED_QUEENSIDE, PAWN_FLAG_WHITE_PASSED_QUEENSIDE};
constexpr uint16_t enemyPassedKingside[2] = {PAWN_FLAG_BLACK_PASSED_KINGSIDE, PAWN_FLAG_WHITE_PASSED_KINGSIDE};

// What a passed pawn is worth in the pawn ending: a sure runner, one its king escorts (less
// while the enemy pawns can still move and gain tempi), or only its rank.
int passedPawnEnding(const Context& c, int colour, int s, int rank) {
    const int own = c.king[colour], other = c.king[colour ^ 1];
    if (probeKpk(c.stm, colour, other, s, own)) return passedRunnerValue[rank];
    if (kingEscortsPawn(c.stm, colour, own, s, other))
        return (c.pawns.flags & enemyImmobileFlag[colour]) ? passedRunnerValue[rank] : passedRunnerValue[rank] / 2;
    return passedBase[rank];
}

// The passed-pawn value for the other terms: rank, a passed neighbour, the own king close
// ahead, and the kings' distances.
int passedPawnValue(const Context& c, int colour, int s, int rank) {
    const uint64_t passed = c.passed(colour);
    const auto passedAt = [&](int df, int dr) {
        const int sq = squareAhead(s, df, dr, colour);
        return sq >= 0 && (passed & squareBit[sq]);
    };
    int v = passedBase[rank];
    if (passedAt(-1, -1) || passedAt(-1, 0) || passedAt(1, -1) || passedAt(1, 0)) v += connectedPassedBonus[rank];
    const int own = c.king[colour], other = c.king[colour ^ 1];
    const bool kingBeside = std::abs(fileOf(own) - fileOf(s)) < 2;
    if (rank == 5 && relativeRank(own, colour) > 4 && kingBeside) v += KING_SUPPORT_SIXTH;
    if (rank == 6 && relativeRank(own, colour) > 5 && kingBeside) v += KING_SUPPORT_SEVENTH;
    return v - dist(own, s) + 2 * dist(other, squareAhead(s, 0, 1, colour));
}

// With all its pawns on one wing a side loses the race by as many tempi as the enemy king is
// nearer to each pawn.
int raceLoss(const Context& c, int colour, int s, Wings own) {
    int lead = dist(c.king[colour], s) - dist(c.king[colour ^ 1], s);
    if ((!own.queenside && (c.pawns.flags & enemyPassedQueenside[colour])) ||
        (!own.kingside && (c.pawns.flags & enemyPassedKingside[colour])))
        lead += OTHER_WING_PASSER_STEPS;
    if (lead <= 0) return 0;
    const int loss = pawnRaceLoss[std::min(lead, 7)];
    return c.board.attacksBy(colour)[s] ? loss / GUARDED_RACE_DIVISOR : loss;
}

// Steps 3 and 7: every pawn of the colour, in piece-list order.
SidePawns evalSidePawns(const Context& c, int colour) {
    SidePawns out;
    out.leftmost = colour == WHITE ? makeSquare(7, 0) : makeSquare(7, 7);
    out.rightmost = colour == WHITE ? makeSquare(0, 0) : makeSquare(0, 7);
    const Wings own = wingsOf(c.summary.pawnBits[colour]);
    const bool oneWing = own.queenside != own.kingside;
    const uint8_t pawnCode = colour == WHITE ? WP : BP;
    for (const PieceEntry* e = c.board.firstPiece[colour]; e && e->code == pawnCode; e = e->next) {
        const int s = e->square, rank = relativeRank(s, colour);
        if (c.passed(colour) & squareBit[s]) {
            out.pawnEnding += passedPawnEnding(c, colour, s, rank);
            if (fileOf(s) < fileOf(out.leftmost)) out.leftmost = s;
            if (fileOf(s) > fileOf(out.rightmost)) out.rightmost = s;
            if (c.ownPawn(squareAhead(s, -1, -1, colour), colour) || c.ownPawn(squareAhead(s, 1, -1, colour), colour))
                out.pawnEnding += passedBase[rank];
            out.passedValue += passedPawnValue(c, colour, s, rank);
        }
        if (oneWing) out.pawnEnding -= raceLoss(c, colour, s, own);
    }
    return out;
}

// Steps 4 and 8: the three squares in front of the king (a penalty in the side's own view).
int shelterPenalty(const Context& c, int colour) {
    const int king = c.king[colour];
    int penalty = 0;
    for (int df = -1; df <= 1; ++df) {
        const int q = squareAhead(king, df, 1, colour);
        if (q < 0) {
            penalty += SHELTER_EDGE;
        } else if (!c.ownPawn(q, colour)) {
            const int beyond = squareAhead(q, 0, 1, colour);
            if (beyond >= 0 && !c.ownPawn(beyond, colour))
                penalty += c.filesHavePawn(colour, fileOf(q)) ? SHELTER_OPEN : SHELTER_NO_FILE_PAWN;
            else
                penalty += SHELTER_PAWN_AHEAD;
        }
    }
    if (fileOf(king) == 3 || fileOf(king) == 4) penalty += SHELTER_CENTRE_FILE;
    return penalty;
}

// Steps 5 and 8: pawns missing in front of a castling that is still possible.
int castlingPawnPenalty(const Context& c, int colour) {
    const int rights = c.board.state->castleRights;
    const int kingside = colour == WHITE ? WHITE_KINGSIDE : BLACK_KINGSIDE;
    const int queenside = colour == WHITE ? WHITE_QUEENSIDE : BLACK_QUEENSIDE;
    const int secondRank = colour == WHITE ? 1 : 6;
    int penalty = 0;
    const auto missing = [&](int file) { return !c.ownPawn(makeSquare(file, secondRank), colour); };
    if (rights & kingside)
        for (int file : {5, 6, 7}) penalty += missing(file) ? CASTLING_PAWN_MISSING : 0;
    if (rights & queenside)
        for (int file : {0, 1}) penalty += missing(file) ? CASTLING_PAWN_MISSING : 0;
    return penalty;
}

// Step 9: pawns on the three files facing the enemy king; the further back, the more it costs.
int stormValue(const Context& c, int colour) {
    int v = 0;
    const int firstFile = fileOf(c.king[colour]) < 4 ? 5 : 0;
    for (int file = firstFile; file < firstFile + 3; ++file)
        if (c.filesHavePawn(colour, file))
            v += STORM_PER_RANK * relativeRank(c.summary.mostAdvanced[colour][file], colour) - STORM_BASE;
    return v;
}

// Step 10: a passed pawn far from the enemy passers, on a wing (the c- or f-file only when the
// enemy has no pawn on the edge file beside it).
bool hasOutsidePasser(const SidePawns& own, const SidePawns& enemy, bool enemyAPawn, bool enemyHPawn) {
    const int left = fileOf(own.leftmost), right = fileOf(own.rightmost);
    const bool onLeft = left < fileOf(enemy.leftmost) - 1 && left <= 2 && (left != 2 || !enemyAPawn);
    const bool onRight = right > fileOf(enemy.rightmost) + 1 && right >= 5 && (right != 5 || !enemyHPawn);
    return onLeft || onRight;
}

void addOutsidePasserBonus(SidePawns& side, int colour) {
    const auto reward = [&](int sq) {
        side.passedValue += OUTSIDE_PASSER_PER_RANK * relativeRank(sq, colour);
        side.pawnEnding += OUTSIDE_PASSER_ENDING_PER_RANK * relativeRank(sq, colour);
    };
    if (fileOf(side.leftmost) <= 2) reward(side.leftmost);
    if (fileOf(side.rightmost) >= 5) reward(side.rightmost);
}

// Step 11: the pawns all on one rook file with the defending king at the corner.
bool rookPawnsHeld(const Context& c, int colour) {
    const uint64_t pawns = c.summary.pawnBits[colour];
    if (pawns == 0 || (pawns & INNER_FILES)) return false;
    const int defender = c.king[colour ^ 1];
    const int promotionRank = colour == WHITE ? 7 : 0;
    if ((pawns & fileBits[0]) == pawns) return dist(defender, makeSquare(0, promotionRank)) <= 1;
    if ((pawns & fileBits[7]) == pawns) return dist(defender, makeSquare(7, promotionRank)) <= 1;
    return false;
}

// Step 1: whether the colour's weak pawn on s is exposed, square by square: no enemy pawn on its
// file, the square in front a hole of its side, and an enemy pawn two ranks ahead on a file beside.
bool weakPawnExposed(const Context& c, int colour, int s) {
    const int forward = colour == WHITE ? 1 : -1;
    const uint8_t enemyPawn = colour == WHITE ? BP : WP;
    const uint64_t holes = colour == WHITE ? c.pawns.holesW() : c.pawns.holesB();
    if (c.filesHavePawn(colour ^ 1, fileOf(s)) || !(holes & squareBit[s + forward])) return false;
    for (const int t : {s - 16 + 2 * forward, s + 16 + 2 * forward})
        if (onBoard(t) && c.board.pieceAt[t] == enemyPawn) return true;
    return false;
}

// The file-flag bits of the exposed weak pawns: bits 2 and 3 for White's on ranks 2 and 3, bits 4
// and 5 for Black's on ranks 6 and 7.
uint8_t exposedFlags(const Context& c, int file) {
    uint8_t flags = 0;
    for (int rank = 0; rank < 8; ++rank) {
        const int s = makeSquare(file, rank);
        if ((c.pawns.weakW & squareBit[s]) && weakPawnExposed(c, WHITE, s)) {
            EXPECT_TRUE(rank == 1 || rank == 2) << "an exposed White pawn on rank " << rank + 1;
            flags |= static_cast<uint8_t>(rank == 1 ? 4 : 8);
        }
        if ((c.pawns.weakB & squareBit[s]) && weakPawnExposed(c, BLACK, s)) {
            EXPECT_TRUE(rank == 5 || rank == 6) << "an exposed Black pawn on rank " << rank + 1;
            flags |= static_cast<uint8_t>(rank == 5 ? 16 : 32);
        }
    }
    return flags;
}

// The record as the rules above give it, for the evaluator's board and pawn record.
KingPawnInfo slowKingsAndPawns(const Evaluator& ev) {
    KingPawnInfo out{};
    const CVBoard* board = ev.board;
    const int kingSq[2] = {board->kingSquare[WHITE], board->kingSquare[BLACK]};
    const Context c{*board, ev.pawns, board->list->pawnSummary, {kingSq[WHITE], kingSq[BLACK]}, board->sideToMove};
    const int wk = kingSq[WHITE], bk = kingSq[BLACK];

    // 1. File flags and wings.
    for (int f = 0; f < 8; ++f)
        out.fileFlags[f] = static_cast<uint8_t>((c.filesHavePawn(WHITE, f) ? 0 : 1) | (c.filesHavePawn(BLACK, f) ? 0 : 2) |
                                                exposedFlags(c, f));
    const Wings whiteWings = wingsOf(c.summary.pawnBits[WHITE]);
    const Wings blackWings = wingsOf(c.summary.pawnBits[BLACK]);

    // 2, 6. King squares, the endgame table turned towards the enemy pawns.
    int mg = squareValue(kingMiddlegameValue, wk) - squareValue(kingMiddlegameValue, relativeSquare(bk, BLACK));
    const int eg = squareValue(endgameTableFacing(blackWings), wk) - squareValue(endgameTableFacing(whiteWings), bk);

    // 3, 7. Passed pawns and races.
    SidePawns white = evalSidePawns(c, WHITE);
    SidePawns black = evalSidePawns(c, BLACK);

    // 4, 5, 8. Shelters and castling pawns.
    out.shelterW = static_cast<int16_t>(-shelterPenalty(c, WHITE));
    out.shelterB = static_cast<int16_t>(shelterPenalty(c, BLACK));
    const int rights = c.board.state->castleRights;
    out.shelterThirdW = static_cast<int8_t>(rights & (WHITE_KINGSIDE | WHITE_QUEENSIDE) ? 0 : out.shelterW / 3);
    out.shelterThirdB = static_cast<int8_t>(rights & (BLACK_KINGSIDE | BLACK_QUEENSIDE) ? 0 : out.shelterB / 3);
    mg += castlingPawnPenalty(c, BLACK) - castlingPawnPenalty(c, WHITE);

    // 9. Storms, with the kings on opposite wings.
    if (std::abs(fileOf(wk) - fileOf(bk)) >= STORM_MIN_FILE_GAP) mg += stormValue(c, WHITE) - stormValue(c, BLACK);

    // 10. Outside passed pawns, for one side only.
    const bool whiteOutside = hasOutsidePasser(white, black, c.filesHavePawn(BLACK, 0), c.filesHavePawn(BLACK, 7));
    const bool blackOutside = hasOutsidePasser(black, white, c.filesHavePawn(WHITE, 0), c.filesHavePawn(WHITE, 7));
    if (whiteOutside && !blackOutside) addOutsidePasserBonus(white, WHITE);
    if (blackOutside && !whiteOutside) addOutsidePasserBonus(black, BLACK);

    // 11. Rook-pawn draws.
    int pawnEnding = white.pawnEnding - black.pawnEnding;
    if ((pawnEnding > 0 && rookPawnsHeld(c, WHITE)) || (pawnEnding < 0 && rookPawnsHeld(c, BLACK)))
        pawnEnding = PAWN_ENDING_DRAW;

    // 12. The record.
    out.kingMiddlegame = static_cast<int16_t>(mg);
    out.kingEndgame = static_cast<int16_t>(eg);
    out.passedValueW = static_cast<int16_t>(white.passedValue);
    out.passedValueB = static_cast<int16_t>(-black.passedValue);
    out.pawnEnding = static_cast<int16_t>(pawnEnding);
    return out;
}

std::vector<std::string> positions() {
    std::mt19937 rng(16180);
    std::vector<std::string> fens;
    appendRandomGamePositions(rng, 40, 160, fens);
    RandomMaterial pawnsOnly;
    pawnsOnly.maxPawns = 5;
    pawnsOnly.maxPieces = 0;
    for (int i = 0; i < 2000; ++i) fens.push_back(randomFen(rng, pawnsOnly));
    RandomMaterial mixed;
    mixed.maxPawns = 6;
    mixed.maxPieces = 2;
    for (int i = 0; i < 2000; ++i) fens.push_back(randomFen(rng, mixed));
    return fens;
}

TEST(KingsAndPawnsOracle, RecordAgreesWithThePawnByPawnWalk) {
    EvalPosition pos;
    int exposed[2] = {0, 0};  // positions with exposed weak pawns of White, of Black
    for (const std::string& fen : positions()) {
        pos.set(fen);
        const KingPawnInfo fast = pos.kingPawns();
        const KingPawnInfo slow = slowKingsAndPawns(pos.eval);
        ASSERT_TRUE(sameCommonFields(fast, slow)) << fen;
        ASSERT_TRUE(sameMiddlegameFields(fast, slow)) << fen;
        ASSERT_EQ(fast.pawnEnding, slow.pawnEnding) << fen;
        uint8_t flags = 0;
        for (const uint8_t fileFlags : slow.fileFlags) flags |= fileFlags;
        exposed[WHITE] += (flags & 0x0C) != 0;
        exposed[BLACK] += (flags & 0x30) != 0;
    }
    EXPECT_GT(exposed[WHITE], 10);
    EXPECT_GT(exposed[BLACK], 10);
}

// Positions with pieces get the record without the pawn-ending score; everything else in it
// must be what the whole record holds.
TEST(KingsAndPawnsOracle, RecordWithoutThePawnEndingAgreesWithTheWholeRecord) {
    EvalPosition pos;
    for (const std::string& fen : positions()) {
        pos.set(fen);
        const KingPawnInfo whole = pos.kingPawns();
        KingPawnInfo part{};
        pos.eval.evalKingsAndPawns(part, false);
        ASSERT_TRUE(sameCommonFields(part, whole)) << fen;
        ASSERT_TRUE(sameMiddlegameFields(part, whole)) << fen;
        ASSERT_EQ(part.pawnEnding, PAWN_ENDING_NOT_COMPUTED) << fen;
    }
}

// The king-pawn key leaves the pieces out: a pawn ending that finds the record a position with a
// knight stored must make it again with its pawn-ending score, and score as a fresh evaluator does.
TEST(KingsAndPawnsOracle, PawnEndingRemakesARecordStoredWithoutItsScore) {
    const std::string pawnEnding = "8/5k2/3p4/3P4/8/2K5/8/8 w - - 0 1";
    const std::string sameKeyWithAKnight = "8/5k2/3p4/3P4/8/2K5/8/6N1 w - - 0 1";
    EvalPosition pos;
    ASSERT_TRUE(pos.eval.allocateCaches(1024, 1024));
    pos.set(sameKeyWithAKnight);
    pos.eval.evaluate(-30000, 30000);
    ASSERT_EQ(pos.eval.kingPawns.pawnEnding, PAWN_ENDING_NOT_COMPUTED);
    pos.set(pawnEnding);
    const int16_t score = pos.eval.evaluate(-30000, 30000);
    EXPECT_NE(pos.eval.kingPawns.pawnEnding, PAWN_ENDING_NOT_COMPUTED);

    EvalPosition fresh;
    ASSERT_TRUE(fresh.eval.allocateCaches(1024, 1024));
    fresh.set(pawnEnding);
    EXPECT_EQ(score, fresh.eval.evaluate(-30000, 30000));
    EXPECT_EQ(pos.eval.kingPawns.pawnEnding, fresh.eval.kingPawns.pawnEnding);
}

// Positions without king safety get the record without its middlegame part; everything else in
// it must be what the whole record holds.
TEST(KingsAndPawnsOracle, RecordWithoutTheMiddlegamePartAgreesWithTheWholeRecord) {
    EvalPosition pos;
    for (const std::string& fen : positions()) {
        pos.set(fen);
        const KingPawnInfo whole = pos.kingPawns();
        for (const bool withPawnEnding : {false, true}) {
            KingPawnInfo part{};
            pos.eval.evalKingsAndPawns(part, withPawnEnding, false);
            ASSERT_TRUE(sameCommonFields(part, whole)) << fen;
            ASSERT_EQ(part.kingMiddlegame, 0) << fen;
            ASSERT_EQ(part.shelterW, MIDDLEGAME_NOT_COMPUTED) << fen;
            ASSERT_EQ(part.shelterB, 0) << fen;
            ASSERT_EQ(part.shelterThirdW | part.shelterThirdB, 0) << fen;
            ASSERT_EQ(part.pawnEnding, withPawnEnding ? whole.pawnEnding : PAWN_ENDING_NOT_COMPUTED) << fen;
            }
    }
}

// The king-pawn key leaves the pieces out: a position with king safety that finds the record a
// rook ending stored (under its own key, or the other side's) must make it again with its
// middlegame part, and score as a fresh evaluator does.
TEST(KingsAndPawnsOracle, KingSafetyRemakesARecordStoredWithoutItsMiddlegamePart) {
    const std::string withQueens = "2rqk3/ppp2ppp/8/8/8/8/PPP2PPP/2RQK3 w - - 0 1";
    for (const std::string rookEnding : {"2r1k3/ppp2ppp/8/8/8/8/PPP2PPP/2R1K3 w - - 0 1",
                                         "2r1k3/ppp2ppp/8/8/8/8/PPP2PPP/2R1K3 b - - 0 1"}) {
        EvalPosition pos;
        ASSERT_TRUE(pos.eval.allocateCaches(1024, 1024));
        pos.set(rookEnding);
        pos.eval.evaluate(-30000, 30000);
        ASSERT_LE(pos.eval.material.materialPhase, 3) << rookEnding;
        ASSERT_EQ(pos.eval.kingPawns.shelterW, MIDDLEGAME_NOT_COMPUTED) << rookEnding;
        pos.set(withQueens);
        const int16_t score = pos.eval.evaluate(-30000, 30000);
        ASSERT_GT(pos.eval.material.materialPhase, 3);

        EvalPosition fresh;
        ASSERT_TRUE(fresh.eval.allocateCaches(1024, 1024));
        fresh.set(withQueens);
        EXPECT_EQ(score, fresh.eval.evaluate(-30000, 30000)) << rookEnding;
        EXPECT_EQ(pos.eval.kingPawns.shelterW, fresh.eval.kingPawns.shelterW) << rookEnding;
        EXPECT_EQ(pos.eval.kingPawns.shelterB, fresh.eval.kingPawns.shelterB) << rookEnding;
        EXPECT_EQ(pos.eval.kingPawns.kingMiddlegame, fresh.eval.kingPawns.kingMiddlegame) << rookEnding;
        EXPECT_NE(fresh.eval.kingPawns.shelterW, 0) << "the test needs a shelter that counts";
    }
}

}  // namespace
}  // namespace varnek::test
