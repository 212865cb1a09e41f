// Pawn structure: square values, doubled and isolated pawns, the passed and weak pawns, the
// holes of each side, pawn counts per square colour and whether a side's pawns can move at all.
//
// Depends only on the pawns (and the side to move through the key), so it is cached under the
// pawn key. Every rule is written once, in the pawn's own direction, and run for both colours.
#include "engine/eval/eval_tables.h"
#include "engine/eval/evaluator.h"

namespace varnek {

namespace {

// The pawns seen from one side: offsets are (files to the right, ranks forward), so the same
// rule serves White moving up and Black moving down.
class PawnView {
public:
    PawnView(const CVBoard& board, int colour)
        : pieceAt_(board.pieceAt), ownPawn_(colour == WHITE ? WP : BP), enemyPawn_(colour == WHITE ? BP : WP),
          forward_(colour == WHITE ? 1 : -1) {}

    // The square df files and dr ranks forward of s, or -1 beyond the edge.
    int at(int s, int df, int dr) const {
        const int f = fileOf(s) + df, r = rankOf(s) + forward_ * dr;
        return ((f | r) & ~7) ? -1 : makeSquare(f, r);
    }
    bool own(int s, int df, int dr) const { return holds(at(s, df, dr), ownPawn_); }
    bool enemy(int s, int df, int dr) const { return holds(at(s, df, dr), enemyPawn_); }
    bool anyPawn(int s, int df, int dr) const { return own(s, df, dr) || enemy(s, df, dr); }

private:
    bool holds(int sq, uint8_t code) const { return sq >= 0 && pieceAt_[sq] == code; }

    const uint8_t* pieceAt_;
    uint8_t ownPawn_, enemyPawn_;
    int forward_;
};

// Rank counted from the colour's own side.
inline int relativeRank(int sq, int colour) { return colour == WHITE ? rankOf(sq) : 7 - rankOf(sq); }

inline uint8_t pawnsOnFile(const PawnFileSummary& ps, int colour, int file) {
    return static_cast<uint8_t>(ps.pawnBits[colour] >> (file * 8));
}

// An enemy pawn two files over would take a neighbour pawn on its way up, and neither a pawn
// two files over nor one behind the weak pawn guards the square it passes.
bool advanceWouldBeTaken(const PawnView& v, int s, int side) {
    return v.enemy(s, 2 * side, 0) && !v.own(s, 2 * side, -2) && !v.own(s, 0, -2);
}

// A pawn two ranks back on the neighbour file (side -1 left, +1 right) can step up to defend.
bool neighbourStepsUpToDefend(const PawnView& v, int s, int side) {
    return v.own(s, side, -2) && !v.enemy(s, side, -1) && !advanceWouldBeTaken(v, s, side);
}

// From a fifth-rank pawn: a neighbour still on its start square can double-step to defend,
// unless the square it passes can be taken en passant without cover.
bool neighbourDoubleStepsToDefend(const PawnView& v, int s, int side, int rank) {
    if (rank != 4 || !v.own(s, side, -3) || v.enemy(s, side, -1) || v.enemy(s, side, -2)) return false;
    if (v.enemy(s, 2 * side, -1) || v.enemy(s, 0, -1)) return v.own(s, 2 * side, -3) || v.own(s, 0, -3);
    return !advanceWouldBeTaken(v, s, side);
}

// A pawn is weak unless it is defended, has a neighbour on its rank, can be defended by a
// neighbour stepping up, or can itself step (or double-step) next to a defender.
bool isWeak(const PawnView& v, int s, int rank) {
    if (v.own(s, -1, -1) || v.own(s, 1, -1) || v.own(s, -1, 0) || v.own(s, 1, 0)) return false;
    for (int side : {-1, 1})
        if (neighbourStepsUpToDefend(v, s, side) || neighbourDoubleStepsToDefend(v, s, side, rank)) return false;
    if (!v.anyPawn(s, 0, 1) && (v.own(s, -1, 1) || v.own(s, 1, 1)) && !v.enemy(s, -1, 2) && !v.enemy(s, 1, 2))
        return false;
    if (rank == 1 && !v.anyPawn(s, 0, 1) && !v.anyPawn(s, 0, 2) && (v.own(s, -1, 2) || v.own(s, 1, 2)) &&
        !v.enemy(s, -1, 2) && !v.enemy(s, 1, 2) && !v.enemy(s, -1, 3) && !v.enemy(s, 1, 3))
        return false;
    return true;
}

// The most advanced pawn of its file with no enemy pawn ahead on its own or a neighbour file
// (enemy pawns level with it count as behind).
bool isPassed(const PawnFileSummary& ps, int colour, int s) {
    if (ps.mostAdvanced[colour][fileOf(s)] != s) return false;
    const int f = fileOf(s);
    for (int file = std::max(f - 1, 0); file <= std::min(f + 1, 7); ++file) {
        const int enemyRank = rankOf(ps.rearmost[colour ^ 1][file]);  // the no-pawn values never stop it
        if (colour == WHITE ? enemyRank > rankOf(s) : enemyRank < rankOf(s)) return false;
    }
    return true;
}

// Squares of the colour's second to fourth rank that no own pawn can ever guard: no pawn there,
// and no neighbour pawn far enough back to advance next to it.
uint64_t holesOf(const PawnFileSummary& ps, int colour) {
    uint64_t holes = 0;
    for (int f = 0; f < 8; ++f) {
        int lowestNeighbour = 7;  // relative rank of the rearmost own pawn on a neighbour file
        for (int file : {f - 1, f + 1})
            if (file >= 0 && file < 8 && pawnsOnFile(ps, colour, file))
                lowestNeighbour = std::min(lowestNeighbour, relativeRank(ps.rearmost[colour][file], colour));
        for (int rank = 1; rank <= 3; ++rank) {
            const int sq = makeSquare(f, colour == WHITE ? rank : 7 - rank);
            if (ps.pawnBits[colour] & squareBit[sq]) continue;
            if (rank == 1 || lowestNeighbour > rank - 1) holes |= squareBit[sq];
        }
    }
    return holes;
}

constexpr uint16_t passedFlag[2] = {PAWN_FLAG_WHITE_PASSED, PAWN_FLAG_BLACK_PASSED};
constexpr uint16_t immobileFlag[2] = {PAWN_FLAG_WHITE_IMMOBILE, PAWN_FLAG_BLACK_IMMOBILE};
constexpr uint16_t passedQueensideFlag[2] = {PAWN_FLAG_WHITE_PASSED_QUEENSIDE, PAWN_FLAG_BLACK_PASSED_QUEENSIDE};
constexpr uint16_t passedKingsideFlag[2] = {PAWN_FLAG_WHITE_PASSED_KINGSIDE, PAWN_FLAG_BLACK_PASSED_KINGSIDE};

// One colour's pawns: fills its sets, counts and flags, and returns its score in its own view.
int evalPawnsOf(const CVBoard& board, int colour, PawnInfo& out) {
    const PawnFileSummary& ps = board.list->pawnSummary;
    const PawnView v(board, colour);
    uint64_t& passed = colour == WHITE ? out.passedW : out.passedB;
    uint64_t& weak = colour == WHITE ? out.weakW : out.weakB;
    bool immobile = true;
    int score = 0;
    const int slotBase = colour == WHITE ? 0 : 16;
    for (unsigned mask = board.typeMask[colour == WHITE ? WP : BP]; mask; mask &= mask - 1) {
        const int s = board.pieces[slotBase + lowBit16[mask]].square;
        const int f = fileOf(s), rank = relativeRank(s, colour);
        // 1. Square value and square colour.
        score += squareValue(pawnSquareValue, colour == WHITE ? s : mirrorRank(s));
        ++out.pawnColours[colour * 2 + squareColour[s]];
        // 2, 3. Doubled and isolated.
        if (popCount16[pawnsOnFile(ps, colour, f)] >= 2) score -= doubledPenalty[f];
        const bool leftEmpty = f == 0 || !pawnsOnFile(ps, colour, f - 1);
        const bool rightEmpty = f == 7 || !pawnsOnFile(ps, colour, f + 1);
        if (leftEmpty && rightEmpty) score -= isolatedPenalty[f];
        // 4. Mobility: a pawn counts as movable unless an enemy pawn blocks it and none can be taken.
        if (!v.enemy(s, 0, 1) || v.enemy(s, -1, 1) || v.enemy(s, 1, 1)) immobile = false;
        // 5. Weak.
        if (isWeak(v, s, rank)) weak |= squareBit[s];
        // 6. Passed.
        if (isPassed(ps, colour, s)) {
            passed |= squareBit[s];
            out.flags |= passedFlag[colour];
            if (f < 3) out.flags |= passedQueensideFlag[colour];
            if (f > 4) out.flags |= passedKingsideFlag[colour];
        }
    }
    if (immobile) out.flags |= immobileFlag[colour];
    // 7. Holes.
    (colour == WHITE ? out.holesW : out.holesB) = holesOf(ps, colour);
    return score;
}

}  // namespace

void Evaluator::evalPawnStructure(PawnInfo& out) const {
    out = PawnInfo{};
    const int score = evalPawnsOf(*board, WHITE, out) - evalPawnsOf(*board, BLACK, out);
    out.score = static_cast<int16_t>(score);
}

}  // namespace varnek
