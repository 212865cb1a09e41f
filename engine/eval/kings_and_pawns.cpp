// Everything that depends only on the pawns, the kings, the castling rights and the side to
// move: king square values, pawn shelters and storms, the value of passed pawns with their
// kings, and a complete score for the pure pawn ending with its rook-pawn draws.
//
// Cached under the pawn-king key; reads the pawn record of the same evaluation. Terms are
// computed in the view of the side they belong to and subtracted for Black.
#include <bit>
#include <cstdlib>
#include <cstring>

#include "engine/eval/eval_tables.h"
#include "engine/eval/evaluator.h"
#include "engine/eval/king_escort.h"
#include "engine/eval/kpk.h"

namespace varnek {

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


// Pawn bits (file * 8 + rank) on the files either side of the given ones; a file beyond the
// edge drops out of the shift.
inline uint64_t besideFiles(uint64_t bits) { return (bits << 8) | (bits >> 8); }

// The bit one rank behind a pawn's bit for the colour, none when that is off the board (the
// shift would wrap into the neighbouring file).
constexpr uint64_t RANK_1_BITS = FILE_LOW_BITS, RANK_8_BITS = FILE_LOW_BITS << 7;
inline uint64_t bitBehind(uint64_t bit, int colour) {
    return colour == WHITE ? (bit >> 1) & ~RANK_8_BITS : (bit << 1) & ~RANK_1_BITS;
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

    // The builder's own copy lives in registers; the parts kept out of line make theirs.
    static Context of(const Evaluator& e) {
        return {*e.board, e.pawns, e.board->list->pawnSummary, {e.board->kingSquare[WHITE], e.board->kingSquare[BLACK]}, e.board->sideToMove};
    }

    uint64_t passed(int colour) const { return colour == WHITE ? pawns.passedW : pawns.passedB; }
    bool filesHavePawn(int colour, int file) const { return (summary.pawnBits[colour] & fileBits[file]) != 0; }
};

// One side's pawns in its own view.
struct SidePawns {
    int pawnEnding = 0;
    int passedValue = 0;
    int leftmost, rightmost;  // outermost passed pawns, or the far corners when there are none
};

constexpr uint8_t enemyImmobileFlag[2] = {PAWN_FLAG_BLACK_IMMOBILE, PAWN_FLAG_WHITE_IMMOBILE};
constexpr uint8_t enemyPassedQueenside[2] = {PAWN_FLAG_BLACK_PASSED_QUEENSIDE, PAWN_FLAG_WHITE_PASSED_QUEENSIDE};
constexpr uint8_t enemyPassedKingside[2] = {PAWN_FLAG_BLACK_PASSED_KINGSIDE, PAWN_FLAG_WHITE_PASSED_KINGSIDE};

// What a passed pawn is worth in the pawn ending: a sure runner, one its king escorts (less
// while the enemy pawns can still move and gain tempi), or only its rank.
int passedPawnEnding(const Context& c, int colour, int s, int rank) {
    const int own = c.king[colour], other = c.king[colour ^ 1];
    if (probeKpk(c.stm, colour, other, s, own)) return passedRunnerValue[rank];
    if (kingEscortsPawn(c.stm, colour, own, s, other))
        return (c.pawns.flags & enemyImmobileFlag[colour]) ? passedRunnerValue[rank] : passedRunnerValue[rank] / 2;
    return passedBase[rank];
}

// The passed-pawn value for the other terms: rank, a passed neighbour (beside it or one rank
// behind, on either file next to it), the own king beside and at least as far up on the sixth or
// seventh rank, and the kings' distances to the pawn and to its front square (a pawn never
// stands on its last rank, so that square is on the board). `passed` holds the colour's passers.
template <int Colour>
int passedPawnValue(uint64_t passed, int own, int other, int s) {
    const int rank = relativeRank(s, Colour);
    const uint64_t bit = squareBit[s];
    int v = passedBase[rank];
    if (passed & besideFiles(bit | bitBehind(bit, Colour))) v += connectedPassedBonus[rank];
    if (rank >= 5 && relativeRank(own, Colour) >= rank && std::abs(fileOf(own) - fileOf(s)) < 2)
        v += rank == 5 ? KING_SUPPORT_SIXTH : KING_SUPPORT_SEVENTH;
    return v - dist(own, s) + 2 * dist(other, s + (Colour == WHITE ? 1 : -1));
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

// Steps 3 and 7, the part every record needs: the passed pawns of the colour (at most one per
// file, so the outermost ones are the lowest and highest bits) and their value for the other terms.
template <int Colour>
SidePawns evalSidePassers(const Context& c) {
    SidePawns out;
    out.leftmost = Colour == WHITE ? makeSquare(7, 0) : makeSquare(7, 7);
    out.rightmost = Colour == WHITE ? makeSquare(0, 0) : makeSquare(0, 7);
    const uint64_t passed = c.passed(Colour) & c.summary.pawnBits[Colour];
    if (passed) {
        out.leftmost = squareOfBit(std::countr_zero(passed));
        out.rightmost = squareOfBit(63 - std::countl_zero(passed));
    }
    const uint64_t allPassed = c.passed(Colour);
    const int own = c.king[Colour], other = c.king[Colour ^ 1];
    for (uint64_t bits = passed; bits; bits &= bits - 1)
        out.passedValue += passedPawnValue<Colour>(allPassed, own, other, squareOfBit(std::countr_zero(bits)));
    return out;
}

// Steps 3 and 7, the pawn-ending part (only records for pure pawn endings have it, so it is kept
// out of line): the passed pawns' worth in the pawn ending, once more for one an own pawn guards
// from behind, then the race losses of all its pawns when they stand on one wing only.
template <int Colour>
[[gnu::noinline]] int pawnEndingOf(const Evaluator& e) {
    const Context c = Context::of(e);
    const uint64_t pawns = c.summary.pawnBits[Colour];
    int sum = 0;
    for (uint64_t bits = c.passed(Colour) & pawns; bits; bits &= bits - 1) {
        const int s = squareOfBit(std::countr_zero(bits)), rank = relativeRank(s, Colour);
        sum += passedPawnEnding(c, Colour, s, rank);
        if (pawns & besideFiles(bitBehind(bits & -bits, Colour))) sum += passedBase[rank];
    }
    const Wings own = wingsOf(pawns);
    if (own.queenside != own.kingside)
        for (uint64_t bits = pawns; bits; bits &= bits - 1)
            sum -= raceLoss(c, Colour, squareOfBit(std::countr_zero(bits)), own);
    return sum;
}

// Steps 4 and 8: the three squares in front of the king (a penalty in the side's own view). Per
// file of the three: beyond the edge, an own pawn there (no penalty), an own pawn right behind it
// or the board's end there, an empty file of own pawns, or a file with own pawns elsewhere. The
// files are taken as bit sets, so each kind is counted at once.
template <int Colour>
int shelterPenalty(const Context& c) {
    const int king = c.king[Colour];
    const int kingFile = fileOf(king);
    const int centre = kingFile == 3 || kingFile == 4 ? SHELTER_CENTRE_FILE : 0;
    const int rank = rankOf(king) + (Colour == WHITE ? 1 : -1);
    if (rank < 0 || rank > 7) return 3 * SHELTER_EDGE + centre;
    const unsigned files = (7u << kingFile >> 1) & 0xFF;  // the king's file and those beside it on the board
    const uint64_t own = c.summary.pawnBits[Colour];
    const unsigned empty = files & ~filesWithPawnOnRank(own, rank);
    const int beyondRank = rank + (Colour == WHITE ? 1 : -1);
    const unsigned pawnAhead = beyondRank < 0 || beyondRank > 7 ? empty : empty & filesWithPawnOnRank(own, beyondRank);
    const unsigned open = empty & ~pawnAhead;
    const unsigned withPawns = open & occupiedFiles(own);
    return SHELTER_EDGE * (3 - popCount16(files)) + SHELTER_PAWN_AHEAD * popCount16(pawnAhead) +
           SHELTER_OPEN * popCount16(withPawns) + SHELTER_NO_FILE_PAWN * popCount16(open & ~withPawns) + centre;
}

// Steps 5 and 8: pawns missing in front of a castling that is still possible.
int castlingPawnPenalty(const Context& c, int colour) {
    const int rights = c.board.state->castleRights;
    const int kingside = colour == WHITE ? WHITE_KINGSIDE : BLACK_KINGSIDE;
    const int queenside = colour == WHITE ? WHITE_QUEENSIDE : BLACK_QUEENSIDE;
    if (!(rights & (kingside | queenside))) return 0;
    const unsigned missing = ~filesWithPawnOnRank(c.summary.pawnBits[colour], colour == WHITE ? 1 : 6);
    int penalty = 0;
    if (rights & kingside) penalty += CASTLING_PAWN_MISSING * popCount16(missing & 0xE0);  // f, g and h
    if (rights & queenside) penalty += CASTLING_PAWN_MISSING * popCount16(missing & 0x03);  // a and b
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
    if (left <= 2 && left < fileOf(enemy.leftmost) - 1 && (left != 2 || !enemyAPawn)) return true;
    return right >= 5 && right > fileOf(enemy.rightmost) + 1 && (right != 5 || !enemyHPawn);
}

template <int Colour>
void addOutsidePasserBonus(SidePawns& side) {
    const auto reward = [&](int sq) {
        side.passedValue += OUTSIDE_PASSER_PER_RANK * relativeRank(sq, Colour);
        side.pawnEnding += OUTSIDE_PASSER_ENDING_PER_RANK * relativeRank(sq, Colour);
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

// Steps 2, 4, 5, 8 and 9, the middlegame part (only records for positions with king safety have
// it, so it is kept out of line): the shelters into the record, and the kings' middlegame squares,
// castling pawns, and storms with the kings on opposite wings returned.
[[gnu::noinline]] int middlegamePart(const Evaluator& e, KingPawnInfo& out) {
    const Context c = Context::of(e);
    const int wk = c.king[WHITE], bk = c.king[BLACK];
    int mg = squareValue(kingMiddlegameValue, wk) - squareValue(kingMiddlegameValue, relativeSquare(bk, BLACK));
    out.shelterW = static_cast<int16_t>(-shelterPenalty<WHITE>(c));
    out.shelterB = static_cast<int16_t>(shelterPenalty<BLACK>(c));
    mg += castlingPawnPenalty(c, BLACK) - castlingPawnPenalty(c, WHITE);
    if (std::abs(fileOf(wk) - fileOf(bk)) >= STORM_MIN_FILE_GAP) mg += stormValue(c, WHITE) - stormValue(c, BLACK);
    return mg;
}

}  // namespace

void Evaluator::evalKingsAndPawns(KingPawnInfo& out, bool withPawnEnding, bool withMiddlegame) const {
    const Context c = Context::of(*this);
    const int wk = board->kingSquare[WHITE], bk = board->kingSquare[BLACK];

    // 1. File flags (with the exposed weak pawns) from the pawn record, and wings.
    std::memcpy(out.fileFlags, pawns.fileFlags, sizeof out.fileFlags);
    const Wings whiteWings = wingsOf(c.summary.pawnBits[WHITE]);
    const Wings blackWings = wingsOf(c.summary.pawnBits[BLACK]);

    // 2, 6. King squares, the endgame table turned towards the enemy pawns.
    const int eg = squareValue(endgameTableFacing(blackWings), wk) - squareValue(endgameTableFacing(whiteWings), bk);

    // 3, 7. Passed pawns and races.
    SidePawns white = evalSidePassers<WHITE>(c);
    SidePawns black = evalSidePassers<BLACK>(c);
    if (withPawnEnding) {
        white.pawnEnding = pawnEndingOf<WHITE>(*this);
        black.pawnEnding = pawnEndingOf<BLACK>(*this);
    }

    // 2, 4, 5, 8, 9. The middlegame part: king squares, shelters, castling pawns, and storms with
    // the kings on opposite wings.
    int mg = 0;
    out.shelterW = MIDDLEGAME_NOT_COMPUTED;
    out.shelterB = 0;
    out.shelterThirdW = out.shelterThirdB = 0;
    if (withMiddlegame) {
        mg = middlegamePart(*this, out);
        // The thirds only for a side that may no longer castle, the only one whose shelter
        // counts (the rights are part of the record's key).
        const int rights = board->state->castleRights;
        if (!(rights & (WHITE_KINGSIDE | WHITE_QUEENSIDE))) out.shelterThirdW = static_cast<int8_t>(out.shelterW / 3);
        if (!(rights & (BLACK_KINGSIDE | BLACK_QUEENSIDE))) out.shelterThirdB = static_cast<int8_t>(out.shelterB / 3);
    }

    // 10. Outside passed pawns, for one side only.
    //     The edge files' pawns from the file flags: byte 0 is the a-file, byte 7 the h-file.
    const bool whiteOutside = hasOutsidePasser(white, black, !(out.fileFlags[0] & 2), !(out.fileFlags[7] & 2));
    const bool blackOutside = hasOutsidePasser(black, white, !(out.fileFlags[0] & 1), !(out.fileFlags[7] & 1));
    if (whiteOutside && !blackOutside) addOutsidePasserBonus<WHITE>(white);
    if (blackOutside && !whiteOutside) addOutsidePasserBonus<BLACK>(black);

    // 11. Rook-pawn draws.
    int pawnEnding = white.pawnEnding - black.pawnEnding;
    if (!withPawnEnding)
        pawnEnding = PAWN_ENDING_NOT_COMPUTED;
    else if ((pawnEnding > 0 && rookPawnsHeld(c, WHITE)) || (pawnEnding < 0 && rookPawnsHeld(c, BLACK)))
        pawnEnding = PAWN_ENDING_DRAW;

    // 12. The record.
    out.kingMiddlegame = static_cast<int16_t>(mg);
    out.kingEndgame = static_cast<int16_t>(eg);
    out.passedValueW = static_cast<int16_t>(white.passedValue);
    out.passedValueB = static_cast<int16_t>(-black.passedValue);
    out.pawnEnding = static_cast<int16_t>(pawnEnding);
}

}  // namespace varnek
