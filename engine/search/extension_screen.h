// The node extensions' quick part, inline in the search: the pawn-ending rule, and a screen made
// of the first test of every quieter rule. Most nodes fail them all and are answered here without
// a call; the rules themselves are in node_extension.cpp.
#pragma once

#include <cstdint>

#include "engine/board/cv_board.h"

namespace varnek::extension_screen {

// The three squares in front of a king (straight ahead towards the enemy, and the two beside that
// square), by colour and king square; one off the board is the king's own square instead, which
// no enemy attacks while the king is not in check.
struct FrontSquares {
    uint8_t sq[3];
};
struct FrontSquareTable {
    FrontSquares of[2][128];
};
inline constexpr FrontSquareTable FRONT_SQUARES = [] {
    FrontSquareTable t{};
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < 128; ++k) {
            const int ahead = k + (side == WHITE ? 1 : -1);
            const int squares[3] = {ahead, ahead - 16, ahead + 16};
            for (int i = 0; i < 3; ++i)
                t.of[side][k].sq[i] = static_cast<uint8_t>(onBoard(squares[i]) && onBoard(k) ? squares[i] : k);
        }
    return t;
}();

// A colour's attack masks in a ply record (White's at sq, Black's at sq + 8).
inline const uint16_t* attacksIn(const PlyState& st, int colour) { return st.attacks + 8 * colour; }

inline bool isCapture(Move m) { return (m.flags & CAPTURE) != 0; }

// Rule 1: a capture of the last piece leaves a pawn ending with pawns close to even.
[[gnu::always_inline]] inline bool leavesPawnEnding(const CVBoard& b, Move last) {
    if (!isCapture(last) || typeOf(last.captured()) == PAWN) return false;
    const PlyState& st = *b.state;
    const int whitePawns = popCount16(b.typeMask[WP]), blackPawns = popCount16(b.typeMask[BP]);
    const int diff = whitePawns > blackPawns ? whitePawns - blackPawns : blackPawns - whitePawns;
    return st.pieceCount[WHITE] + st.pieceCount[BLACK] - 2 == whitePawns + blackPawns && diff < 3;
}

// False only when none of rules 3 to 8 can apply (the king not in check): each term below is the
// first test of its rule.
[[gnu::always_inline]] inline bool quietThreatPossible(const CVBoard& b) {
    const PlyState& st = *b.state;
    const int side = b.sideToMove, mover = b.opponent, K = b.kingSquare[side];
    const Move last = b.list[-1].movePlayed;
    const uint16_t* ours = attacksIn(st, side);
    const uint16_t* theirs = attacksIn(st, mover);
    // 3. The enemy queen attacks a square in front of the king.
    const int queenMask = b.typeMask[mover == WHITE ? WQ : BQ];
    if (b.ply > 2 && queenMask != 0) {
        const FrontSquares& f = FRONT_SQUARES.of[side][K];
        const int sa = f.sq[0], sc = f.sq[1], sd = f.sq[2];
        if ((theirs[sa] | theirs[sc] | theirs[sd]) & queenMask) {
            // The queen and another piece against a square that only the king guards.
            const unsigned kingBit = CVBoard::slotBit(b.slotOf(b.kingEntry[side]));
            auto joined = [&](int sq) {
                const unsigned t = theirs[sq];
                return (t & queenMask) != 0 && (t & (t - 1)) != 0 && ours[sq] == kingBit;
            };
            if (joined(sa) || joined(sc) || joined(sd)) return true;
        }
    }
    // 4. The slider that moved lines up with the king.
    if (isSlider(last.piece) && attackStep(last.piece, last.to - K) != 0) return true;
    // 5. A pawn move to the seventh rank, or on a passed file.
    if (typeOf(last.piece) == PAWN) {
        const int rank = rankOf(last.to);
        if (rank == 1 || rank == 6 || (b.list->pawnSummary.passedFiles[mover] >> fileOf(last.to) & 1)) return true;
    }
    // 6. A pawn of the mover on its seventh rank.
    if (b.list->pawnSummary.seventhRankFiles[mover] != 0) return true;
    if (b.ply > 1) {
        const Move prev = b.list[-2].movePlayed;
        // 7. A capture answered by the recapture of a piece of the same value, by the capture of
        //    such a piece elsewhere, or by another capture that keeps the balance of four plies ago.
        if (isCapture(prev)) {
            const bool sameValue = pieceValue(last.captured()) == pieceValue(prev.captured());
            if (sameValue ? last.to == prev.to || isCapture(last)
                          : isCapture(last) && b.ply > 3 && last.to != prev.to &&
                                st.materialBalance == b.state[-4].materialBalance)
                return true;
        }
        // 8. A piece stepped out of an attack that grew.
        if (!(last.flags & (CAPTURE | EN_PASSANT | CASTLE)) && typeOf(last.piece) != PAWN && ours[last.to] == 0 &&
            ours[last.from] > attacksIn(b.state[-2], side)[last.from])
            return true;
    }
    return false;
}

}  // namespace varnek::extension_screen
