// The static evaluation: material and endgame classes, pawn structure, kings and pawns, piece
// terms and king safety, the drawish-endgame recognizers, and four caches of results.
//
// Scores are hundredths of a pawn from White's point of view; term sums wrap at 16 bits. Every
// term is written for White and mirrored for Black.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/board/cache_table.h"
#include "engine/board/cv_board.h"

namespace varnek {

// Condensed piece counts (cached under the material key).
struct MaterialInfo {
    int16_t score;          // material balance, White's view
    uint8_t flags;          // DRAWN_MATERIAL, FEW_PIECES
    uint8_t endgameType;    // 0..20, the recognizer to run
    uint8_t materialPhase;  // 1 (bare endgame) .. 16 (all pieces)
    uint8_t pieceUnits[2];  // 9 Q + 5 R + 3 (B + N) per side, at most 31
};
inline constexpr uint8_t DRAWN_MATERIAL = 1;
inline constexpr uint8_t FEW_PIECES = 2;

// Pawn structure (cached under the pawn key). Bitboards use bit file * 8 + rank.
struct PawnInfo {
    uint64_t passedW, passedB;
    uint64_t weakW, weakB;
    uint64_t holes;          // both sides' holes: White's on ranks 2-4, Black's on ranks 5-7 (so they never meet)
    uint8_t fileFlags[8];    // bit 0: no White pawn on the file, bit 1: no Black pawn; bits 2-5: its
                             // exposed weak pawns (exposed_weak_pawns.h)
    uint8_t pawnColours[4];  // White on light, White on dark, Black on light, Black on dark
    uint8_t flags;           // see the PAWN_FLAG_ constants
    int8_t centrePawns;      // centre squares the pawns attack, White's minus Black's (centrePawnBalance)
    int16_t score;           // White's view

    uint64_t holesW() const { return holes & WHITE_HOLE_RANKS; }
    uint64_t holesB() const { return holes & BLACK_HOLE_RANKS; }
    static constexpr uint64_t WHITE_HOLE_RANKS = 0x0E0E0E0E0E0E0E0Eull;  // ranks 2-4 of every file
    static constexpr uint64_t BLACK_HOLE_RANKS = 0x7070707070707070ull;  // ranks 5-7 of every file
};
inline constexpr uint8_t PAWN_FLAG_WHITE_PASSED = 1 << 0;
inline constexpr uint8_t PAWN_FLAG_BLACK_PASSED = 1 << 1;
inline constexpr uint8_t PAWN_FLAG_WHITE_IMMOBILE = 1 << 2;  // no White pawn can move
inline constexpr uint8_t PAWN_FLAG_BLACK_IMMOBILE = 1 << 3;  // no Black pawn can move
inline constexpr uint8_t PAWN_FLAG_WHITE_PASSED_QUEENSIDE = 1 << 4;  // files a-c
inline constexpr uint8_t PAWN_FLAG_WHITE_PASSED_KINGSIDE = 1 << 5;   // files f-h
inline constexpr uint8_t PAWN_FLAG_BLACK_PASSED_QUEENSIDE = 1 << 6;
inline constexpr uint8_t PAWN_FLAG_BLACK_PASSED_KINGSIDE = 1 << 7;

// Everything that depends only on pawns, kings, castling rights and the side to move (cached
// under the pawn-king key).
// The middlegame part (kingMiddlegame and the shelters) is left out of records made for
// positions without king safety: then shelterW holds MIDDLEGAME_NOT_COMPUTED, the others 0.
struct KingPawnInfo {
    int16_t kingMiddlegame;  // used when materialPhase >= 6
    int16_t kingEndgame;     // used when materialPhase < 6
    int16_t shelterW;        // <= 0, or MIDDLEGAME_NOT_COMPUTED
    int16_t shelterB;        // >= 0
    uint8_t fileFlags[8];    // the pawn record's (PawnInfo::fileFlags), kept here beside the king terms that read them
    int16_t passedValueW;
    int16_t passedValueB;
    int16_t pawnEnding;      // score as a pure pawn ending, or PAWN_ENDING_DRAW or _NOT_COMPUTED
    int8_t shelterThirdW;    // shelterW / 3 and shelterB / 3 for a side that may no longer castle
    int8_t shelterThirdB;    // (else 0, and 0 without the middlegame part): the share king safety
                             // counts without pressure (|shelter| <= 185)
};
inline constexpr int16_t PAWN_ENDING_DRAW = 22222;
inline constexpr int16_t PAWN_ENDING_NOT_COMPUTED = INT16_MIN;  // the record was made for a position with pieces
inline constexpr int16_t MIDDLEGAME_NOT_COMPUTED = INT16_MIN;  // in shelterW: made for a position without king safety

// Cache payloads; with their 8-byte keys the entries are 12, 64, 32 and 16 bytes, the sizes the
// hash budget counts with.
struct EvalScore {
    int16_t score;
};
using EvalCache = CacheTable<EvalScore>;
using PawnCache = CacheTable<PawnInfo>;
using KingPawnCache = CacheTable<KingPawnInfo>;
using MaterialCache = CacheTable<MaterialInfo>;

// What one evaluation did, term by term, for the eval command (filled only when asked for).
struct EvalTrace {
    bool fromCache = false;      // the final-score cache answered
    bool drawnMaterial = false;  // no side can win with this material
    bool fewPiecesStalemate = false;
    bool drawnEndgame = false;   // the recognizer ended the evaluation with 0
    bool pawnEndingDrawn = false;
    bool pawnEnding = false;     // the pure pawn-ending formula was used
    int base = 0;                // pawn structure plus the king's square values
    int passedPawns = 0, weakPawns = 0, knights = 0, bishops = 0, rooks = 0, queens = 0;
    int king = 0, development = 0, centre = 0;
    int pawnEndingValue = 0;
    bool whiteCannotWin = false, blackCannotWin = false;
    int drawScore = 0;
    int beforeDrawFlags = 0, afterDrawFlags = 0;
    int bishopFactorPercent = 100;  // opposite-coloured bishops scaling, 100 when not applied
    int cachedScore = 0;            // before the fifty-move fade
};

class Evaluator {
public:
    explicit Evaluator(CVBoard* board);
    ~Evaluator();
    Evaluator(const Evaluator&) = delete;
    Evaluator& operator=(const Evaluator&) = delete;

    void attachBoard(CVBoard* b) { board = b; }

    // The score of the board's position from White's view, returned in a register only and
    // asked for without a window: a score written through a reference as well would cost every
    // call of the search a store and a saved register, an unused window two arguments' set-up.
    int16_t evaluate();
    // The same; alpha and beta are not used.
    int16_t evaluate(int, int) { return evaluate(); }
    int16_t evaluate(int, int, int16_t& out) { return out = evaluate(); }

    // ---- Caches ----
    // (Re)creates the four caches: evalCount entries for the final scores, otherCount for each
    // of the pawn, king-pawn and material caches. Returns false when an allocation failed.
    bool allocateCaches(uint32_t evalCount, uint32_t otherCount);
    void clearCaches();

    // ---- Records ----
    void evalMaterial(MaterialInfo& out) const;
    void evalPawnStructure(PawnInfo& out) const;
    void evalKingsAndPawns(KingPawnInfo& out) const { evalKingsAndPawns(out, true); }
    // Without the pawn-ending score (PAWN_ENDING_NOT_COMPUTED in its place) unless asked for:
    // only pure pawn endings use it, and it costs the most. Without the middlegame part
    // (MIDDLEGAME_NOT_COMPUTED) when not asked for: only king safety and the middlegame use it.
    void evalKingsAndPawns(KingPawnInfo& out, bool withPawnEnding, bool withMiddlegame = true) const;

    // ---- Terms, each from White's view, called by evaluate in this order ----
    int16_t evalPassedPawns();
    int16_t evalWeakPawns();
    int16_t evalKnights();
    int16_t evalBishops();
    int16_t evalRooks();
    int16_t evalQueens();
    // What evaluate calls in their place: both in one walk over each colour's queens and rooks,
    // the rooks' score, and the king attack units of both.
    int16_t evalHeavyPieces();
    int16_t evalKingSafety();
    int16_t evalKingMobility();
    int16_t evalDevelopment();
    int16_t evalCentre();

    // ---- Data ----
    CVBoard* board;
    MaterialInfo material{};
    PawnInfo pawns{};
    KingPawnInfo kingPawns{};
    uint8_t oppositeBishops = 0;
    int32_t kingAttack[2] = {0, 0};  // [0]: White against the Black king, [1]: Black against the White king
    uint8_t cachesEnabled = 1;
    // Never null: created without entries with the evaluator, then sized by allocateCaches.
    std::unique_ptr<PawnCache> pawnCache;
    std::unique_ptr<EvalCache> evalCache;
    std::unique_ptr<MaterialCache> materialCache;
    std::unique_ptr<KingPawnCache> kingPawnCache;
    EvalTrace* trace = nullptr;  // set by the eval command only

private:
    // The driver is compiled twice: Traced fills the eval command's trace, the search's
    // evaluations (trace == nullptr) run without a look at it.
    template <bool Traced>
    void loadRecords();
    bool kingPawnRecordOfOtherSide(bool withMiddlegame);
    template <bool Traced>
    bool needsMiddlegameKingTerms() const;
    template <bool Traced>
    int sumOfTerms();
    int16_t evaluateUncached();  // the rest of evaluate() after a miss of the final-score cache
    template <bool Traced>
    int16_t evaluateUncachedAs();
    int16_t storeFinal(int16_t score);
    int16_t fiftyMoveFade(int16_t score) const;
    int16_t oppositeBishopsScale(int16_t score);
};

// The evaluation from the side to move's view, as the search wants it: negated for Black (the
// window is not used).
inline int16_t evaluateForSideToMove(Evaluator& ev, int, int) {
    if (ev.board->sideToMove == WHITE) return ev.evaluate();
    return static_cast<int16_t>(-ev.evaluate());
}

}  // namespace varnek
