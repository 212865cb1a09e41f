// The position key a move will lead to, worked out without making it. Make takes it as the new
// key of the null move, castling, e.p. captures and promotions (and loads the new position's
// table slots with it before its other work); ordinary moves and captures work out their key
// terms in make itself, once for all the keys. Inline; included at the end of cv_board.h.
#pragma once

#include "engine/board/cv_board.h"

namespace varnek {

namespace key_after {

// The piece terms of an e.p. capture, a castling move or a promotion: what else the move takes
// off or moves besides the mover. Out of line: inlined, it costs its callers registers.
[[gnu::noinline]] inline uint64_t specialPieceTermsOf(Move m) {
    const int from = m.from, to = m.to, p = m.piece, flags = m.flags;
    if (flags & EN_PASSANT) {
        const int victimSquare = isBlackPiece(p) ? to + 1 : to - 1;
        return pieceKey(p, from) ^ pieceKey(p, to) ^ pieceKey(p ^ 8, victimSquare);
    }
    if (flags & CASTLE) {
        const int rook = (p & 8) | ROOK;
        const CastleRookSquares r = castleRookSquares(from, to);
        return pieceKey(p, from) ^ pieceKey(p, to) ^ pieceKey(rook, r.from) ^ pieceKey(rook, r.to);
    }
    const uint64_t z = (flags & CAPTURE) ? pieceKey(flags & 15, to) : 0;
    return z ^ pieceKey((p & 8) | PAWN, from) ^ pieceKey(p, to);
}

// The piece terms of a move: the mover's squares, a victim on `to`, and the e.p. square a pawn's
// double step opens. The rare kinds take one test on the way.
inline uint64_t pieceTermsOf(const CVBoard& b, Move m) {
    if (m.flags & (EN_PASSANT | CASTLE | PROMOTION)) return specialPieceTermsOf(m);
    const int from = m.from, to = m.to, p = m.piece, flags = m.flags;
    uint64_t z = pieceKey(p, from) ^ pieceKey(p, to);
    if (flags & CAPTURE) z ^= pieceKey(flags & 15, to);
    if (const int ep = b.enPassantSquareOpenedBy(m)) z ^= epKey(ep);
    return z;
}

}  // namespace key_after

inline uint64_t CVBoard::keyAfter(Move m) const {
    uint64_t key = state->hashKey;
    if (state->epSquare) key ^= epKey(state->epSquare);
    if (m.word() != NULL_MOVE.word()) {
        if (const int rights = state->castleRights) {
            const int kept = rights & castleMask[m.to] & castleMask[m.from];
            if (kept != rights) key ^= castleKey(rights) ^ castleKey(kept);
        }
        key ^= key_after::pieceTermsOf(*this, m);
    }
    // The side bit says who moves next: set when it is Black.
    return sideToMove == WHITE ? key | SIDE_KEY_BIT : key & ~SIDE_KEY_BIT;
}

}  // namespace varnek
