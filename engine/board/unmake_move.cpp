// Unmaking a move: stepping back one PlyState restores masks, keys, rights, clocks and
// material; only the squares and piece lists are rewritten here.
#include "engine/board/cv_board.h"

namespace varnek {

void CVBoard::unmakeMove() {
    // 1. Step back both stacks.
    --state;
    --list;
    --ply;
    flipSides();
    pointAttacksAtState();

    // 2. The null move touched nothing else.
    const MoveList* l = list;  // a local: the byte stores below could alias the member
    const Move m = l->movePlayed;
    if (m.word() == NULL_MOVE.word()) return;

    // 3. The mover goes back to its square; `to` gets the captured code (or EMPTY) back.
    const int from = m.from, to = m.to, flags = m.flags;
    const int slot = slotOn(to);
    codeOn(from) = m.piece;
    slotOn(from) = static_cast<uint8_t>(slot);
    pieces[slot].square = static_cast<uint8_t>(from);
    codeOn(to) = static_cast<uint8_t>(flags & 15);
    slotOn(to) = NO_SLOT;
    if (typeOf(m.piece) == KING) kingSquare[sideToMove] = static_cast<uint8_t>(from);
    // A move that takes, promotes, castles or takes e.p. has more to put back: in a call of its
    // own, so that the common case runs without saving registers.
    if (flags & SPECIAL_FLAGS) unmakeSpecialMove(m, slot);
}

// Step 4 of unmake: what a capture, promotion, castling or e.p. capture moved besides the mover,
// which is back on m.from (slot `slot`).
void CVBoard::unmakeSpecialMove(Move m, int slot) {
    const int from = m.from, to = m.to, flags = m.flags;
    const MoveList* l = list;
    if (flags & EN_PASSANT) {
        codeOn(to) = EMPTY;
        const int victimSlot = l->capturedSlot;
        PieceEntry* victim = &pieces[victimSlot];
        codeOn(victim->square) = victim->code;
        slotOn(victim->square) = static_cast<uint8_t>(victimSlot);
        typeMask[victim->code] ^= slotBit(victimSlot);
        linkBack(victim, opponent);
    } else if (flags & CASTLE) {
        const auto [rookFrom, rookTo] = castleRookSquares(from, to);
        const int rookSlot = slotOn(rookTo);
        codeOn(rookFrom) = codeOn(rookTo);
        slotOn(rookFrom) = static_cast<uint8_t>(rookSlot);
        pieces[rookSlot].square = static_cast<uint8_t>(rookFrom);
        codeOn(rookTo) = EMPTY;
        slotOn(rookTo) = NO_SLOT;
    } else {
        if (flags & CAPTURE) {
            const int victimSlot = l->capturedSlot;
            PieceEntry* victim = &pieces[victimSlot];
            slotOn(to) = static_cast<uint8_t>(victimSlot);
            typeMask[victim->code] ^= slotBit(victimSlot);
            linkBack(victim, opponent);
        }
        if (flags & PROMOTION) {
            const int pawn = (m.piece & 8) | PAWN;
            PieceEntry* e = &pieces[slot];
            codeOn(from) = static_cast<uint8_t>(pawn);
            typeMask[pawn] ^= slotBit(slot);
            typeMask[m.piece] ^= slotBit(slot);
            e->code = static_cast<uint8_t>(pawn);
            PieceEntry* before = l->promoPrev;
            if (e->prev != before) {
                // Unlink from the place the promotion sorted it to, then reinsert after `before`.
                e->prev->next = e->next;
                e->next->prev = e->prev;
                e->prev = before;
                e->next = before ? before->next : firstPiece[sideToMove];
                if (before)
                    before->next = e;
                else
                    firstPiece[sideToMove] = e;
                e->next->prev = e;
            }
        }
    }
}

}  // namespace varnek
