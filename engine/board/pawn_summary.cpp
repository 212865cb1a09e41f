#include "engine/board/pawn_summary.h"

#include "engine/board/cv_board.h"

namespace varnek {

namespace {

// Pawns lead each colour's list, so the walk stops at the first non-pawn.
void collectPawns(const CVBoard& board, int colour, PawnFileSummary& out) {
    const uint8_t pawn = colour == WHITE ? WP : BP;
    const int seventh = colour == WHITE ? 6 : 1;
    for (const PieceEntry* e = board.firstPiece[colour]; e && e->code == pawn; e = e->next) {
        ++out.pawnCount[colour];
        out.pawnBits[colour] |= squareBit[e->square];
        if (rankOf(e->square) == seventh) out.seventhRankFiles[colour] |= uint8_t(1u << fileOf(e->square));
    }
}

// Rank of a summary square; the no-pawn values 7 (White) and 0 (Black) read as ranks 7 and 0.
inline int rankAt(uint8_t sq) { return sq & 15; }

}  // namespace

void computePawnSummary(const CVBoard& board, PawnFileSummary& out) {
    out = PawnFileSummary{};
    collectPawns(board, WHITE, out);
    collectPawns(board, BLACK, out);
    for (int f = 0; f < 8; ++f) {
        unsigned w = static_cast<uint8_t>(out.pawnBits[WHITE] >> (f * 8));
        unsigned b = static_cast<uint8_t>(out.pawnBits[BLACK] >> (f * 8));
        out.mostAdvanced[WHITE][f] = w ? uint8_t(f * 16 + highBit16[w]) : NO_WHITE_PAWN_SQUARE;
        out.rearmost[WHITE][f] = w ? uint8_t(f * 16 + lowBit16[w]) : NO_WHITE_PAWN_SQUARE;
        out.mostAdvanced[BLACK][f] = b ? uint8_t(f * 16 + lowBit16[b]) : NO_BLACK_PAWN_SQUARE;
        out.rearmost[BLACK][f] = b ? uint8_t(f * 16 + highBit16[b]) : NO_BLACK_PAWN_SQUARE;
    }
    // A most advanced pawn is passed when no enemy pawn on its own or a neighbour file stands
    // ahead of it; enemy pawns on the same rank or behind do not stop it.
    for (int f = 0; f < 8; ++f) {
        if (out.pawnBits[WHITE] & fileBits[f]) {
            int r = rankAt(out.mostAdvanced[WHITE][f]);
            bool passed = r >= rankAt(out.rearmost[BLACK][f]);
            if (f > 0) passed = passed && r >= rankAt(out.rearmost[BLACK][f - 1]);
            if (f < 7) passed = passed && r >= rankAt(out.rearmost[BLACK][f + 1]);
            if (passed) out.passedFiles[WHITE] |= uint8_t(1u << f);
        }
        if (out.pawnBits[BLACK] & fileBits[f]) {
            int r = rankAt(out.mostAdvanced[BLACK][f]);
            bool passed = r <= rankAt(out.rearmost[WHITE][f]);
            if (f > 0) passed = passed && r <= rankAt(out.rearmost[WHITE][f - 1]);
            if (f < 7) passed = passed && r <= rankAt(out.rearmost[WHITE][f + 1]);
            if (passed) out.passedFiles[BLACK] |= uint8_t(1u << f);
        }
    }
}

}  // namespace varnek
