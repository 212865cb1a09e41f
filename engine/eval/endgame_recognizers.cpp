/*
 * Turns a material class and the placement of kings, pawns and minor pieces into a verdict on
 * which side can still win. recognizeEndgame is the one entry point: it switches on the endgame
 * type, and the helpers read a Position snapshot and set flags in the EndgameVerdict passed to
 * them. The material, pawn and king-pawn records of the evaluator must already be filled for the
 * current board, because they are read here and not computed. White and Black have separate,
 * mirrored helpers except for pawnsOnly, so a change to one of a pair normally needs its
 * counterpart in the other.
 */
#include "engine/eval/endgame_recognizers.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "engine/eval/bishop_colours.h"
#include "engine/eval/eval_tables.h"

namespace varnek {

namespace {

// Squares are file * 16 + rank with both counted from 0, so C8 is 2 * 16 + 7 = 39 and adding 1
// moves one rank towards Black's side.
constexpr int A1 = 0, A2 = 1, A7 = 6, A8 = 7, C1 = 32, C2 = 33, C7 = 38, C8 = 39;
constexpr int F1 = 80, F2 = 81, F7 = 86, F8 = 87, H1 = 112, H2 = 113, H7 = 118, H8 = 119;

// What the recognizers read, gathered once.
struct Position {
    // The three references borrow from the evaluator and its board, so a Position must not outlive
    // the call that builds it.
    const CVBoard& b;
    const Evaluator& ev;
    const PawnFileSummary& ps;
    // Indexed by piece code.
    int count[14];
    int wk, bk;
    int stm;

    Position(const Evaluator& e) : b(*e.board), ev(e), ps(e.board->list->pawnSummary) {
        for (int code = 0; code < 14; ++code) count[code] = popCount16(b.typeMask[code]);
        // The pawn counts are taken from the pawn summary and replace what the loop stored for
        // these two codes.
        count[WP] = ps.pawnCount[WHITE];
        count[BP] = ps.pawnCount[BLACK];
        wk = b.kingSquare[WHITE];
        bk = b.kingSquare[BLACK];
        stm = b.sideToMove;
    }

    // Square of the first piece of a code (the only one where the recognizers use it).
    int squareOf(int code) const {
        // The type masks number the pieces of one colour from 0 to 15, and Black's entries start
        // at 16 in the shared piece array, hence the offset. The mask must not be empty, so
        // callers rely on the endgame type to guarantee the piece.
        return b.pieces[lowBit16[b.typeMask[code]] + (isBlackPiece(code) ? 16 : 0)].square;
    }
    // The qualified name is needed because the member hides the free function of the same name.
    bool bishopsOnOneColour(int code) const { return varnek::bishopsOnOneColour(bishopColours(b, colourOf(code))); }
    uint64_t pawnsOf(int colour) const { return ps.pawnBits[colour]; }
    // 0 or 7 when the colour's pawns stand only on the a- or only on the h-file, else -1.
    int rookFileOnly(int colour) const {
        // No pawns at all also gives -1, as do pawns on both rook files, so a result of 0 or 7
        // guarantees at least one pawn there.
        const uint64_t p = pawnsOf(colour);
        if (!p || (p & ~(fileBits[0] | fileBits[7]))) return -1;
        if ((p & fileBits[0]) && (p & fileBits[7])) return -1;
        return (p & fileBits[0]) ? 0 : 7;
    }
    // False for a colour without pawns, so an empty set never counts as a rook-pawn ending.
    bool allOnFile(int colour, int file) const { return pawnsOf(colour) && !(pawnsOf(colour) & ~fileBits[file]); }
    bool attackedBy(int code, int sq) const {
        // The board test comes first because callers pass squares computed from a pawn's square,
        // and it keeps them from indexing the attack table outside the board. The attack entry is
        // a set of that colour's pieces; the type mask keeps those of the wanted code.
        return onBoard(sq) && (b.attacksBy(colourOf(code))[sq] & b.typeMask[code]);
    }
};

// A bishop of the wrong colour for the rook pawn's corner: the defending king that reaches the
// corner in time holds the draw.
void wrongBishopWhiteAttacking(const Position& p, EndgameVerdict& v) {
    if (p.count[BP] == 0) v.blackCannotWin = true;
    const int file = p.rookFileOnly(WHITE);
    if (file < 0) return;
    const int corner = file == 0 ? A8 : H8;
    // a8 is light and h8 is dark, so the bishop that cannot control the corner is the dark one for
    // the a-file and the light one for the h-file.
    const int bishop = squareColour[p.squareOf(WB)];
    if (bishop != (file == 0 ? DARK : LIGHT)) return;
    const int front = p.ps.mostAdvanced[WHITE][file];
    const int blocker = p.ps.rearmost[BLACK][file];
    // How many king steps from the corner Black may be and still hold. A passed pawn leaves no
    // slack. A blocker on the bishop's colour gives more the lower it stands: a black pawn on a3
    // (rank index 2) gives 5 - 2 = 3, one on a5 gives 1. A blocker on the other colour also adds
    // the white king's distance to it, since the bishop cannot attack that square.
    int reach;
    if (p.ev.pawns.passedW & squareBit[front])
        reach = 1;
    else if (squareColour[blocker] == bishop)
        reach = 5 - rankOf(blocker);
    else
        reach = dist(p.wk, blocker) - rankOf(blocker) + 5;
    // With the move, the defending king is one step closer in effect.
    if (p.stm == BLACK) ++reach;
    // A blocker on a7 would give 5 - 6 = -1; the floor keeps a king on or next to the corner
    // counted as holding.
    reach = std::max(reach, 1);
    if (dist(p.bk, corner) <= reach) v.whiteCannotWin = true;
}

// Mirror of the White case: a1 is dark and h1 light, so the wrong bishops swap colours, and 5 -
// rank becomes rank - 2 because rank r turns into 7 - r.
void wrongBishopBlackAttacking(const Position& p, EndgameVerdict& v) {
    if (p.count[WP] == 0) v.whiteCannotWin = true;
    const int file = p.rookFileOnly(BLACK);
    if (file < 0) return;
    const int corner = file == 0 ? A1 : H1;
    const int bishop = squareColour[p.squareOf(BB)];
    if (bishop != (file == 0 ? LIGHT : DARK)) return;
    const int front = p.ps.mostAdvanced[BLACK][file];
    const int blocker = p.ps.rearmost[WHITE][file];
    int reach;
    if (p.ev.pawns.passedB & squareBit[front])
        reach = 1;
    else if (squareColour[blocker] == bishop)
        reach = rankOf(blocker) - 2;
    else
        reach = dist(p.bk, blocker) + rankOf(blocker) - 2;
    if (p.stm == WHITE) ++reach;
    reach = std::max(reach, 1);
    if (dist(p.wk, corner) <= reach) v.blackCannotWin = true;
}

// King and pawns against king: a rook pawn with the defending king at its corner is a draw.
void pawnsOnly(const Position& p, EndgameVerdict& v, int colour) {
    // The colour argument is the side with the pawns; the bare king is the defender and can never
    // win, whatever the corner test says.
    const int defender = colour == WHITE ? p.bk : p.wk;
    const int cornerA = colour == WHITE ? A8 : A1, cornerH = colour == WHITE ? H8 : H1;
    const bool holds = (p.allOnFile(colour, 0) && dist(defender, cornerA) <= 1) ||
                       (p.allOnFile(colour, 7) && dist(defender, cornerH) <= 1);
    if (colour == WHITE) {
        v.blackCannotWin = true;
        if (holds) v.whiteCannotWin = true;
    } else {
        v.whiteCannotWin = true;
        if (holds) v.blackCannotWin = true;
    }
}

// Bishop and one or two pawns against bishop, White attacking.
void bishopPawnsVsBishopWhite(const Position& p, EndgameVerdict& v) {
    v.blackCannotWin = true;
    const int ownBishop = squareColour[p.squareOf(WB)];
    const int enemyBishop = squareColour[p.squareOf(BB)];
    // Runs once the black king is on or beside the rook pawn's corner. A bishop that does not
    // control the corner draws at once if all pawns are on that file. With one extra pawn
    // elsewhere, the draw also needs Black's bishop, on the opposite colour, to stop that pawn.
    auto cornerCase = [&](int rookFile, int ownColour, int enemyColour, int firstFile, int lastFile,
                          int promotionColour) {
        if (ownBishop != ownColour) return;
        if (p.allOnFile(WHITE, rookFile)) {
            v.whiteCannotWin = true;
            return;
        }
        const uint64_t rookPawns = p.pawnsOf(WHITE) & fileBits[rookFile];
        // Exactly one rook pawn and one other pawn; this also guarantees that the file scan below
        // finds the second pawn.
        if (!(std::popcount(rookPawns) == 1 && p.count[WP] == 2)) return;
        if (enemyBishop != enemyColour) return;
        int f = firstFile;
        while (f != lastFile && !(p.pawnsOf(WHITE) & fileBits[f])) f += firstFile < lastFile ? 1 : -1;
        const int promotion = makeSquare(f, 7);
        // Either the promotion square or the seventh-rank square before it is on the defending
        // bishop's colour. With an a-pawn and a light black bishop, a c-pawn is stopped on c8
        // (light), while a b-pawn is stopped on b7, as b8 is dark.
        if (squareColour[promotion] == promotionColour && p.attackedBy(BB, promotion)) {
            v.whiteCannotWin = true;
        } else if (rankOf(p.ps.mostAdvanced[WHITE][f]) < 6 && p.attackedBy(BB, makeSquare(f, 6))) {
            v.whiteCannotWin = true;
        }
    };
    if ((p.pawnsOf(WHITE) & fileBits[0]) && dist(p.bk, A8) <= 1) {
        cornerCase(0, DARK, LIGHT, 1, 7, LIGHT);
    } else if ((p.pawnsOf(WHITE) & fileBits[7]) && dist(p.bk, H8) <= 1) {
        cornerCase(7, LIGHT, DARK, 0, 6, DARK);
    } else if (p.count[WP] == 1 && ownBishop != enemyBishop) {
        // Takes the colour's first piece to be its pawn, so this depends on the board's piece
        // order.
        const int pawn = p.b.firstPiece[WHITE]->square;
        // With opposite bishops White's cannot contest the squares Black's bishop controls.
        // Attacking the pawn itself counts only if Black can capture now; otherwise one of the
        // next two squares must be covered. For a pawn on e5 these are e6 and e7, for one on e7
        // only e8.
        if ((p.attackedBy(BB, pawn) && p.stm == BLACK) || p.attackedBy(BB, pawn + 1) ||
            (rankOf(pawn) < 6 && p.attackedBy(BB, pawn + 2)))
            v.whiteCannotWin = true;
    }
}

// Mirror of the White version: pawns move towards rank index 0, so the squares ahead are pawn - 1
// and pawn - 2, and the corner and bishop colours are exchanged.
void bishopPawnsVsBishopBlack(const Position& p, EndgameVerdict& v) {
    v.whiteCannotWin = true;
    const int ownBishop = squareColour[p.squareOf(BB)];
    const int enemyBishop = squareColour[p.squareOf(WB)];
    auto cornerCase = [&](int rookFile, int ownColour, int enemyColour, int firstFile, int lastFile,
                          int promotionColour) {
        if (ownBishop != ownColour) return;
        if (p.allOnFile(BLACK, rookFile)) {
            v.blackCannotWin = true;
            return;
        }
        const uint64_t rookPawns = p.pawnsOf(BLACK) & fileBits[rookFile];
        if (!(std::popcount(rookPawns) == 1 && p.count[BP] == 2)) return;
        if (enemyBishop != enemyColour) return;
        int f = firstFile;
        while (f != lastFile && !(p.pawnsOf(BLACK) & fileBits[f])) f += firstFile < lastFile ? 1 : -1;
        // For an a-pawn with a dark white bishop, a c-pawn is stopped on c1 (dark) and a b-pawn on
        // b2, since b1 is light.
        const int promotion = makeSquare(f, 0);
        if (squareColour[promotion] == promotionColour && p.attackedBy(WB, promotion)) {
            v.blackCannotWin = true;
        } else if (rankOf(p.ps.mostAdvanced[BLACK][f]) > 1 && p.attackedBy(WB, makeSquare(f, 1))) {
            v.blackCannotWin = true;
        }
    };
    if ((p.pawnsOf(BLACK) & fileBits[0]) && dist(p.wk, A1) <= 1) {
        cornerCase(0, LIGHT, DARK, 1, 7, DARK);
    } else if ((p.pawnsOf(BLACK) & fileBits[7]) && dist(p.wk, H1) <= 1) {
        cornerCase(7, DARK, LIGHT, 0, 6, LIGHT);
    } else if (p.count[BP] == 1 && ownBishop != enemyBishop) {
        const int pawn = p.b.firstPiece[BLACK]->square;
        if ((p.attackedBy(WB, pawn) && p.stm == WHITE) || p.attackedBy(WB, pawn - 1) ||
            (rankOf(pawn) > 1 && p.attackedBy(WB, pawn - 2)))
            v.blackCannotWin = true;
    }
}

// King, knight and rook pawn against king: with the attacking king stuck in the corner, the
// defending king holds when the knight cannot gain the tempo.
void knightRookPawnBlack(const Position& p, EndgameVerdict& v) {
    v.whiteCannotWin = true;
    // A knight changes square colour with every move, and the defending king shuttling between two
    // squares of a file does too, so the outcome is fixed by parity. The draw holds when the
    // defender is to move with king and knight on opposite colours, or the attacker is to move
    // with them on the same colour. Example: king c2 (light), dark knight, White to move; after
    // Kc1 both are on dark squares with Black to move, which is again a listed case.
    const int c = squareColour[p.squareOf(BN)];
    const bool whiteToMove = p.stm == WHITE;
    if (p.bk == A1 && p.b.pieceAt[A2] == BP) {
        if ((p.wk == C2 && ((c == DARK && whiteToMove) || (c == LIGHT && !whiteToMove))) ||
            (p.wk == C1 && ((c == LIGHT && whiteToMove) || (c == DARK && !whiteToMove))))
            v.blackCannotWin = true;
    } else if (p.bk == H1 && p.b.pieceAt[H2] == BP) {
        if ((p.wk == F2 && ((c == DARK && !whiteToMove) || (c == LIGHT && whiteToMove))) ||
            (p.wk == F1 && ((c == LIGHT && !whiteToMove) || (c == DARK && whiteToMove))))
            v.blackCannotWin = true;
    }
}

// The same parity rule with colours reversed: the black king shuttles between c7 and c8, or f7 and
// f8, and the conditions differ by file because those squares differ in colour.
void knightRookPawnWhite(const Position& p, EndgameVerdict& v) {
    v.blackCannotWin = true;
    const int c = squareColour[p.squareOf(WN)];
    const bool whiteToMove = p.stm == WHITE;
    if (p.wk == A8 && p.b.pieceAt[A7] == WP) {
        if ((p.bk == C7 && ((c == DARK && whiteToMove) || (c == LIGHT && !whiteToMove))) ||
            (p.bk == C8 && ((c == DARK && !whiteToMove) || (c == LIGHT && whiteToMove))))
            v.whiteCannotWin = true;
    } else if (p.wk == H8 && p.b.pieceAt[H7] == WP) {
        if ((p.bk == F7 && ((c == DARK && !whiteToMove) || (c == LIGHT && whiteToMove))) ||
            (p.bk == F8 && ((c == DARK && whiteToMove) || (c == LIGHT && !whiteToMove))))
            v.whiteCannotWin = true;
    }
}

}  // namespace

// The caller applies the flags after summing the terms: both flags give 0, while a single flag
// replaces only a score that favours the side that cannot win.
EndgameVerdict recognizeEndgame(const Evaluator& ev) {
    EndgameVerdict v;
    // Leaves before the Position is built, so types without a recognizer cost no board reading.
    if (!hasRecognizer(ev.material.endgameType)) return v;
    const Position p(ev);
    const KingPawnInfo& kp = ev.kingPawns;
    switch (ev.material.endgameType) {
        case 1:
        case 2: wrongBishopWhiteAttacking(p, v); break;
        case 3:
        case 4: wrongBishopBlackAttacking(p, v); break;
        case 5: pawnsOnly(p, v, WHITE); break;
        case 6: pawnsOnly(p, v, BLACK); break;
        case 8:
            // Bishops confined to one colour cannot win here. The draw score is taken from the
            // opponent's side: with three black pawns a positive score becomes -30.
            if (p.bishopsOnOneColour(WB)) {
                v.whiteCannotWin = true;
                v.drawScore = 10 * p.count[BP];
            }
            break;
        case 9:
            if (p.bishopsOnOneColour(BB)) {
                v.blackCannotWin = true;
                v.drawScore = 10 * p.count[WP];
            }
            break;
        case 10:
        // The evaluator stores 0 for this flag without computing any term.
        case 11: v.drawnAtOnce = true; break;
        case 12:
            // Each side is judged separately, and having no bishop counts the same as having them
            // on one colour. If both fail, the final score is 0.
            v.whiteCannotWin = p.count[WB] == 0 || p.bishopsOnOneColour(WB);
            v.blackCannotWin = p.count[BB] == 0 || p.bishopsOnOneColour(BB);
            break;
        case 15: bishopPawnsVsBishopWhite(p, v); break;
        case 16: bishopPawnsVsBishopBlack(p, v); break;
        case 17:
        case 18: {
            // Pawn structure, king squares and passed pawns from the records, wrapped to 16 bits
            // like the other term sums.
            const int16_t s = static_cast<int16_t>(ev.pawns.score + kp.kingEndgame + kp.passedValueW + kp.passedValueB);
            if (ev.material.endgameType == 17 && p.bishopsOnOneColour(WB)) {
                v.whiteCannotWin = true;
                // Weighs Black's pieces and pawns against White's one-coloured bishops, valued at
                // only 150 each. A black knight and two pawns against two such bishops give 323 +
                // 200 - 300 = 223 before the last summand, and the evaluator negates the total for
                // White's view.
                v.drawScore = 340 * p.count[BB] + 323 * p.count[BN] + 100 * p.count[BP] - 150 * p.count[WB] + std::abs(s);
            }
            if (ev.material.endgameType == 18 && p.bishopsOnOneColour(BB)) {
                v.blackCannotWin = true;
                v.drawScore = 340 * p.count[WB] + 323 * p.count[WN] + 100 * p.count[WP] - 150 * p.count[BB] + s;
            }
            break;
        }
        case 19: knightRookPawnBlack(p, v); break;
        case 20: knightRookPawnWhite(p, v); break;
        default: break;
    }
    return v;
}

}  // namespace varnek
