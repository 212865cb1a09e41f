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
// - state->occupied has the bit of every square whose code is not EMPTY: make writes it together
//   with the squares, so that the attack updates may read either.
// - state == plyStates + ply and list == moveLists + ply while the board is searched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/board/pawn_summary.h"
#include "engine/board/ray_masks.h"
#include "engine/board/slot_prefetch.h"
#include "engine/board/tables.h"
#include "engine/board/types.h"

namespace varnek {

inline constexpr int PLY_RECORDS = 61;  // at most 60 moves can be on the board at once
// Moves per ply list. Generators never write past it: a move that would not fit is dropped, which
// no position from a game comes near (the most moves a legal position has is well below it).
inline constexpr int MAX_MOVES = 256;
inline constexpr int MAX_CHECKS = 12;   // quiescence check list
inline constexpr uint8_t NO_SLOT = 32;  // slot byte of an empty square (the character blank)
inline constexpr uint8_t FREE_SQUARE = 120;

// State that make copies forward and unmake simply drops. Its size is a whole number of 16-byte
// chunks, so that make copies it in aligned 16-byte moves with no tail.
struct alignas(16) PlyState {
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
    uint16_t sliderSlots[2]; // [colour]: typeMask of its bishops | rooks | queens
    uint64_t occupied;       // bit file * 8 + rank of every occupied square (ray_lanes.h)
};
static_assert(sizeof(PlyState) % 16 == 0);

// Picker phases, stored in MoveList::phase; getNextMove is a switch over them.
enum MGPhase : uint32_t {
    PHASE_START = 0,
    PHASE_WINNING_CAPTURES = 1,
    PHASE_KILLER = 2,
    PHASE_OTHER_CAPTURES = 3,
    PHASE_BEST_QUIETS = 4,
    PHASE_REMAINING_QUIETS = 5,
    PHASE_DONE = 6,
};

// Per-ply move list, picker state and undo information. Make writes movePlayed, capturedSlot and
// promoPrev of the ply it leaves, and pawnSummary and inCheck of the ply it enters; the picker
// owns the rest between prepareMoves and the NO_MOVE that ends the ply's list.
// Picker invariants: nextIndex, runEnd and captureEnd never pass count, nor count MAX_MOVES;
// moves[0..captureEnd) are the captures, promotions and e.p. captures (in check: the whole
// evasion list, sorted by score), moves[captureEnd..count) the quiet moves with their history
// counters in sortKeys. While capturesUnscored is set, only moves[0] is sure to be scored and
// the others are in generation order: a sortKeys entry of 1 marks a capture not scored yet, whose
// score is then the upper bound of its exchange value (see pickFirstCapture).
struct MoveList {
    PawnFileSummary pawnSummary;
    uint8_t inCheck;
    Move movePlayed;
    uint8_t capturedSlot;
    struct PieceEntry* promoPrev;
    uint8_t capturesOnly;    // captures, promotions and e.p. only (no quiet moves, no killer)
    uint8_t capturesUnscored;  // set until every capture after the first has been scored and sorted
    uint32_t phase;          // MGPhase
    int16_t nextIndex;       // next entry to hand out
    int16_t runEnd;          // entries before it are handed out in order without a phase step
    int16_t count;           // entries generated
    int16_t captureEnd;      // end of the capture part (or of the evasion list)
    int16_t picksLeft;       // best-first history picks left among the quiet moves
    Move hashMove;           // skipped: the search has tried it already
    Move killer;             // offered after the winning captures; NO_MOVE when none
    int16_t evasionCount, goodEvasions, neutralEvasions;
    uint16_t kingEvasions;   // king moves out of check (quiet ones counted even when not listed)
    Move moves[MAX_MOVES];
    int16_t scores[MAX_MOVES];     // exchange value (or its bound) or evasion score; 0 for quiet moves
    uint32_t sortKeys[MAX_MOVES];  // history counter of each quiet move; 1 on an unscored capture
    uint16_t checkCount;
    Move checks[MAX_CHECKS];
};

struct PieceEntry {
    uint8_t code;    // EMPTY when the slot is free
    uint8_t square;  // FREE_SQUARE when the slot is free
    PieceEntry* prev;
    PieceEntry* next;
};

// Boards that only check and walk moves (not search) need few pawn summaries cached.
inline constexpr uint32_t WORK_BOARD_PAWN_SUMMARIES = 64;

class CVBoard {
public:
    // At the start position; the pawn summary cache holds this many entries (a power of two).
    explicit CVBoard(uint32_t pawnSummaryEntries = PAWN_SUMMARY_CACHE_ENTRIES);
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
    // The hash key of the position after m (a move of the side to move, or the null move),
    // without making it (key_after.h).
    uint64_t keyAfter(Move m) const;
    // The en-passant square a pawn's double step opens: the square it passed, when an enemy pawn
    // can capture there; 0 for any other move.
    int enPassantSquareOpenedBy(Move m) const {
        if (typeOf(m.piece) != PAWN) return 0;
        if (m.to == m.from + 2 && (blackAttacks[m.from + 1] & typeMask[BP])) return m.from + 1;
        if (m.to == m.from - 2 && (whiteAttacks[m.from - 1] & typeMask[WP])) return m.from - 1;
        return 0;
    }

    // The one primitive that changes attack masks (XOR, so it adds or removes).
    void togglePieceAttacks(int sq, bool ownOnly);

    // From-scratch recomputation of every incremental member; on a mismatch, says which in `why`.
    bool isConsistent(std::string* why = nullptr) const;

    int slotOf(const PieceEntry* e) const { return static_cast<int>(e - pieces); }
    static uint16_t slotBit(int slot) { return static_cast<uint16_t>(1u << (slot & 15)); }

    // The square where a walk from sq by step ends: the first one that is off the board or
    // occupied (sq itself is not looked at). It reads the square array, so it also serves the
    // mate finder, which writes trial moves into that array and not into the occupancy.
    int walkEnd(int sq, int step) const {
        int t = sq + step;
        while (onBoard(t) && pieceAt[t] == EMPTY) t += step;
        return t;
    }
    // The same for a line step, but an off-board end is always NO_BLOCKER: for the board's own
    // queries, which never see a trial move and only ask whether the end is on the board or
    // which square it is. The next square is looked at first (often the end in a crowded
    // position); a longer ray is read from the occupancy bitboard without a walk (ray_masks.h).
    int rayEnd(int sq, int step) const {
        const int t = sq + step;
        if (!onBoard(t)) return NO_BLOCKER;
        if (pieceAt[t] != EMPTY) return t;
        return firstOccupiedOnRay(state->occupied, t, step);
    }

    // ---- Attack queries (read-only; from the attack masks, typeMask and the step tables) ----
    bool pinnedByBlack(int sq, int kingSq) const;  // the piece on sq shields kingSq from a Black slider
    bool pinnedByWhite(int sq, int kingSq) const;
    bool blackSliderAlong(int sq, int step) const;  // first piece from sq by step: a Black slider aiming back
    bool whiteSliderAlong(int sq, int step) const;
    bool givesCheck(Move m) const;            // the moved piece would attack the other king from `to`
    bool givesDiscoveredCheck(Move m) const;  // leaving `from` would uncover a slider of the mover
    bool moveIsLegal(Move m) const;           // pseudo-legal move keeps the king safe; not in check only
    Score see(Move m) const;                  // static exchange value of the move on `to`
    Score seeOfSquare(int sq) const;          // what the piece on sq loses in the exchange (0 or less)
    bool isStalemate() const;
    bool fewMoves(int colour) const;          // at most a few mobile units: near zugzwang or stalemate

    // ---- Move picker ----
    // Starts the ply's list; in check the complete legal evasion list is built at once.
    void prepareMoves(bool capturesOnly);
    // The next move, or NO_MOVE when the list is exhausted; `score` gets the picker's score
    // (exchange value, evasion score, 30000 for the killer, 0 for a quiet move).
    Move getNextMove(Score& score);
    Move getNextMove();
    bool isLegal(Move m) const;               // pseudo-legality of a move from outside the generator
    void addHistory(Move m, int depth);       // depth in whole plies
    void ageHistory();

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
    // The slots of the transposition table and the evaluation cache that make loads for the
    // position it enters; set by the search while it works on this board, empty otherwise.
    SlotPrefetch prefetchOnMake[2];

    uint16_t* attacksBy(int colour) const { return *attacksOf[colour]; }

    // pieceAt[sq] and slotAt[sq] for make, unmake and the attack updates: indexing the array
    // itself spares reloading a pointer member after each byte store (which may alias it).
    uint8_t& codeOn(int sq) { return squares[sq]; }
    uint8_t& slotOn(int sq) { return squares[sq + 8]; }

private:
    // Picker stages and generators (the move lists of the current ply).
    void generateCaptures();
    void pickFirstCapture();
    void scoreRemainingCaptures();
    void generateQuiets();
    Move pickBestQuiet();
    void generateEvasions();
    // getNextMove beyond its common case: phase steps and filtered moves.
    Move getNextMoveStepping(Score& score);

    void buildDerivedState();
    void buildPieceLists();
    void buildAttacks();
    void buildMaterial();
    void buildKeys();
    void unlinkPiece(int slot, int colour);
    // Puts a captured piece back between the neighbours it kept (unmake, so inline).
    void linkBack(PieceEntry* e, int colour) {
        if (e->prev)
            e->prev->next = e;
        else
            firstPiece[colour] = e;
        e->next->prev = e;
    }
    void advancePly(Move m);
    void makeSpecialMove(Move m);
    void unmakeSpecialMove(Move m, int slot);
    void loadPawnSummary();
    void togglePromotedAttacks(int code, int to, uint16_t bit);
    void makePromotion(Move m, int slot);
    void makeEnPassant(Move m, int slot);
    void makeCastle(Move m, int slot);
    void removeCapturedPiece(int code, int slot, int victimColour);
    void pointAttacksAtState() {
        whiteAttacks = state->attacks;
        blackAttacks = state->attacks + 8;
    }
    // Flips sideToMove and opponent, two adjacent bytes, in one 16-bit XOR (byte by byte the
    // compiler loads, combines and stores them through a vector register).
    void flipSides() {
        static_assert(offsetof(CVBoard, opponent) == offsetof(CVBoard, sideToMove) + 1);
        uint16_t both;
        std::memcpy(&both, &sideToMove, sizeof both);
        both ^= 0x0101;
        std::memcpy(&sideToMove, &both, sizeof both);
    }
};

// Where the rook of a castling move (the king's from and to) stands before and after it.
struct CastleRookSquares {
    int from, to;
};
inline CastleRookSquares castleRookSquares(int kingFrom, int kingTo) {
    const bool kingSide = kingFrom < kingTo;
    return kingSide ? CastleRookSquares{kingTo + 16, kingFrom + 16} : CastleRookSquares{kingTo - 32, kingFrom - 16};
}

// Keys of a position computed from scratch (used by setup and by the consistency check).
struct PositionKeys {
    uint64_t hashKey, pawnKey, pawnKingKey;
    uint32_t materialKey;
};
PositionKeys computeKeys(const CVBoard& board);

}  // namespace varnek

#include "engine/board/check_queries.h"  // inline check tests of CVBoard
#include "engine/board/key_after.h"       // inline key prediction of CVBoard
