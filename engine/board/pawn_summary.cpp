#include "engine/board/pawn_summary.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/board/cv_board.h"

namespace varnek {

namespace {

// Pawns lead each colour's list, so the walk stops at the first non-pawn.
uint64_t pawnsOf(const CVBoard& board, int colour) {
    const uint8_t pawn = colour == WHITE ? WP : BP;
    uint64_t bits = 0;
    for (const PieceEntry* e = board.firstPiece[colour]; e && e->code == pawn; e = e->next) bits |= squareBit[e->square];
    return bits;
}

// The highest and lowest pawn square of each colour on every file, byte f of each word for file
// f (the summary's arrays' layout), a file without pawns holding its colour's `none` square.
struct FileSquares {
    uint64_t highest[2];
    uint64_t lowest[2];
};

constexpr uint64_t RANK_NIBBLES = FILE_LOW_BITS * 0x0F;  // square = makeSquare(f, 0) + rank
constexpr uint64_t SEVENS = FILE_LOW_BITS * 7;

#if defined(__SSE2__)
// Bit f (White) and bit 8 + f (Black) set when the colour's most advanced pawn on file f is passed:
// no enemy pawn on its own or a neighbour file stands ahead of it (those on the same rank or
// behind do not stop it). Read file by file from the squares' ranks as bytes, Black's ranks turned
// over (7 - rank) so that for both colours "ahead" is "higher": a leader is passed when its rank is
// at least the highest enemy rank on the three files. An empty file's square (rank 7 for White,
// rank 0 for Black, both 0 once Black's is turned over) stops no leader as an enemy, and as a
// leader it is dropped by the test for the colour's pawns on the file. Builds without SSE2 read
// the same from the finished summary, file by file (passedFilesFileByFile).
[[gnu::always_inline]] inline unsigned passedFilesOf(const FileSquares& sq, uint64_t white, uint64_t black) {
    const uint64_t leaders[2] = {sq.highest[WHITE] & RANK_NIBBLES, (sq.lowest[BLACK] & RANK_NIBBLES) ^ SEVENS};
    const uint64_t enemies[2] = {sq.highest[BLACK] & RANK_NIBBLES, (sq.lowest[WHITE] & RANK_NIBBLES) ^ SEVENS};
    // White in the low 64-bit lane, Black in the high one; the lane shifts move each byte to a
    // neighbour file and bring in 0, which stops nobody.
    const __m128i lead = _mm_set_epi64x(static_cast<long long>(leaders[BLACK]), static_cast<long long>(leaders[WHITE]));
    const __m128i enemy = _mm_set_epi64x(static_cast<long long>(enemies[BLACK]), static_cast<long long>(enemies[WHITE]));
    const __m128i blockers = _mm_max_epu8(enemy, _mm_max_epu8(_mm_slli_epi64(enemy, 8), _mm_srli_epi64(enemy, 8)));
    const __m128i clear = _mm_cmpeq_epi8(_mm_max_epu8(lead, blockers), lead);
    const __m128i empty = _mm_cmpeq_epi8(_mm_set_epi64x(static_cast<long long>(black), static_cast<long long>(white)), _mm_setzero_si128());
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(empty, clear)));
}
#endif

// Everything but the squares read from the sets, and the squares stored (inline in both callers:
// the squares stay in registers).
[[gnu::always_inline]] inline void finishSummary(uint64_t white, uint64_t black, const FileSquares& sq, PawnFileSummary& out) {
    out.pawnBits[WHITE] = white;
    out.pawnBits[BLACK] = black;
    out.pawnCount[WHITE] = static_cast<uint8_t>(popCount64(white));
    out.pawnCount[BLACK] = static_cast<uint8_t>(popCount64(black));
    out.seventhRankFiles[WHITE] = static_cast<uint8_t>(filesWithPawnOnRank(white, 6));
    out.seventhRankFiles[BLACK] = static_cast<uint8_t>(filesWithPawnOnRank(black, 1));
    // White's most advanced pawn is its highest, Black's its lowest.
    static_assert(std::endian::native == std::endian::little, "byte f of each word is file f");
    std::memcpy(out.mostAdvanced[WHITE], &sq.highest[WHITE], 8);
    std::memcpy(out.mostAdvanced[BLACK], &sq.lowest[BLACK], 8);
    std::memcpy(out.rearmost[WHITE], &sq.lowest[WHITE], 8);
    std::memcpy(out.rearmost[BLACK], &sq.highest[BLACK], 8);
#if defined(__SSE2__)
    const unsigned passed = passedFilesOf(sq, white, black);
#else
    const unsigned passed = passedFilesFileByFile(out);
#endif
    out.passedFiles[WHITE] = static_cast<uint8_t>(passed);
    out.passedFiles[BLACK] = static_cast<uint8_t>(passed >> 8);
}

// The highest and lowest pawn of one colour read again, by a bit scan of the file's byte, on the
// files where its pawn set differs from `before`'s.
template <int Colour>
[[gnu::always_inline]] inline void rescanChangedFiles(uint64_t pawns, uint64_t before, uint64_t& highest, uint64_t& lowest) {
    constexpr uint8_t none = Colour == WHITE ? NO_WHITE_PAWN_SQUARE : NO_BLACK_PAWN_SQUARE;
    for (unsigned files = occupiedFiles(pawns ^ before); files; files &= files - 1) {
        const int f = std::countr_zero(files);
        const unsigned ranks = static_cast<unsigned>(pawns >> (f * 8)) & 0xFF;
        const int base = makeSquare(f, 0);
        const uint64_t high = ranks ? static_cast<unsigned>(base + std::bit_width(ranks) - 1) : none;
        const uint64_t low = ranks ? static_cast<unsigned>(base + std::countr_zero(ranks)) : none;
        const uint64_t lane = uint64_t{0xFF} << (f * 8);
        highest = (highest & ~lane) | high << (f * 8);
        lowest = (lowest & ~lane) | low << (f * 8);
    }
}

}  // namespace

// A leader is passed when its rank is at least the highest enemy rank on its own and the
// neighbour files, Black's ranks turned over so that "ahead" is "higher" for both colours; an
// empty enemy file reads as rank 0 (its none square), which stops nobody.
unsigned passedFilesFileByFile(const PawnFileSummary& s) {
    auto rank = [](uint8_t square) { return static_cast<unsigned>(square & 0x0F); };
    unsigned passed = 0;
    for (int f = 0; f < 8; ++f) {
        unsigned whiteBlocker = 0, blackBlocker = 0;
        for (int g = std::max(f - 1, 0); g <= std::min(f + 1, 7); ++g) {
            whiteBlocker = std::max(whiteBlocker, rank(s.rearmost[BLACK][g]));     // Black's highest pawn
            blackBlocker = std::max(blackBlocker, 7 - rank(s.rearmost[WHITE][g]));  // White's lowest, turned over
        }
        if (((s.pawnBits[WHITE] >> (8 * f)) & 0xFF) && rank(s.mostAdvanced[WHITE][f]) >= whiteBlocker)
            passed |= 1u << f;
        if (((s.pawnBits[BLACK] >> (8 * f)) & 0xFF) && 7 - rank(s.mostAdvanced[BLACK][f]) >= blackBlocker)
            passed |= 1u << (8 + f);
    }
    return passed;
}

// The highest and lowest pawn of every file at once, each file's byte a lane of its own.
void computePawnSummary(const CVBoard& board, PawnFileSummary& out) {
    const uint64_t white = pawnsOf(board, WHITE), black = pawnsOf(board, BLACK);
    const FileSquares sq{{highestSquares(white, NO_WHITE_PAWN_SQUARE), highestSquares(black, NO_BLACK_PAWN_SQUARE)},
                         {lowestSquares(white, NO_WHITE_PAWN_SQUARE), lowestSquares(black, NO_BLACK_PAWN_SQUARE)}};
    finishSummary(white, black, sq, out);
}

// A move changes the pawns of one or two files of each colour at most (a push one, a pawn's
// capture two, and the victim's file), so the highest and lowest pawn are read again on the
// changed files alone, into the words of the summary before; everything else comes from the sets
// as in computePawnSummary.
void updatePawnSummary(const PawnFileSummary& before, uint64_t white, uint64_t black, PawnFileSummary& out) {
    FileSquares sq;
    std::memcpy(&sq.highest[WHITE], before.mostAdvanced[WHITE], 8);
    std::memcpy(&sq.lowest[BLACK], before.mostAdvanced[BLACK], 8);
    std::memcpy(&sq.lowest[WHITE], before.rearmost[WHITE], 8);
    std::memcpy(&sq.highest[BLACK], before.rearmost[BLACK], 8);
    rescanChangedFiles<WHITE>(white, before.pawnBits[WHITE], sq.highest[WHITE], sq.lowest[WHITE]);
    rescanChangedFiles<BLACK>(black, before.pawnBits[BLACK], sq.highest[BLACK], sq.lowest[BLACK]);
    finishSummary(white, black, sq, out);
}

}  // namespace varnek
