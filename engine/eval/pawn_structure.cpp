// Pawn structure: square values, doubled and isolated pawns, the passed and weak pawns, the
// holes of each side, pawn counts per square colour, whether a side's pawns can move at all, the
// pawns' share of the centre (which the centre term adds), and the file flags.
//
// Depends only on the pawns (and the side to move through the key), so it is cached under the
// pawn key. Every rule is written once, in the pawn's own direction, and run for both colours.
#include <array>
#include <bit>
#include <cstring>

#include "engine/eval/centre_pawns.h"
#include "engine/eval/eval_tables.h"
#include "engine/eval/evaluator.h"
#include "engine/eval/exposed_weak_pawns.h"

namespace varnek {

namespace {

// Pawn sets here are bitboards with bit file * 8 + rank, as in the pawn summary.

// The squares from which a step of `ranks` stays on the board: per file, ranks 0..7-ranks
// (ranks >= 0) or -ranks..7 (ranks < 0).
constexpr uint64_t ranksStayingOnBoard(int ranks) {
    const uint64_t perFile = ranks >= 0 ? (0xFFu >> ranks) : (0xFFu << -ranks) & 0xFFu;
    return perFile * 0x0101010101010101ull;
}

// The pawns of a set seen from one side: offsets are (files to the right, ranks forward), so
// the same rule serves White moving up and Black moving down. Each query answers for every
// square of the second to seventh rank at once: bit s is set when the square df files and dr
// ranks forward of s is on the board and holds a pawn of the set. (A file beyond the edge shifts
// the bit out of the word; a rank beyond the edge would wrap into the next file and is masked
// off.) Pawns stand on the second to seventh rank only, so from a square of those ranks a step
// of one or two ranks beyond the edge wraps onto a first or last rank bit, which is always empty:
// only longer steps need the mask. (The answers for the first and last rank may then be junk;
// every rule below is read on the pawns' own squares alone.)
template <int Colour>
class PawnSetView {
public:
    explicit PawnSetView(uint64_t set) : set_(set) {}
    uint64_t operator()(int df, int dr) const {
        const int ranks = Colour == WHITE ? dr : -dr;
        const int shift = 8 * df + ranks;
        const uint64_t moved = shift >= 0 ? set_ >> shift : set_ << -shift;
        return ranks >= -2 && ranks <= 2 ? moved : moved & ranksStayingOnBoard(ranks);
    }

private:
    uint64_t set_;
};

// The squares of one relative rank (0 to 7) of the colour, or of the ranks from `first` to `last`.
template <int Colour>
constexpr uint64_t relativeRankSquares(int rank) {
    return FILE_LOW_BITS << (Colour == WHITE ? rank : 7 - rank);
}
template <int Colour>
constexpr uint64_t relativeRankSquares(int first, int last) {
    uint64_t squares = 0;
    for (int rank = first; rank <= last; ++rank) squares |= relativeRankSquares<Colour>(rank);
    return squares;
}

// The colour's weak pawns. A pawn is weak unless it is defended, has a neighbour on its rank,
// can be defended by a neighbour stepping up, or can itself step (or double-step) next to a
// defender. Each rule below is the set of squares where it holds.
template <int Colour>
uint64_t weakPawns(uint64_t ownPawns, uint64_t enemyPawns) {
    const PawnSetView<Colour> own(ownPawns), enemy(enemyPawns), any(ownPawns | enemyPawns);

    // 1. Defended, or a neighbour on the same rank.
    uint64_t safe = own(-1, -1) | own(1, -1) | own(-1, 0) | own(1, 0);
    for (int side : {-1, 1}) {
        // An enemy pawn two files over would take a neighbour pawn on its way up, and neither a
        // pawn two files over nor one behind the weak pawn guards the square it passes.
        const uint64_t advanceWouldBeTaken = enemy(2 * side, 0) & ~own(2 * side, -2) & ~own(0, -2);
        // 2. A pawn two ranks back on the neighbour file can step up to defend.
        safe |= own(side, -2) & ~enemy(side, -1) & ~advanceWouldBeTaken;
        // 3. From a fifth-rank pawn: a neighbour still on its start square can double-step to
        //    defend, unless the square it passes can be taken en passant without cover.
        const uint64_t doubleStep = relativeRankSquares<Colour>(4) & own(side, -3) & ~enemy(side, -1) & ~enemy(side, -2);
        const uint64_t enPassant = enemy(2 * side, -1) | enemy(0, -1);
        safe |= doubleStep & ((enPassant & (own(2 * side, -3) | own(0, -3))) | (~enPassant & ~advanceWouldBeTaken));
    }
    // 4. The pawn steps up next to a neighbour that no enemy pawn can then take.
    const uint64_t enemyGuardsRankTwoAhead = enemy(-1, 2) | enemy(1, 2);
    safe |= ~any(0, 1) & (own(-1, 1) | own(1, 1)) & ~enemyGuardsRankTwoAhead;
    // 5. From its start square it double-steps next to one.
    safe |= relativeRankSquares<Colour>(1) & ~any(0, 1) & ~any(0, 2) & (own(-1, 2) | own(1, 2)) &
            ~enemyGuardsRankTwoAhead & ~enemy(-1, 3) & ~enemy(1, 3);
    return ownPawns & ~safe;
}

// True when no pawn of the colour can move: each is blocked by an enemy pawn and has none to take.
template <int Colour>
bool pawnsImmobile(uint64_t ownPawns, uint64_t enemyPawns) {
    const PawnSetView<Colour> enemy(enemyPawns);
    const uint64_t stuck = enemy(0, 1) & ~enemy(-1, 1) & ~enemy(1, 1);
    return (ownPawns & ~stuck) == 0;
}

// Squares of the colour's second to fourth rank that no own pawn can ever guard: no pawn there,
// and (from the third rank on) no pawn on a neighbour file far enough back to advance next to it.
// A neighbour pawn guards the square one rank ahead of it, so a square of relative rank r is
// covered by a neighbour pawn of relative rank r-1, r-2 or r-3; the sources are limited to the
// first three relative ranks so that no shift carries into another file.
template <int Colour>
uint64_t holesOf(uint64_t own) {
    const uint64_t neighbours = (own << 8) | (own >> 8);
    if constexpr (Colour == WHITE) {
        const uint64_t low = neighbours & relativeRankSquares<WHITE>(0, 2);
        const uint64_t covered = (low << 1) | (low << 2) | (low << 3);
        return relativeRankSquares<WHITE>(1, 3) & ~own & ~(covered & relativeRankSquares<WHITE>(2, 3));
    } else {
        const uint64_t low = neighbours & relativeRankSquares<BLACK>(0, 2);
        const uint64_t covered = (low >> 1) | (low >> 2) | (low >> 3);
        return relativeRankSquares<BLACK>(1, 3) & ~own & ~(covered & relativeRankSquares<BLACK>(2, 3));
    }
}

// Both sides' holes share the pawn record's word: each stays within its own ranks.
static_assert(relativeRankSquares<WHITE>(1, 3) == PawnInfo::WHITE_HOLE_RANKS);
static_assert(relativeRankSquares<BLACK>(1, 3) == PawnInfo::BLACK_HOLE_RANKS);
static_assert((PawnInfo::WHITE_HOLE_RANKS & PawnInfo::BLACK_HOLE_RANKS) == 0);

// The dark squares by bit file * 8 + rank: those where file + rank is even, as a1.
constexpr uint64_t DARK_SQUARE_BITS = 0xAA55AA55AA55AA55ull;

// The pawn square values by bit file * 8 + rank, from the colour's side.
template <int Colour>
constexpr std::array<int8_t, 64> pawnValueByBit = [] {
    std::array<int8_t, 64> values{};
    for (int bit = 0; bit < 64; ++bit) {
        const int sq = makeSquare(bit >> 3, bit & 7);
        values[bit] = static_cast<int8_t>(squareValue(pawnSquareValue, Colour == WHITE ? sq : mirrorRank(sq)));
    }
    return values;
}();

// Pawns never stand on a first or last rank, so a file's pawns are the six middle bits of its
// byte: its pattern, bit r for a pawn on rank r + 2. With bit 6 set when the file is isolated (no
// own pawn on a neighbour file) it indexes the file's score below.
constexpr int FILE_PATTERNS = 64;
constexpr int ISOLATED_FILE = 64;

// Byte f: the index of file f, all eight at once (the files' occupancy is bit 0 of their bytes,
// their neighbours' the bytes beside).
inline constexpr uint64_t fileScoreIndices(uint64_t pawns) {
    const uint64_t occupied = fileFold(pawns) & FILE_LOW_BITS;
    const uint64_t isolated = occupied & ~(occupied << 8) & ~(occupied >> 8);
    return ((pawns >> 1) & (FILE_LOW_BITS * (FILE_PATTERNS - 1))) | (isolated * ISOLATED_FILE);
}

// What the pawns of one file score by their index: their square values, less the doubled-pawn
// penalty of each when there are two or more, and less the isolated-pawn penalty of each when
// the file is isolated. [file][index], from the colour's side; the sum over the files is the sum
// over the pawns.
template <int Colour>
constexpr auto fileScore = [] {
    std::array<std::array<int16_t, 2 * FILE_PATTERNS>, 8> scores{};
    for (int f = 0; f < 8; ++f)
        for (int index = 0; index < 2 * FILE_PATTERNS; ++index) {
            const int pattern = index & (FILE_PATTERNS - 1);
            const int n = std::popcount(static_cast<unsigned>(pattern));
            int score = 0;
            for (int r = 0; r < 6; ++r)
                if ((pattern >> r) & 1) score += pawnValueByBit<Colour>[8 * f + r + 1];
            if (n >= 2) score -= n * doubledPenalty[f];
            if (index & ISOLATED_FILE) score -= n * isolatedPenalty[f];
            scores[f][index] = static_cast<int16_t>(score);
        }
    return scores;
}();

constexpr uint8_t passedFlag[2] = {PAWN_FLAG_WHITE_PASSED, PAWN_FLAG_BLACK_PASSED};
constexpr uint8_t immobileFlag[2] = {PAWN_FLAG_WHITE_IMMOBILE, PAWN_FLAG_BLACK_IMMOBILE};
constexpr uint8_t passedQueensideFlag[2] = {PAWN_FLAG_WHITE_PASSED_QUEENSIDE, PAWN_FLAG_BLACK_PASSED_QUEENSIDE};
constexpr uint8_t passedKingsideFlag[2] = {PAWN_FLAG_WHITE_PASSED_KINGSIDE, PAWN_FLAG_BLACK_PASSED_KINGSIDE};

// One colour's pawns: fills its sets, counts and flags, and returns its score in its own view.
template <int Colour>
int evalPawnsOf(const CVBoard& board, PawnInfo& out) {
    constexpr int colour = Colour;
    const PawnFileSummary& ps = board.list->pawnSummary;
    const uint64_t own = ps.pawnBits[colour], enemy = ps.pawnBits[colour ^ 1];
    // 1-3. Square values, doubled and isolated pawns, a file at a time (the square colours are
    //      counted below, all at once).
    int score = 0;
    const uint64_t indices = fileScoreIndices(own);
    for (int f = 0; f < 8; ++f) score += fileScore<Colour>[f][static_cast<uint8_t>(indices >> (8 * f))];
    out.pawnColours[colour * 2] = static_cast<uint8_t>(popCount64(own & ~DARK_SQUARE_BITS));
    out.pawnColours[colour * 2 + 1] = static_cast<uint8_t>(popCount64(own & DARK_SQUARE_BITS));
    // 4. Passed: the most advanced pawn of a file with no enemy pawn ahead on its own or a
    //    neighbour file (enemy pawns level with it count as behind), as the summary marks them.
    const unsigned passedFiles = ps.passedFiles[colour];
    if (passedFiles) {
        uint64_t& passed = colour == WHITE ? out.passedW : out.passedB;
        for (unsigned m = passedFiles; m; m &= m - 1) passed |= squareBit[ps.mostAdvanced[colour][std::countr_zero(m)]];
        out.flags |= passedFlag[colour];
        if (passedFiles & 0x07) out.flags |= passedQueensideFlag[colour];
        if (passedFiles & 0xE0) out.flags |= passedKingsideFlag[colour];
    }
    // 5. Weak pawns, and mobility: a pawn counts as movable unless an enemy pawn blocks it and
    //    none can be taken.
    (colour == WHITE ? out.weakW : out.weakB) = weakPawns<Colour>(own, enemy);
    if (pawnsImmobile<Colour>(own, enemy)) out.flags |= immobileFlag[colour];
    // 6. Holes (each side's on its own ranks, so both share one word).
    out.holes |= holesOf<Colour>(own);
    return score;
}

// The file flags: the files without pawns of each colour (byte f of each fold holds 1 when the
// colour has a pawn on file f), and the exposed weak pawns.
void fillFileFlags(const PawnFileSummary& ps, PawnInfo& out) {
    const uint64_t noWhite = ~fileFold(ps.pawnBits[WHITE]) & FILE_LOW_BITS;
    const uint64_t noBlack = ~fileFold(ps.pawnBits[BLACK]) & FILE_LOW_BITS;
    const uint64_t whiteExposed = exposedWeakPawns<WHITE>(out.weakW, out.holesW(), ps.pawnBits[BLACK], noBlack);
    const uint64_t blackExposed = exposedWeakPawns<BLACK>(out.weakB, out.holesB(), ps.pawnBits[WHITE], noWhite);
    const uint64_t flags = noWhite | (noBlack << 1) | exposedFlagBits(whiteExposed, blackExposed);
    static_assert(std::endian::native == std::endian::little, "fileFlags[f] is byte f of the word");
    std::memcpy(out.fileFlags, &flags, sizeof out.fileFlags);
}

}  // namespace

void Evaluator::evalPawnStructure(PawnInfo& out) const {
    out = PawnInfo{};
    const int score = evalPawnsOf<WHITE>(*board, out) - evalPawnsOf<BLACK>(*board, out);
    out.score = static_cast<int16_t>(score);
    const PawnFileSummary& ps = board->list->pawnSummary;
    out.centrePawns = static_cast<int8_t>(centrePawnBalance(ps.pawnBits[WHITE], ps.pawnBits[BLACK]));
    fillFileFlags(ps, out);
}

}  // namespace varnek
