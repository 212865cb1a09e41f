// The engine board: a 0x88 board with sorted piece lists, incremental attack masks, position
// keys, and per-ply stacks for everything the search needs.
//
// Layout invariants (checked from scratch by isConsistent()):
// - squares[sq] is the piece code of on-board square sq; its off-board twin squares[sq | 8]
//   holds the piece-list slot (0..31) of that piece, or 32 when sq is empty.
// - pieces[0..15] are White's slots, pieces[16..31] Black's. Each colour's linked list, from
//   firstPiece to kingEntry, is in ascending pieceValue: pawns first, the king last. A captured
//   piece is unlinked but keeps its slot, code, square and links so unmake can relink it.
// - Bit (slot % 16) of whiteAttacks[sq] (blackAttacks[sq]) is set iff the White (Black) piece in
//   that slot attacks sq: kings and knights their targets, pawns their two forward diagonals,
//   sliders every ray square up to and including the first occupied one.
// - typeMask[code] has bit (slot % 16) for every linked slot holding that code.
// - state == plyStates + ply and list == moveLists + ply while the board is searched.
#pragma once

#include <cstdint>
#include <string>

#include "engine/board/pawn_summary.h"
#include "engine/board/tables.h"
#include "engine/board/types.h"

namespace varnek {

inline constexpr int PLY_RECORDS = 61;  // at most 60 moves can be on the board at once
inline constexpr int MAX_MOVES = 128;   // moves per ply list
inline constexpr int MAX_CHECKS = 12;   // quiescence check list
inline constexpr uint8_t NO_SLOT = 32;  // slot byte of an empty square (the character blank)
inline constexpr uint8_t FREE_SQUARE = 120;

// State that make copies forward and unmake simply drops.
struct PlyState {
    uint16_t attacks[128];   // White's mask of sq at index sq, Black's at index sq + 8
    uint64_t hashKey;        // K0, all pieces, castling term, e.p. term, side bit
    uint64_t pawnKey;        // K0, pawns, e.p. term, side bit
    uint64_t pawnKingKey;    // pawns, kings, castling term, e.p. term, side bit
    uint32_t materialKey;    // signature of the number of pieces of each code
    uint8_t castleRights;    // 1 White king side, 2 White queen side, 4 Black king side, 8 Black queen side
    uint8_t epSquare;        // 0 = none; set only when an enemy pawn can really capture there
    uint16_t halfmoveClock;  // plies since the last capture, pawn move, promotion or castling
    int16_t materialBalance; // material[White] - material[Black]
    uint16_t material[2];    // pieceValue sum without the king
    uint8_t pieceCount[2];   // pieces on the board, king included
};

// Picker phases (see the picker for what each hands out).
enum MGPhase : uint32_t {
    PHASE_START = 0,
    PHASE_WINNING_CAPTURES = 1,
    PHASE_KILLER = 2,
    PHASE_OTHER_CAPTURES = 3,
    PHASE_QUIETS_PENDING = 4,
    PHASE_BEST_QUIETS = 5,
    PHASE_REMAINING_QUIETS = 6,
    PHASE_DONE = 7,
};

// Per-ply move list, picker state and undo information. Make writes movePlayed, capturedSlot and
// promoPrev of the ply it leaves, and pawnSummary and inCheck of the ply it enters.
struct MoveList {
    PawnFileSummary pawnSummary;
    uint8_t inCheck;
    Move movePlayed;
    uint8_t capturedSlot;
    struct PieceEntry* promoPrev;
    uint8_t capturesOnly;
    uint32_t phase;
    int16_t nextIndex, runEnd, count, captureEnd, picksLeft;
    Move hashMove;
    Move killer;
    int16_t evasionCount, goodEvasions, neutralEvasions;
    uint16_t kingEvasions;
    Move moves[MAX_MOVES];
    int16_t scores[MAX_MOVES];
    uint32_t sortKeys[MAX_MOVES];
    uint16_t checkCount;
    Move checks[MAX_CHECKS];
};

struct PieceEntry {
    uint8_t code;    // EMPTY when the slot is free
    uint8_t square;  // FREE_SQUARE when the slot is free
    PieceEntry* prev;
    PieceEntry* next;
};

class CVBoard {
public:
    CVBoard();
    ~CVBoard();
    CVBoard(const CVBoard&) = delete;
    CVBoard& operator=(const CVBoard&) = delete;

    // ---- Setup (only at ply 0) ----
    void setFen(const char* text);
    void setBoard(const uint8_t* boardSquares, int side, int castleRights, int epSquare);
    void resetSearchState();
    void clearTables();

    // ---- Make and unmake ----
    void makeMove(Move m);
    void unmakeMove();

    // The one primitive that changes attack masks (XOR, so it adds or removes).
    void togglePieceAttacks(int sq, bool ownOnly);

    // From-scratch recomputation of every incremental member; on a mismatch, says which in `why`.
    bool isConsistent(std::string* why = nullptr) const;

    int slotOf(const PieceEntry* e) const { return static_cast<int>(e - pieces); }
    static uint16_t slotBit(int slot) { return static_cast<uint16_t>(1u << (slot & 15)); }

    // ---- Data, read directly by search and evaluation ----
    uint8_t squares[128];
    uint8_t* pieceAt;            // squares, indexed by square: piece codes
    uint8_t* slotAt;             // squares + 8, indexed by square: slots
    uint8_t sideToMove;          // 0 White, 1 Black
    uint8_t opponent;            // sideToMove ^ 1
    int16_t ply;
    PlyState* plyStates;         // PLY_RECORDS records
    PlyState* state;
    PawnSummaryCache* pawnSummaryCache;
    MoveList* moveLists;         // PLY_RECORDS records
    MoveList* list;
    uint16_t* whiteAttacks;      // state->attacks
    uint16_t* blackAttacks;      // state->attacks + 8
    uint16_t** attacksOf[2];     // &whiteAttacks, &blackAttacks
    PieceEntry pieces[32];
    PieceEntry* firstPiece[2];
    PieceEntry* kingEntry[2];
    uint8_t kingSquare[2];
    uint16_t typeMask[14];
    uint32_t* history;           // 16384 counters: [to * 128 + (colour8 | from)]
    uint32_t nodeCount;
    uint8_t safeChecksOnly;

    uint16_t* attacksBy(int colour) const { return *attacksOf[colour]; }

private:
    void buildDerivedState();
    void buildPieceLists();
    void buildAttacks();
    void buildMaterial();
    void buildKeys();
    void unlinkPiece(int slot, int colour);
    void linkBack(PieceEntry* e, int colour);
    void makePromotion(Move m, int slot);
    void makeEnPassant(Move m, int slot);
    void makeCastle(Move m, int slot);
    void removeCapturedPiece(int code, int sq, int slot, int victimColour);
    void pointAttacksAtState();
};

// Keys of a position computed from scratch (used by setup and by the consistency check).
struct PositionKeys {
    uint64_t hashKey, pawnKey, pawnKingKey;
    uint32_t materialKey;
};
PositionKeys computeKeys(const CVBoard& board);

}  // namespace varnek
