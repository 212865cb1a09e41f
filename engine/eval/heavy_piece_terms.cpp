// Rooks and queens: open files, connected and boxed-in rooks, the seventh rank, rooks behind
// passed pawns, and the pressure they bring to bear on the enemy king's rank.
#include "engine/eval/evaluator.h"
#include "engine/eval/piece_tables.h"

namespace varnek {

using namespace piece_terms;

namespace {

constexpr int CONNECTED_ROOKS = 10;
constexpr int OPEN_FILE = 20;
constexpr int HALF_OPEN_FILE = 8;
constexpr int ROOK_BOXED_IN = 50;
constexpr int ROOK_BEHIND_PAWNS = 25;
constexpr int SEVENTH_RANK = 10;

// Everything a term needs to look at one colour's heavy pieces from that colour's side.
struct Side {
    int colour;
    int forward;          // +1 for White, -1 for Black
    uint8_t pawn, enemyPawn, rook, queen;
    int noOwnPawnFlag, noEnemyPawnFlag;
    int enemyKing;
    int relativeRank(int sq) const { return varnek::relativeRank(sq, colour); }
};

Side sideOf(const CVBoard& b, int colour) {
    Side s;
    s.colour = colour;
    s.forward = colour == WHITE ? 1 : -1;
    s.pawn = colour == WHITE ? WP : BP;
    s.enemyPawn = s.pawn ^ 8;
    s.rook = colour == WHITE ? WR : BR;
    s.queen = colour == WHITE ? WQ : BQ;
    s.noOwnPawnFlag = colour == WHITE ? 1 : 2;
    s.noEnemyPawnFlag = colour == WHITE ? 2 : 1;
    s.enemyKing = b.kingSquare[colour ^ 1];
    return s;
}

// The last of a colour's rooks or queens in list order, or nullptr. The list ascends by value
// and no other piece is worth what a rook or a queen is, so the queens stand in one block just
// below the king and the rooks in one block just below the queens: the terms walk each block
// from its king's end, backwards, without touching the pawns and minor pieces.
const PieceEntry* lastHeavyPiece(const CVBoard& b, int colour, uint8_t code) {
    const PieceEntry* e = b.kingEntry[colour]->prev;
    while (e && pieceValue(e->code) > pieceValue(code)) e = e->prev;
    return e && e->code == code ? e : nullptr;
}

// The file of a heavy piece bears on the enemy king when it is next to the king's file and no
// own pawn in front of the piece and no enemy pawn above it stands on it.
bool fileOpensTowardKing(const CVBoard& b, const KingPawnInfo& kp, const Side& side, int s) {
    const int f = fileOf(s);
    const int df = f - fileOf(side.enemyKing);
    if (df < -1 || df > 1) return false;
    const PawnFileSummary& ps = b.list->pawnSummary;
    const int r = side.relativeRank(s);
    if (!(kp.fileFlags[f] & side.noOwnPawnFlag) && r <= side.relativeRank(ps.mostAdvanced[side.colour][f]))
        return false;
    if (!(kp.fileFlags[f] & side.noEnemyPawnFlag) && r <= side.relativeRank(ps.rearmost[side.colour ^ 1][f]))
        return false;
    return true;
}

// Attack units of a heavy piece on s against the square T of its file on the enemy king's rank:
// `direct` when a piece from here on already controls T and the side wins the count there,
// otherwise counted along the file.
int kingFileAttack(const CVBoard& b, const Side& side, int s, uint16_t fromHere, int direct) {
    const int target = makeSquare(fileOf(s), rankOf(side.enemyKing));
    const uint16_t* own = b.attacksBy(side.colour);
    const uint16_t* enemy = b.attacksBy(side.colour ^ 1);
    if (own[target] & fromHere) return popCount16[own[target]] > popCount16[enemy[target]] ? direct : 0;
    int units = 0;
    for (int t = s + side.forward; onBoard(t); t += side.forward) {
        if (t == target) return units + direct;
        const int code = b.pieceAt[t];
        if (code == EMPTY) continue;
        if (colourOf(code) != side.colour) break;
        if (code == side.queen || code == side.rook) ++units;
    }
    return units;
}

// One colour's rooks, from that colour's view.
int rooksOf(Evaluator& ev, const Side& side) {
    const CVBoard& b = *ev.board;
    const PawnFileSummary& ps = b.list->pawnSummary;
    const uint64_t ownPassed = side.colour == WHITE ? ev.pawns.passedW : ev.pawns.passedB;
    const uint64_t enemyPassed = side.colour == WHITE ? ev.pawns.passedB : ev.pawns.passedW;
    const int scale = materialScale[ev.material.pieceUnits[side.colour]];
    const uint16_t* own = b.attacksBy(side.colour);
    int sum = 0;
    // Walked backwards, so fromHere (this rook and those after it in list order) grows by one
    // slot per rook, and the rook before it in list order is its prev.
    uint16_t fromHere = 0;
    for (const PieceEntry* e = lastHeavyPiece(b, side.colour, side.rook); e && e->code == side.rook; e = e->prev) {
        const int s = e->square, f = fileOf(s), r = side.relativeRank(s);
        fromHere |= CVBoard::slotBit(b.slotOf(e));

        // 1.-2. Square value and connection with the rook before it.
        sum += squareValue(rookSquareValue, relativeSquare(s, side.colour));
        const PieceEntry* previous = e->prev;
        if (previous && previous->code == side.rook && (own[previous->square] & fromHere)) sum += CONNECTED_ROOKS;

        // 3. Open and half-open files; a rook boxed in by its own pawns on a rook file.
        if (ev.kingPawns.fileFlags[f] & side.noOwnPawnFlag) {
            sum += (ev.kingPawns.fileFlags[f] & side.noEnemyPawnFlag) ? OPEN_FILE : HALF_OPEN_FILE;
        } else {
            const int inside = f == 7 ? s - 16 : f == 0 ? s + 16 : -1;
            if (inside >= 0 && b.pieceAt[inside] == side.pawn) {
                if (b.pieceAt[s + side.forward] == side.pawn)
                    sum -= ROOK_BOXED_IN;
                else if (r < side.relativeRank(ps.mostAdvanced[side.colour][f]))
                    sum -= ROOK_BEHIND_PAWNS;
            }
        }

        // 4. Pressure on the enemy king's rank.
        if (fileOpensTowardKing(b, ev.kingPawns, side, s))
            ev.kingAttack[side.colour] += kingFileAttack(b, side, s, fromHere, 1);

        // 5. The seventh rank.
        if (r == 6) sum += side.relativeRank(side.enemyKing) >= 6 ? 3 * scale : SEVENTH_RANK;

        // 6. Behind passed pawns in the endgame.
        if (ev.material.materialPhase < 6) {
            const int ownFront = ps.mostAdvanced[side.colour][f];
            if ((ownPassed & squareBit[ownFront]) && r < side.relativeRank(ownFront) && (own[ownFront] & fromHere))
                sum += 2 * scale;
            const int enemyFront = ps.mostAdvanced[side.colour ^ 1][f];
            if ((enemyPassed & squareBit[enemyFront]) && r > side.relativeRank(enemyFront) &&
                (own[enemyFront] & fromHere))
                sum += 3 * scale;
        }
    }
    return sum;
}

void queensOf(Evaluator& ev, const Side& side) {
    const CVBoard& b = *ev.board;
    uint16_t fromHere = 0;  // this queen and those after it in list order
    for (const PieceEntry* e = lastHeavyPiece(b, side.colour, side.queen); e && e->code == side.queen; e = e->prev) {
        fromHere |= CVBoard::slotBit(b.slotOf(e));
        if (!fileOpensTowardKing(b, ev.kingPawns, side, e->square)) continue;
        ev.kingAttack[side.colour] += kingFileAttack(b, side, e->square, fromHere, 2);
    }
}

}  // namespace

int16_t Evaluator::evalRooks() {
    int white = rooksOf(*this, sideOf(*board, WHITE));
    int black = rooksOf(*this, sideOf(*board, BLACK));
    return static_cast<int16_t>(white - black);
}

// Queens add only to the king attack; their own placement is left to the search.
int16_t Evaluator::evalQueens() {
    queensOf(*this, sideOf(*board, WHITE));
    queensOf(*this, sideOf(*board, BLACK));
    return 0;
}

}  // namespace varnek
