// Making a move: everything recomputable lives in the next PlyState and is updated there by XOR
// on a copy of the current record, so unmake only steps back and rewrites the board squares and
// piece lists from what make left in the MoveList of the ply it came from.
#include <cassert>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/board/attack_toggle.h"

namespace varnek {

namespace {

// The hash key is not updated here: make sets it from the key terms it works out first.
inline void xorPawnKeys(PlyState* s, uint64_t z) {
    s->pawnKey ^= z;
    s->pawnKingKey ^= z;
}

// The balance follows the material, which only captures and promotions change (the record's
// copy holds for every other move).
inline void updateMaterialBalance(PlyState* s) {
    s->materialBalance = static_cast<int16_t>(s->material[WHITE] - s->material[BLACK]);
}

// The material signature term of `code` when the count goes from `from` to `to`.
inline uint32_t materialKeyChange(int code, int from, int to) {
    return lowWord(zobrist[from * 16 + code]) ^ lowWord(zobrist[to * 16 + code]);
}

// The column of the key table for piece `code`: the key of the piece on square sq is at [sq * 8]
// (pieceKey, as an on-board square has bit 3 clear).
inline const uint64_t* pieceKeyColumn(int code) { return zobrist + (code & 8) * 8 + (code & 7); }

// The copy that starts every ply's record, as plain 16-byte moves: for a record of this size the
// compiler would call on rep movs, whose start-up cost is larger than the whole copy. The records
// are 16-byte aligned and a whole number of chunks long, so no chunk straddles two cache lines.
inline void copyPlyState(PlyState* to, const PlyState* from) {
#if defined(__SSE2__)
    constexpr size_t CHUNKS = sizeof(PlyState) / 16;
    auto* dst = reinterpret_cast<char*>(to);
    const auto* src = reinterpret_cast<const char*>(from);
#pragma GCC unroll 32
    for (size_t i = 0; i < CHUNKS; ++i)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i * 16),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * 16)));
#else
    std::memcpy(to, from, sizeof(PlyState));
#endif
}

}  // namespace

// The own attacks of a piece just promoted to on `to` (a knight, bishop, rook or queen): what
// toggleOwnAttacks does for these four, by tests of the type's bits that put the usual queen on
// one predictable path (a test for each type, or a switch, becomes an indirect jump over the
// types that mispredicts whenever the choice changes).
inline void CVBoard::togglePromotedAttacks(int code, int to, uint16_t bit) {
    using namespace attack_toggle;
    uint16_t* mask = state->attacks + (code & 8);
    const int type = typeOf(code);
    static_assert(KNIGHT % 2 == 0 && BISHOP % 2 == 1 && ROOK % 2 == 1 && QUEEN % 2 == 1, "the sliders' types are odd");
    if (!(type & 1)) {
        toggleTargets<-14, 18, 33, 31, 14, -18, -33, -31>(mask, to, bit);
        return;
    }
    if (type != ROOK) toggleRays<-15, 17, -17, 15>(mask, squares, to, bit);  // a bishop or queen
    if (type != BISHOP) {                                                     // a rook or queen
        toggleFileRays(mask, state->occupied, to, bit);
        toggleRankRays(mask, state->occupied, to, bit);
    }
}

void CVBoard::unlinkPiece(int slot, int colour) {
    PieceEntry* e = &pieces[slot];
    assert(e != kingEntry[colour]);
    if (e->prev)
        e->prev->next = e->next;
    else
        firstPiece[colour] = e->next;
    e->next->prev = e->prev;
}

// Takes the victim of a capture (still on its square) off every incremental structure but the
// keys and the attack masks.
void CVBoard::removeCapturedPiece(int code, int slot, int victimColour) {
    const uint16_t bit = slotBit(slot);
    typeMask[code] ^= bit;
    if (code & 1) state->sliderSlots[victimColour] ^= bit;  // bishop, rook or queen (never EMPTY here)
    state->material[victimColour] = static_cast<uint16_t>(state->material[victimColour] - pieceValue(code));
    updateMaterialBalance(state);
    state->pieceCount[victimColour] -= 1;
    int left = popCount16(typeMask[code]);
    state->materialKey ^= materialKeyChange(code, left + 1, left);
    unlinkPiece(slot, victimColour);
}

// Steps 1.-2. of every make: both stacks advance, and the new PlyState starts as a copy of the old
// one.
inline void CVBoard::advancePly(Move m) {
    ++nodeCount;
    ++ply;
    flipSides();
    assert(ply < PLY_RECORDS);
    copyPlyState(state + 1, state);
    list->movePlayed = m;
    ++list;
    ++state;
    pointAttacksAtState();
}

// The pawn summary of a position whose pawns changed: from the cache, or on a miss updated from the
// previous ply's summary with the pawn bits (squareBit's) that the move played there toggled: the
// mover's on its two squares (a promotion's on `from` alone), the victim's on its square.
void CVBoard::loadPawnSummary() {
    if (!pawnSummaryCache->probe(state->pawnKey, list->pawnSummary)) {
        const MoveList& last = list[-1];
        const Move m = last.movePlayed;
        const int mover = opponent;
        uint64_t sets[2] = {last.pawnSummary.pawnBits[WHITE], last.pawnSummary.pawnBits[BLACK]};
        if (m.flags & PROMOTION)
            sets[mover] ^= squareBit[m.from];  // nothing takes a pawn on the last rank
        else if (m.flags & EN_PASSANT) {
            sets[mover] ^= squareBit[m.from] | squareBit[m.to];
            sets[mover ^ 1] ^= squareBit[isBlackPiece(m.piece) ? m.to + 1 : m.to - 1];
        } else {
            if (typeOf(m.piece) == PAWN) sets[mover] ^= squareBit[m.from] | squareBit[m.to];
            if ((m.flags & CAPTURE) && typeOf(m.flags & 15) == PAWN) sets[mover ^ 1] ^= squareBit[m.to];
        }
        updatePawnSummary(last.pawnSummary, sets[WHITE], sets[BLACK], list->pawnSummary);
        pawnSummaryCache->store(state->pawnKey, list->pawnSummary);
    }
}

// The moves that neither castle, take en passant nor promote (nor pass): a piece goes from `from`
// to `to`, perhaps taking the piece there. The keys come right after the record's copy, each term
// worked out once for all of them, so that the new position's table slots start loading now and
// arrive while make runs. (Copying first keeps fewer values live across the copy, so fewer go to
// the stack; the copy takes a few cycles, nothing beside the time a table slot takes to load.)
void CVBoard::makeMove(Move m) {
    const int flags = m.flags;
    if ((flags & (EN_PASSANT | CASTLE | PROMOTION)) || m.word() == NULL_MOVE.word()) {
        makeSpecialMove(m);
        return;
    }
    const int from = m.from, to = m.to, p = m.piece;

    // 1. The new ply; its record starts as a copy of the old one.
    advancePly(m);
    PlyState* s = state;
    const PlyState* old = s - 1;

    // 2. Key terms. Every key takes the expiring and opened e.p. squares; both pawn keys the pawns
    //    moved or taken, the pawn-king key the king's step and the castling rights as well; the
    //    hash key every piece term and the castling rights. The side bit is no XOR term (a key's
    //    own bit 32 may be set): OR'ed into the terms, it flips the bit whatever they hold.
    const uint64_t* moverKeys = pieceKeyColumn(p);
    const uint64_t moverTerms = moverKeys[from * 8] ^ moverKeys[to * 8];
    uint64_t sharedTerms = 0;
    if (const int ep = old->epSquare) sharedTerms ^= epKey(ep);
    uint64_t pieceTerms = moverTerms;
    uint64_t pawnTerms = 0;
    int newEp = 0;
    if (typeOf(p) == PAWN) {
        pawnTerms = moverTerms;
        // The en-passant square exists only when an enemy pawn can capture there.
        newEp = enPassantSquareOpenedBy(m);
        if (newEp) sharedTerms ^= epKey(newEp);
    }
    if (flags & CAPTURE) {
        const uint64_t victimTerm = pieceKey(flags & 15, to);
        pieceTerms ^= victimTerm;
        if (typeOf(flags & 15) == PAWN) pawnTerms ^= victimTerm;
    }
    int rights = old->castleRights;
    uint64_t castleTerms = 0;
    if (rights) {
        const int kept = rights & castleMask[to] & castleMask[from];
        if (kept != rights) {
            castleTerms = castleKey(rights) ^ castleKey(kept);
            rights = kept;
        }
    }
    const uint64_t key = old->hashKey ^ ((sharedTerms ^ pieceTerms ^ castleTerms) | SIDE_KEY_BIT);
    prefetchOnMake[0].run(key);
    prefetchOnMake[1].run(key);

    const int mover = opponent, victim = sideToMove;
    s->hashKey = key;
    pawnTerms ^= sharedTerms;
    s->pawnKey ^= pawnTerms | SIDE_KEY_BIT;
    s->pawnKingKey ^= (pawnTerms ^ castleTerms ^ (typeOf(p) == KING ? moverTerms : 0)) | SIDE_KEY_BIT;
    s->epSquare = static_cast<uint8_t>(newEp);
    s->castleRights = static_cast<uint8_t>(rights);
    s->halfmoveClock = (typeOf(p) == PAWN || (flags & CAPTURE)) ? 0 : static_cast<uint16_t>(s->halfmoveClock + 1);

    // 3. The victim leaves (it still stands on `to`), then the mover goes, the rays of the sliders
    //    that reach `from` continued and those that reach an empty `to` cut back.
    const int slot = slotOn(from);
    if (flags & CAPTURE) {
        const int victimSlot = slotOn(to);
        (list - 1)->capturedSlot = static_cast<uint8_t>(victimSlot);
        toggleOwnAttacks(*this, to);
        removeCapturedPiece(flags & 15, victimSlot, victim);
    }
    const SliderSlots sliders = sliderSlots(*this);
    toggleRaysThrough(*this, from, sliders);
    codeOn(from) = EMPTY;
    codeOn(to) = static_cast<uint8_t>(p);
    slotOn(from) = NO_SLOT;
    slotOn(to) = static_cast<uint8_t>(slot);
    s->occupied = (s->occupied ^ squareBit[from]) | squareBit[to];
    pieces[slot].square = static_cast<uint8_t>(to);
    if (typeOf(p) == KING) kingSquare[mover] = static_cast<uint8_t>(to);
    moveOwnAttacks(*this, p, from, to, slotBit(slot), (flags & CAPTURE) != 0);
    if (!(flags & CAPTURE)) toggleRaysThrough(*this, to, sliders);

    // 4. Check status: the mover's masks (at offset 8 for Black) on the king of the side to move.
    list->inCheck = s->attacks[kingSquare[victim] + 8 * mover] != 0;

    // 5. Pawn summary: the previous ply's when no pawn moved or was taken; otherwise from the
    //    cache, computed only on a miss.
    if (typeOf(p) != PAWN && typeOf(flags & 15) != PAWN)
        list->pawnSummary = (list - 1)->pawnSummary;
    else
        loadPawnSummary();
}

// The null move, castling, e.p. captures and promotions: the key as keyAfter predicts it, then
// the same steps as for the other moves with each kind's own piece moves.
void CVBoard::makeSpecialMove(Move m) {
    const int from = m.from, to = m.to, flags = m.flags;

    // 0. The new position's key, worked out up front so that its table slots start loading now
    //    and arrive while make runs; the steps below update the other keys.
    const uint64_t key = keyAfter(m);
    prefetchOnMake[0].run(key);
    prefetchOnMake[1].run(key);

    // 1.-2. Advance both stacks; the new PlyState starts as a copy of the old one.
    advancePly(m);
    PlyState* s = state;
    const int victim = sideToMove;

    // 3.-4. The old en-passant square expires.
    if (s->epSquare) {
        xorPawnKeys(s, epKey(s->epSquare));
        s->epSquare = 0;
    }
    s->halfmoveClock += 1;

    if (m.word() != NULL_MOVE.word()) {
        const int slot = slotOn(from);

        // 7. Castling rights lost by touching a king or rook square.
        if (s->castleRights) {
            int kept = s->castleRights & castleMask[to] & castleMask[from];
            if (kept != s->castleRights) {
                s->pawnKingKey ^= castleKey(s->castleRights) ^ castleKey(kept);
                s->castleRights = static_cast<uint8_t>(kept);
            }
        }

        if (flags & EN_PASSANT) {
            makeEnPassant(m, slot);
        } else if (flags & CASTLE) {
            makeCastle(m, slot);
        } else {
            if (flags & CAPTURE) {
                const int victimSlot = slotOn(to);
                s->halfmoveClock = 0;
                (list - 1)->capturedSlot = static_cast<uint8_t>(victimSlot);
                toggleOwnAttacks(*this, to);
                if (typeOf(flags & 15) == PAWN) xorPawnKeys(s, pieceKey(flags & 15, to));
                removeCapturedPiece(flags & 15, victimSlot, victim);
            }
            makePromotion(m, slot);
        }
    }

    // 11. Side to move bit of the pawn keys, the hash key as predicted, and the check status.
    if (sideToMove == WHITE) {
        s->pawnKey &= ~SIDE_KEY_BIT;
        s->pawnKingKey &= ~SIDE_KEY_BIT;
        list->inCheck = blackAttacks[kingSquare[WHITE]] != 0;
    } else {
        s->pawnKey |= SIDE_KEY_BIT;
        s->pawnKingKey |= SIDE_KEY_BIT;
        list->inCheck = whiteAttacks[kingSquare[BLACK]] != 0;
    }
    s->hashKey = key;

    // 12. Pawn summary: the previous ply's when no pawn moved, was taken or promoted.
    if (flags & (PROMOTION | EN_PASSANT))
        loadPawnSummary();
    else
        list->pawnSummary = (list - 1)->pawnSummary;
}

// The promoted entry moves up its list to stay sorted by value: a new queen goes in front of an
// existing queen. promoPrev remembers the old neighbour so unmake can put it back.
void CVBoard::makePromotion(Move m, int slot) {
    const int from = m.from, to = m.to, p = m.piece;
    const int pawn = (p & 8) | PAWN;
    const int mover = colourOf(p);
    PlyState* s = state;
    s->halfmoveClock = 0;
    // The pawn's attacks go and the rays through `from` continue (togglePieceAttacks, inline).
    const uint16_t bit = slotBit(slot);
    if (mover == WHITE)
        attack_toggle::toggleTargets<17, -15>(s->attacks, from, bit);
    else
        attack_toggle::toggleTargets<-17, 15>(s->attacks + 8, from, bit);
    toggleRaysThrough(*this, from);
    codeOn(from) = EMPTY;
    codeOn(to) = static_cast<uint8_t>(p);
    slotOn(from) = NO_SLOT;
    slotOn(to) = static_cast<uint8_t>(slot);
    s->occupied = (s->occupied ^ squareBit[from]) | squareBit[to];

    PieceEntry* e = &pieces[slot];
    (list - 1)->promoPrev = e->prev;
    e->square = static_cast<uint8_t>(to);
    e->code = static_cast<uint8_t>(p);

    PieceEntry* oldNext = e->next;
    PieceEntry* target = oldNext;
    while (pieceValue(target->code) < pieceValue(p)) target = target->next;  // the king stops it
    if (target != oldNext) {
        oldNext->prev = e->prev;
        if (e->prev)
            e->prev->next = oldNext;
        else
            firstPiece[mover] = oldNext;
        e->prev = target->prev;
        e->next = target;
        target->prev->next = e;
        target->prev = e;
    }

    xorPawnKeys(s, pieceKey(pawn, from));
    typeMask[pawn] ^= slotBit(slot);
    typeMask[p] ^= slotBit(slot);
    if (p & 1) s->sliderSlots[mover] ^= slotBit(slot);  // a bishop, rook or queen
    s->material[mover] = static_cast<uint16_t>(s->material[mover] + pieceValue(p) - pieceValue(PAWN));
    updateMaterialBalance(s);
    int pawns = popCount16(typeMask[pawn]);
    int promoted = popCount16(typeMask[p]);
    s->materialKey ^= materialKeyChange(pawn, pawns + 1, pawns) ^ materialKeyChange(p, promoted - 1, promoted);
    // The new piece's attacks come, and unless it took a piece the rays through `to` are cut.
    togglePromotedAttacks(p, to, slotBit(slot));
    if (!(m.flags & CAPTURE)) toggleRaysThrough(*this, to);
}

void CVBoard::makeEnPassant(Move m, int slot) {
    const int from = m.from, to = m.to, p = m.piece;
    const int victimSquare = isBlackPiece(p) ? to + 1 : to - 1;
    const int victimCode = p ^ 8;
    const int victimSlot = slotOn(victimSquare);
    const int victimColour = colourOf(victimCode);
    PlyState* s = state;

    (list - 1)->capturedSlot = static_cast<uint8_t>(victimSlot);
    s->halfmoveClock = 0;
    togglePieceAttacks(victimSquare, false);
    typeMask[victimCode] ^= slotBit(victimSlot);
    s->material[victimColour] = static_cast<uint16_t>(s->material[victimColour] - pieceValue(PAWN));
    updateMaterialBalance(s);
    s->pieceCount[victimColour] -= 1;
    xorPawnKeys(s, pieceKey(victimCode, victimSquare));
    int left = popCount16(typeMask[victimCode]);
    s->materialKey ^= materialKeyChange(victimCode, left + 1, left);
    unlinkPiece(victimSlot, victimColour);
    codeOn(victimSquare) = EMPTY;
    slotOn(victimSquare) = NO_SLOT;
    s->occupied ^= squareBit[victimSquare];

    togglePieceAttacks(from, false);
    codeOn(from) = EMPTY;
    codeOn(to) = static_cast<uint8_t>(p);
    slotOn(from) = NO_SLOT;
    slotOn(to) = static_cast<uint8_t>(slot);
    s->occupied ^= squareBit[from] | squareBit[to];
    pieces[slot].square = static_cast<uint8_t>(to);
    xorPawnKeys(s, pieceKey(p, from) ^ pieceKey(p, to));
    togglePieceAttacks(to, false);
}

void CVBoard::makeCastle(Move m, int slot) {
    const int from = m.from, to = m.to, p = m.piece;
    const int rook = (p & 8) | ROOK;
    const auto [rookFrom, rookTo] = castleRookSquares(from, to);
    const int rookSlot = slotOn(rookFrom);
    PlyState* s = state;

    s->halfmoveClock = 0;
    togglePieceAttacks(rookFrom, false);
    togglePieceAttacks(from, false);
    codeOn(from) = codeOn(rookFrom) = EMPTY;
    slotOn(from) = slotOn(rookFrom) = NO_SLOT;
    codeOn(to) = static_cast<uint8_t>(p);
    slotOn(to) = static_cast<uint8_t>(slot);
    codeOn(rookTo) = static_cast<uint8_t>(rook);
    slotOn(rookTo) = static_cast<uint8_t>(rookSlot);
    s->occupied ^= squareBit[from] | squareBit[rookFrom] | squareBit[to] | squareBit[rookTo];
    pieces[slot].square = static_cast<uint8_t>(to);
    pieces[rookSlot].square = static_cast<uint8_t>(rookTo);
    kingSquare[colourOf(p)] = static_cast<uint8_t>(to);

    s->pawnKingKey ^= pieceKey(p, from) ^ pieceKey(p, to);
    togglePieceAttacks(to, false);
    togglePieceAttacks(rookTo, false);
}

}  // namespace varnek
