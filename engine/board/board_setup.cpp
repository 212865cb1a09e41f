// Construction of the engine board and setup from a position.
#include <cassert>
#include <cstring>
#include <utility>

#include "engine/board/cv_board.h"
#include "engine/board/fen_text.h"
#include "engine/board/ray_lanes.h"

namespace varnek {

namespace {

// A count of entries, not bytes. The constructor allocates by it and clearTables multiplies it by
// the entry size, because history is a bare pointer whose sizeof says nothing about the array.
constexpr int HISTORY_SIZE = 16384;

void freeEntry(PieceEntry& e) {
    e.code = EMPTY;
    e.square = FREE_SQUARE;
    e.prev = e.next = nullptr;
}

}  // namespace

CVBoard::CVBoard(uint32_t pawnSummaryEntries) {
    buildGlobalTables();
    plyStates = new PlyState[PLY_RECORDS]();
    moveLists = new MoveList[PLY_RECORDS]();
    for (int i = 0; i < PLY_RECORDS; ++i) {
        MoveList& l = moveLists[i];
        l.movePlayed = l.hashMove = l.killer = EMPTY_MOVE;
        for (Move& m : l.moves) m = EMPTY_MOVE;
        for (Move& m : l.checks) m = EMPTY_MOVE;
    }
    pawnSummaryCache = new PawnSummaryCache();
    pawnSummaryCache->create(pawnSummaryEntries);
    history = new uint32_t[HISTORY_SIZE]();
    nodeCount = 0;
    safeChecksOnly = 0;
    for (PieceEntry& e : pieces) freeEntry(e);
    // Both views share one array: slotAt[sq] is squares[sq + 8], a cell of the off-board half. For
    // e4, square 67, the slot lies in cell 75. Once the slots are written, off-board cells hold
    // slot numbers, so onBoard has to be tested before a cell is read as a piece code.
    pieceAt = squares;
    slotAt = squares + 8;
    state = plyStates;
    list = moveLists;
    // These hold the addresses of the two mask pointers, not the masks, so they stay right when
    // the pointers are set to another ply's record.
    attacksOf[WHITE] = &whiteAttacks;
    attacksOf[BLACK] = &blackAttacks;
    pointAttacksAtState();
    sideToMove = WHITE;
    opponent = BLACK;
    ply = 0;
    // Comes last because it writes through state, list and the pawn cache set up above. The side
    // is already White here in case the text yields none.
    setFen(START_FEN);
}

CVBoard::~CVBoard() {
    delete[] history;
    delete pawnSummaryCache;
    delete[] moveLists;
    delete[] plyStates;
}

// A negative side from the reader keeps the side already to move. The side is settled before the
// en-passant square, whose test depends on it. The copy also overwrites the slots in the off-board
// cells; buildPieceLists writes them anew.
void CVBoard::setFen(const char* text) {
    FenFields fields;
    readFen(text, fields);
    std::memcpy(squares, fields.squares, sizeof squares);
    if (fields.side >= 0) sideToMove = static_cast<uint8_t>(fields.side);
    opponent = sideToMove ^ 1;
    state->castleRights = fields.castleRights;
    state->epSquare = soundEpSquare(fields.epSquare, squares, sideToMove);
    state->halfmoveClock = 0;
    buildDerivedState();
}

void CVBoard::setBoard(const uint8_t* boardSquares, int side, int castleRights, int epSquare) {
    for (int sq = 0; sq < 128; ++sq) squares[sq] = onBoard(sq) ? boardSquares[sq] : OFF_BOARD;
    sideToMove = static_cast<uint8_t>(side);
    opponent = sideToMove ^ 1;
    state->castleRights = static_cast<uint8_t>(castleRights);
    // A square make and unmake could not use would corrupt the board; it is dropped.
    state->epSquare = soundEpSquare(epSquare, squares, sideToMove);
    state->halfmoveClock = 0;
    buildDerivedState();
}

// The order matters. The attack masks need the slots from the piece lists and, for rooks and
// queens, the occupancy; the pawn summary is cached under the pawn key, so the keys come before
// it; and resetSearchState reads the finished masks to tell whether the side to move is in check.
void CVBoard::buildDerivedState() {
    buildPieceLists();
    state->occupied = 0;
    for (int sq = 0; sq < 128; ++sq)
        if (onBoard(sq) && squares[sq] != EMPTY) state->occupied |= occupancyBit(sq);
    buildAttacks();
    buildMaterial();
    PositionKeys keys = computeKeys(*this);
    state->hashKey = keys.hashKey;
    state->pawnKey = keys.pawnKey;
    state->pawnKingKey = keys.pawnKingKey;
    state->materialKey = keys.materialKey;
    computePawnSummary(*this, list->pawnSummary);
    pawnSummaryCache->store(state->pawnKey, list->pawnSummary);
    resetSearchState();
}

// Slots by scan order, then a bubble sort per colour: ascending value, and among pieces of the
// same code the higher listOrderWeight first. Pieces of equal value but different code (knight
// and bishop) are never swapped, so this exact procedure fixes the list order.
void CVBoard::buildPieceLists() {
    for (PieceEntry& e : pieces) freeEntry(e);
    int used[2] = {0, 0};
    for (int sq = 0; sq < 128; ++sq) {
        if (!onBoard(sq) || squares[sq] == EMPTY) continue;
        int colour = colourOf(squares[sq]);
        assert(used[colour] < 16 && "more than 16 pieces of a colour");
        // Keeps the index inside the colour's own sixteen entries; a seventeenth white piece would
        // otherwise land in Black's first slot.
        if (used[colour] >= 16) continue;
        PieceEntry& e = pieces[colour * 16 + used[colour]++];
        e.code = squares[sq];
        e.square = static_cast<uint8_t>(sq);
    }
    for (int colour = 0; colour < 2; ++colour) {
        PieceEntry* base = pieces + colour * 16;
        int n = used[colour];
        for (int pass = 0; pass < n - 1; ++pass)
            for (int i = 0; i + 1 < n; ++i) {
                PieceEntry& a = base[i];
                PieceEntry& b = base[i + 1];
                // This is no consistent ordering that std::sort could take: in the list knight,
                // bishop, knight no neighbours are ever swapped, so the two knights are not
                // ordered by weight. A white king on a1 and pawn on a2 are scanned king first; the
                // pass swaps them, leaving the pawn in slot 0 and the king in slot 1.
                bool swap = pieceValue(a.code) > pieceValue(b.code) ||
                            (a.code == b.code && listWeight(colour, a.square) < listWeight(colour, b.square));
                // Only code and square change places; the links are still null and are set below
                // from the final positions.
                if (swap) {
                    std::swap(a.code, b.code);
                    std::swap(a.square, b.square);
                }
            }
        assert(n > 0 && typeOf(base[n - 1].code) == KING && "a colour without its king");
        for (int i = 0; i < n; ++i) {
            base[i].prev = i > 0 ? &base[i - 1] : nullptr;
            base[i].next = i + 1 < n ? &base[i + 1] : nullptr;
        }
        firstPiece[colour] = n > 0 ? base : nullptr;
        kingEntry[colour] = n > 0 ? &base[n - 1] : nullptr;
        kingSquare[colour] = n > 0 ? base[n - 1].square : 0;
    }
    std::memset(typeMask, 0, sizeof typeMask);
    for (int sq = 0; sq < 128; ++sq)
        if (onBoard(sq)) slotAt[sq] = NO_SLOT;
    for (int slot = 0; slot < 32; ++slot) {
        const PieceEntry& e = pieces[slot];
        if (e.code == EMPTY) continue;
        // Slots run from 0 to 31, but a mask has sixteen bits per colour: Black's slot 18 gives
        // bit 2, just as White's slot 2 does. The colour bit in the code keeps the two apart.
        typeMask[e.code] |= slotBit(slot);
        slotAt[e.square] = static_cast<uint8_t>(slot);
    }
    for (int colour = 0; colour < 2; ++colour) {
        const uint16_t* own = typeMask + colour * 8;
        state->sliderSlots[colour] = static_cast<uint16_t>(own[BISHOP] | own[ROOK] | own[QUEEN]);
    }
}

// Each piece is toggled once into zeroed masks, with the whole board already in place. Its rays
// therefore end at the right blockers, and ownOnly must be true: continuing other sliders' rays
// here would flip bits that are already correct.
void CVBoard::buildAttacks() {
    std::memset(state->attacks, 0, sizeof state->attacks);
    for (int colour = 0; colour < 2; ++colour)
        for (PieceEntry* e = firstPiece[colour]; e; e = e->next) togglePieceAttacks(e->square, true);
}

void CVBoard::buildMaterial() {
    for (int colour = 0; colour < 2; ++colour) {
        int count = 0;
        int sum = 0;
        for (PieceEntry* e = firstPiece[colour]; e; e = e->next) {
            ++count;
            sum += pieceValue(e->code);
        }
        state->pieceCount[colour] = static_cast<uint8_t>(count);
        // The king counts in pieceCount, but its value is taken out of the material sum.
        state->material[colour] = static_cast<uint16_t>(sum - pieceValue(WK));
    }
    state->materialBalance = static_cast<int16_t>(state->material[WHITE] - state->material[BLACK]);
}

// Sets the ply number without moving state or list, so these must already stand at the first
// records. The attack masks must be up to date for the check test.
void CVBoard::resetSearchState() {
    ply = 0;
    list->inCheck = attacksBy(opponent)[kingSquare[sideToMove]] != 0;
    for (int i = 0; i < PLY_RECORDS - 1; ++i) moveLists[i].killer = NO_MOVE;
}

void CVBoard::clearTables() {
    resetSearchState();
    pawnSummaryCache->clear();
    std::memset(history, 0, sizeof(uint32_t) * HISTORY_SIZE);
}

// The pawn key covers pawns, en-passant square and side; the pawn-king key adds kings and castling
// rights; the hash key covers all pieces, castling, en passant and side. Code that updates the
// keys move by move must arrive at the same values, as isConsistent compares them.
PositionKeys computeKeys(const CVBoard& board) {
    PositionKeys k{KEY_SEED, KEY_SEED, 0, MATERIAL_KEY_SEED};
    int count[16] = {};
    for (int sq = 0; sq < 128; ++sq) {
        if (!onBoard(sq)) continue;
        int code = board.pieceAt[sq];
        if (code == EMPTY) continue;
        ++count[code];
        uint64_t z = pieceKey(code, sq);
        k.hashKey ^= z;
        if (typeOf(code) == PAWN) {
            k.pawnKey ^= z;
            k.pawnKingKey ^= z;
        } else if (typeOf(code) == KING) {
            k.pawnKingKey ^= z;
        }
    }
    uint64_t castle = castleKey(board.state->castleRights);
    k.hashKey ^= castle;
    k.pawnKingKey ^= castle;
    // Square 0 means there is no en-passant square; a1 can never be one.
    if (int ep = board.state->epSquare) {
        k.hashKey ^= epKey(ep);
        k.pawnKey ^= epKey(ep);
        k.pawnKingKey ^= epKey(ep);
    }
    // The side bit is set or cleared outright, overriding whatever the XORs left there, so it
    // tells the side to move by itself.
    for (uint64_t* key : {&k.hashKey, &k.pawnKey, &k.pawnKingKey})
        *key = board.sideToMove == BLACK ? (*key | SIDE_KEY_BIT) : (*key & ~SIDE_KEY_BIT);
    // The number of pieces picks the row: two pieces of code c use entry 32 + c, and after one is
    // captured 16 + c. Codes with no piece contribute their row 0 entry, so a change of count
    // always swaps one entry for another.
    for (int code = 0; code < 14; ++code) {
        if (code == OFF_BOARD || code == EMPTY) continue;
        k.materialKey ^= lowWord(zobrist[count[code] * 16 + code]);
    }
    return k;
}

}  // namespace varnek
