// The board's from-scratch twin: recomputes every incremental member and compares.
#include <cstdio>
#include <cstring>

#include "engine/board/cv_board.h"

namespace varnek {

namespace {

// Attack masks computed afresh, piece by piece, from the squares alone.
void scratchAttacks(const CVBoard& b, uint16_t out[2][128]) {
    // The size is spelled out because out is a pointer here, and sizeof out would give the size of
    // that pointer.
    std::memset(out, 0, sizeof(uint16_t) * 2 * 128);
    // Walks the piece lists for squares and slots but finds blockers in pieceAt, not in
    // state->occupied, which the incremental code uses for rooks and queens. The lists must
    // therefore have been checked before this is called.
    for (int colour = 0; colour < 2; ++colour)
        for (const PieceEntry* e = b.firstPiece[colour]; e; e = e->next) {
            const int sq = e->square;
            const uint16_t bit = CVBoard::slotBit(b.slotOf(e));
            auto mark = [&](int t) {
                if (onBoard(t)) out[colour][t] |= bit;
            };
            auto ray = [&](int s) {
                for (int t = sq + s; onBoard(t); t += s) {
                    // The blocker's square is marked before the walk stops, whatever its colour,
                    // so a piece also attacks the squares of its own side's pieces that it
                    // defends.
                    out[colour][t] |= bit;
                    if (b.pieceAt[t] != EMPTY) break;
                }
            };
            switch (typeOf(e->code)) {
                case KING: for (int s : kingSteps) mark(sq + s); break;
                case KNIGHT: for (int s : knightSteps) mark(sq + s); break;
                case BISHOP: for (int s : bishopSteps) ray(s); break;
                case ROOK: for (int s : rookSteps) ray(s); break;
                case QUEEN: for (int s : kingSteps) ray(s); break;
                case PAWN:
                    // A file is 16 apart and a rank 1. A white pawn on e2, square 65, attacks 82
                    // (f3) and 50 (d3); Black's steps are the same with the sign reversed.
                    mark(colour == WHITE ? sq + 17 : sq - 17);
                    mark(colour == WHITE ? sq - 15 : sq + 15);
                    break;
                default: break;
            }
        }
}

// Compares member by member, since the freshly computed summary is an uninitialised local and any
// padding in it would hold arbitrary bytes.
bool samePawnSummary(const PawnFileSummary& a, const PawnFileSummary& b) {
    return std::memcmp(a.pawnBits, b.pawnBits, sizeof a.pawnBits) == 0 &&
           std::memcmp(a.mostAdvanced, b.mostAdvanced, sizeof a.mostAdvanced) == 0 &&
           std::memcmp(a.rearmost, b.rearmost, sizeof a.rearmost) == 0 &&
           std::memcmp(a.pawnCount, b.pawnCount, sizeof a.pawnCount) == 0 &&
           std::memcmp(a.passedFiles, b.passedFiles, sizeof a.passedFiles) == 0 &&
           std::memcmp(a.seventhRankFiles, b.seventhRankFiles, sizeof a.seventhRankFiles) == 0;
}

}  // namespace

// Stops at the first mismatch and, if why is given, describes it there, for example "prev link (3)
// at ply 0"; a detail of -1 means there is none. On success why is left untouched. The order of
// the tests counts, as later ones rely on what earlier ones have established.
bool CVBoard::isConsistent(std::string* why) const {
    char text[160];
    auto fail = [&](const char* what, int detail = -1) {
        if (why) {
            std::snprintf(text, sizeof text, "%s (%d) at ply %d", what, detail, ply);
            *why = text;
        }
        return false;
    };

    // Comes first because nearly everything below is read through these two pointers.
    if (state != plyStates + ply || list != moveLists + ply) return fail("stack pointers");
    if (whiteAttacks != state->attacks || blackAttacks != state->attacks + 8) return fail("attack pointers");
    if (opponent != (sideToMove ^ 1)) return fail("opponent");

    // Piece lists: sorted, linked both ways, matching the squares.
    uint16_t scratchTypeMask[14] = {};
    int count[2] = {0, 0};
    int material[2] = {0, 0};
    for (int colour = 0; colour < 2; ++colour) {
        const PieceEntry* prev = nullptr;
        for (const PieceEntry* e = firstPiece[colour]; e; prev = e, e = e->next) {
            const int slot = slotOf(e);
            if (slot / 16 != colour || colourOf(e->code) != colour) return fail("slot of wrong colour", slot);
            // This also ends the walk if the links form a loop: the first entry met again would be
            // reached from a different predecessor than the one it records.
            if (e->prev != prev) return fail("prev link", slot);
            // Only the values have to ascend. The order by weight among equal pieces, which
            // buildPieceLists sets up, is not required here.
            if (prev && pieceValue(prev->code) > pieceValue(e->code)) return fail("list order", slot);
            if (!onBoard(e->square) || pieceAt[e->square] != e->code) return fail("entry square", slot);
            // Two entries claiming the same square fail here, since the square can name only one
            // slot.
            if (slotAt[e->square] != slot) return fail("slotAt", e->square);
            scratchTypeMask[e->code] |= slotBit(slot);
            ++count[colour];
            material[colour] += pieceValue(e->code);
            if (!e->next && e != kingEntry[colour]) return fail("king not last", colour);
        }
        if (!kingEntry[colour] || typeOf(kingEntry[colour]->code) != KING) return fail("king entry", colour);
        if (kingSquare[colour] != kingEntry[colour]->square) return fail("kingSquare", colour);
    }
    // The walk above showed that each entry has its square; equal totals now show that no piece on
    // the board lacks an entry. A piece left behind on a square after a move would show up as one
    // too many.
    int onBoardPieces[2] = {0, 0};
    for (int sq = 0; sq < 128; ++sq) {
        if (!onBoard(sq)) continue;
        if (pieceAt[sq] == EMPTY) {
            if (slotAt[sq] != NO_SLOT) return fail("slot on empty square", sq);
            continue;
        }
        if (pieceAt[sq] > BQ || pieceAt[sq] == OFF_BOARD) return fail("bad code", sq);
        ++onBoardPieces[colourOf(pieceAt[sq])];
    }
    if (onBoardPieces[0] != count[0] || onBoardPieces[1] != count[1]) return fail("list size");
    uint64_t occupied = 0;
    for (int sq = 0; sq < 128; ++sq)
        if (onBoard(sq) && pieceAt[sq] != EMPTY) occupied |= uint64_t{1} << (fileOf(sq) * 8 + rankOf(sq));
    if (occupied != state->occupied) return fail("occupied");
    if (std::memcmp(scratchTypeMask, typeMask, sizeof typeMask) != 0) return fail("typeMask");

    uint16_t attacks[2][128];
    scratchAttacks(*this, attacks);
    for (int sq = 0; sq < 128; ++sq) {
        // Off-board cells have to be skipped: cell sq + 8 of White's masks is Black's mask for sq,
        // so comparing whole arrays would fail on a correct board.
        if (!onBoard(sq)) continue;
        if (attacks[WHITE][sq] != whiteAttacks[sq]) return fail("white attacks", sq);
        if (attacks[BLACK][sq] != blackAttacks[sq]) return fail("black attacks", sq);
    }

    for (int colour = 0; colour < 2; ++colour) {
        if (state->pieceCount[colour] != count[colour]) return fail("pieceCount", colour);
        // The list's sum includes the king, so its value is subtracted here as in buildMaterial.
        if (state->material[colour] != static_cast<uint16_t>(material[colour] - pieceValue(WK)))
            return fail("material", colour);
    }
    if (state->materialBalance != static_cast<int16_t>(state->material[0] - state->material[1]))
        return fail("materialBalance");
    for (int colour = 0; colour < 2; ++colour) {
        const uint16_t* own = scratchTypeMask + colour * 8;
        if (state->sliderSlots[colour] != (own[BISHOP] | own[ROOK] | own[QUEEN])) return fail("sliderSlots", colour);
    }

    // Castling rights, en-passant square and side are inputs to computeKeys, so this proves that
    // the keys agree with them, not that they are themselves right for the position.
    PositionKeys keys = computeKeys(*this);
    if (keys.hashKey != state->hashKey) return fail("hashKey");
    if (keys.pawnKey != state->pawnKey) return fail("pawnKey");
    if (keys.pawnKingKey != state->pawnKingKey) return fail("pawnKingKey");
    if (keys.materialKey != state->materialKey) return fail("materialKey");

    PawnFileSummary summary;
    computePawnSummary(*this, summary);
    if (!samePawnSummary(summary, list->pawnSummary)) return fail("pawn summary");
    // Uses the masks verified above, by the same rule as resetSearchState, so a failure here
    // points at the stored flag rather than at the attacks.
    bool inCheck = attacksBy(opponent)[kingSquare[sideToMove]] != 0;
    if (list->inCheck != inCheck) return fail("inCheck");
    return true;
}

}  // namespace varnek
