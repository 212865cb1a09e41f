#include "engine/board/pawn_summary.h"

#include <bit>
#include <cstring>

#include "engine/board/cv_board.h"

namespace varnek {

namespace {

// Masks of bits file * 8 + rank: every file's byte with the top n ranks left out.
constexpr uint64_t BELOW_RANK_8 = 0x7F7F7F7F7F7F7F7Full;
constexpr uint64_t BELOW_RANK_7 = 0x3F3F3F3F3F3F3F3Full;
constexpr uint64_t BELOW_RANK_5 = 0x0F0F0F0F0F0F0F0Full;

// Every square below (towards rank 1) a member of `bits` on the same file: the set shifted down
// one rank, then filled down 1, 2 and 4 ranks, each shift kept inside its file's byte.
constexpr uint64_t belowOnFile(uint64_t bits) {
    uint64_t x = (bits >> 1) & BELOW_RANK_8;
    x |= (x >> 1) & BELOW_RANK_8;
    x |= (x >> 2) & BELOW_RANK_7;
    return x | ((x >> 4) & BELOW_RANK_5);
}

// Every square above (towards rank 8) a member of `bits` on the same file.
constexpr uint64_t aboveOnFile(uint64_t bits) {
    uint64_t x = (bits << 1) & ~FILE_LOW_BITS;
    x |= (x << 1) & ~FILE_LOW_BITS;
    x |= (x << 2) & ~(FILE_LOW_BITS * 3);
    return x | ((x << 4) & ~(FILE_LOW_BITS * 15));
}

// The set with each member copied to both neighbour files.
constexpr uint64_t withNeighbourFiles(uint64_t bits) { return bits | (bits << 8) | (bits >> 8); }

// Pawns lead each colour's list, so the walk stops at the first non-pawn.
uint64_t pawnsOf(const CVBoard& board, int colour) {
    const uint8_t pawn = colour == WHITE ? WP : BP;
    uint64_t bits = 0;
    for (const PieceEntry* e = board.firstPiece[colour]; e && e->code == pawn; e = e->next) bits |= squareBit[e->square];
    return bits;
}

// What the summary reads from the two pawn sets as wholes: the sets, their counts, the files with
// a pawn one step from promotion, and as sets the most advanced pawns that no enemy pawn on their
// own or a neighbour file stands ahead of (those on the same rank or behind do not stop them).
inline void summariseSets(uint64_t white, uint64_t black, uint64_t whiteBelow, uint64_t blackAbove, PawnFileSummary& out) {
    out.pawnBits[WHITE] = white;
    out.pawnBits[BLACK] = black;
    out.pawnCount[WHITE] = static_cast<uint8_t>(popCount64(white));
    out.pawnCount[BLACK] = static_cast<uint8_t>(popCount64(black));
    out.seventhRankFiles[WHITE] = static_cast<uint8_t>(filesWithPawnOnRank(white, 6));
    out.seventhRankFiles[BLACK] = static_cast<uint8_t>(filesWithPawnOnRank(black, 1));
    const uint64_t whiteLeaders = white & ~whiteBelow, blackLeaders = black & ~blackAbove;
    out.passedFiles[WHITE] = static_cast<uint8_t>(occupiedFiles(whiteLeaders & ~belowOnFile(withNeighbourFiles(black))));
    out.passedFiles[BLACK] = static_cast<uint8_t>(occupiedFiles(blackLeaders & ~aboveOnFile(withNeighbourFiles(white))));
}

}  // namespace

// Per file the highest and lowest pawn of each colour (the most advanced is White's highest and
// Black's lowest), with the rest from the sets as wholes.
void computePawnSummary(const CVBoard& board, PawnFileSummary& out) {
    const uint64_t white = pawnsOf(board, WHITE), black = pawnsOf(board, BLACK);
    const uint64_t whiteBelow = belowOnFile(white), blackAbove = aboveOnFile(black);
    summariseSets(white, black, whiteBelow, blackAbove, out);
    // The highest and lowest pawn of every file at once, byte f of each word for file f (the
    // arrays' layout): White's most advanced is its highest, Black's its lowest.
    const uint64_t squares[4] = {highestSquaresFromFill(white | whiteBelow, NO_WHITE_PAWN_SQUARE),
                                 lowestSquaresFromFill(black | blackAbove, NO_BLACK_PAWN_SQUARE),
                                 lowestSquares(white, NO_WHITE_PAWN_SQUARE), highestSquares(black, NO_BLACK_PAWN_SQUARE)};
    static_assert(std::endian::native == std::endian::little, "byte f of each word is file f");
    std::memcpy(out.mostAdvanced[WHITE], &squares[0], 8);
    std::memcpy(out.mostAdvanced[BLACK], &squares[1], 8);
    std::memcpy(out.rearmost[WHITE], &squares[2], 8);
    std::memcpy(out.rearmost[BLACK], &squares[3], 8);
}

// A move changes the pawns of one or two files of each colour at most (a push one, a pawn's
// capture two, and the victim's file), so the highest and lowest pawn are read again on the
// changed files alone, by a bit scan of the file's byte; everything else that the summary holds
// comes from the sets as wholes, as in computePawnSummary.
void updatePawnSummary(const PawnFileSummary& before, uint64_t white, uint64_t black, PawnFileSummary& out) {
    out = before;
    const uint64_t sets[2] = {white, black};
    for (int colour = WHITE; colour <= BLACK; ++colour) {
        const uint8_t none = colour == WHITE ? NO_WHITE_PAWN_SQUARE : NO_BLACK_PAWN_SQUARE;
        uint8_t* highest = colour == WHITE ? out.mostAdvanced[WHITE] : out.rearmost[BLACK];
        uint8_t* lowest = colour == WHITE ? out.rearmost[WHITE] : out.mostAdvanced[BLACK];
        for (unsigned files = occupiedFiles(sets[colour] ^ before.pawnBits[colour]); files; files &= files - 1) {
            const int f = std::countr_zero(files);
            const unsigned ranks = static_cast<unsigned>(sets[colour] >> (f * 8)) & 0xFF;
            const int base = makeSquare(f, 0);
            highest[f] = ranks ? static_cast<uint8_t>(base + std::bit_width(ranks) - 1) : none;
            lowest[f] = ranks ? static_cast<uint8_t>(base + std::countr_zero(ranks)) : none;
        }
    }
    summariseSets(white, black, belowOnFile(white), aboveOnFile(black), out);
}

}  // namespace varnek
