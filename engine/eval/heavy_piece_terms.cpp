// Rooks and queens: open files, connected and boxed-in rooks, the seventh rank, rooks behind
// passed pawns, and the pressure they bring to bear on the enemy king's rank.
//
// Each term is written once for a colour known at compile time, so the colour's piece codes,
// directions and flags are constants in the loops over its pieces.
#include <cassert>
#include <cstddef>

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
constexpr int ENDGAME_PHASE = 6;  // rooks behind passed pawns count below this phase

// One colour's heavy pieces seen from that colour's side.
template <int Colour>
struct Side {
    static constexpr int colour = Colour, enemy = Colour ^ 1;
    static constexpr int forward = Colour == WHITE ? 1 : -1;
    static constexpr uint8_t pawn = Colour == WHITE ? WP : BP;
    static constexpr uint8_t rook = Colour == WHITE ? WR : BR, queen = Colour == WHITE ? WQ : BQ;
    static constexpr uint8_t noOwnPawnFlag = Colour == WHITE ? 1 : 2, noEnemyPawnFlag = Colour == WHITE ? 2 : 1;
    static constexpr int relativeRank(int sq) { return varnek::relativeRank(sq, Colour); }
    static constexpr bool onSeventhRank(int sq) { return rankOf(sq) == (Colour == WHITE ? 6 : 1); }
    // The board's arrays read directly (one load less than through its pointer members).
    static const uint16_t* ownAttacks(const CVBoard& b) { return Colour == WHITE ? b.whiteAttacks : b.blackAttacks; }
    static const uint16_t* enemyAttacks(const CVBoard& b) { return Colour == WHITE ? b.blackAttacks : b.whiteAttacks; }
};

// The piece code and the slot bit of the piece on an on-board square, from the board's square
// array itself (the square as size_t, so that the slot's offset folds into the address).
inline int codeAt(const CVBoard& b, size_t sq) { return b.squares[sq]; }
inline uint16_t slotBitAt(const CVBoard& b, size_t sq) { return CVBoard::slotBit(b.squares[sq + 8]); }

// The list ascends by value and only the queens are worth more than a rook, so the queens stand
// in one block just below the king and the rooks in one block just below the queens: the terms
// walk each block from its king's end, backwards, without touching the pawns and minor pieces.
template <class S>
const PieceEntry* lastHeavyPiece(const CVBoard& b) {
    return b.kingEntry[S::colour]->prev;
}
// The entry before the queen block that ends at e (e itself when it is no queen).
template <class S>
const PieceEntry* skipQueens(const PieceEntry* e) {
    while (e && e->code == S::queen) e = e->prev;
    return e;
}

// The file of a heavy piece on s bears on the enemy king when it is next to the king's file
// (kingFile) and no own pawn in front of the piece and no enemy pawn above it stands on it.
template <class S>
[[gnu::always_inline]] inline bool fileOpensTowardKing(const Evaluator& ev, size_t s, int kingFile) {
    const size_t f = s >> 4;  // its file
    const int df = static_cast<int>(f) - kingFile;
    if (df < -1 || df > 1) return false;
    const uint8_t flags = ev.kingPawns.fileFlags[f];
    const PawnFileSummary& ps = ev.board->list->pawnSummary;
    const int r = S::relativeRank(s);
    if (!(flags & S::noOwnPawnFlag) && r <= S::relativeRank(ps.mostAdvanced[S::colour][f])) return false;
    if (!(flags & S::noEnemyPawnFlag) && r <= S::relativeRank(ps.rearmost[S::enemy][f])) return false;
    return true;
}

// Attack units of a heavy piece on s against the square T of its file on the enemy king's rank:
// `direct` when a piece from here on already controls T and the side wins the count there,
// otherwise counted along the file. Out of line: few pieces get past fileOpensTowardKing, and
// the walks over the pieces keep their registers for themselves.
template <class S>
[[gnu::noinline]] int kingFileAttack(const CVBoard& b, int s, uint16_t fromHere, int direct) {
    const int target = makeSquare(fileOf(s), rankOf(b.kingSquare[S::enemy]));
    const uint16_t* own = S::ownAttacks(b);
    const uint16_t* enemy = S::enemyAttacks(b);
    if (own[target] & fromHere) return popCount16(own[target]) > popCount16(enemy[target]) ? direct : 0;
    int units = 0;
    for (int sq = s + S::forward; onBoard(sq); sq += S::forward) {
        if (sq == target) return units + direct;
        const int code = codeAt(b, sq);
        if (code == EMPTY) continue;
        if (colourOf(code) != S::colour) break;
        if (code == S::queen || code == S::rook) ++units;
    }
    return units;
}

// A rook on s behind an own passed pawn, or behind an enemy one, on its file and guarding it
// (with the rooks of fromHere), scaled by the material left: in the endgame only, so kept out of
// the loop over the rooks.
template <class S>
[[gnu::noinline]] int behindPassedPawns(const Evaluator& ev, size_t s, uint16_t fromHere) {
    const int scale = materialScale[ev.material.pieceUnits[S::colour]];
    const PawnFileSummary& ps = ev.board->list->pawnSummary;
    const uint16_t* own = S::ownAttacks(*ev.board);
    const size_t f = s >> 4;  // its file
    const int r = S::relativeRank(s);
    const uint64_t ownPassed = S::colour == WHITE ? ev.pawns.passedW : ev.pawns.passedB;
    const uint64_t enemyPassed = S::colour == WHITE ? ev.pawns.passedB : ev.pawns.passedW;
    int sum = 0;
    const size_t ownFront = ps.mostAdvanced[S::colour][f];
    if ((ownPassed & squareBit[ownFront]) && r < S::relativeRank(ownFront) && (own[ownFront] & fromHere)) sum += 2 * scale;
    const size_t enemyFront = ps.mostAdvanced[S::enemy][f];
    if ((enemyPassed & squareBit[enemyFront]) && r > S::relativeRank(enemyFront) && (own[enemyFront] & fromHere))
        sum += 3 * scale;
    return sum;
}

// A rook on the seventh rank: more, by the material left, with the enemy king on its last two
// ranks. Rare, so worked out only when a rook stands there.
template <class S>
int seventhRankBonus(const Evaluator& ev) {
    if (S::relativeRank(ev.board->kingSquare[S::enemy]) < 6) return SEVENTH_RANK;
    return 3 * materialScale[ev.material.pieceUnits[S::colour]];
}

// The files (bit f for file f) of the passed pawns a rook can stand behind: in the endgame only.
// The pawn record marks the most advanced pawn of each file the board's pawn summary flags as
// passed, so these are the summary's flags.
unsigned filesToStandBehind(const Evaluator& ev) {
    if (ev.material.materialPhase >= ENDGAME_PHASE) return 0;
    const PawnFileSummary& ps = ev.board->list->pawnSummary;
    const unsigned files = ps.passedFiles[WHITE] | ps.passedFiles[BLACK];
    assert(files == occupiedFiles(ev.pawns.passedW | ev.pawns.passedB));
    return files;
}

// One colour's rooks, from that colour's view, walked from `e` (the last rook in list order, or
// whatever stands there when the colour has none); their king attack units are added to `units`
// (the evaluator's kingAttack: the few rooks that add any write it, and the walk keeps no count).
template <class S>
[[gnu::always_inline]] inline int rooksFrom(const Evaluator& ev, const PieceEntry* e, unsigned passedFiles,
                                            int kingFile, int32_t& units) {
    if (!e || e->code != S::rook) return 0;
    const CVBoard& b = *ev.board;
    // The file flags and the attack masks are read through the evaluator and the board (fewer
    // values to hold across the walk than pointers of their own).
    const uint8_t (&fileFlags)[8] = ev.kingPawns.fileFlags;
    int sum = 0;
    // Walked backwards, so fromHere (this rook and those after it in list order) grows by one
    // slot per rook, and the rook before it in list order is its prev.
    uint16_t fromHere = 0;
    for (;;) {
        const size_t s = e->square, f = s >> 4;  // its file
        fromHere |= slotBitAt(b, s);

        // 1. Square value.
        sum += rookValueAt[S::colour][s];

        // 2. Open and half-open files; a rook boxed in by its own pawns on a rook file.
        if (fileFlags[f] & S::noOwnPawnFlag) {
            sum += (fileFlags[f] & S::noEnemyPawnFlag) ? OPEN_FILE : HALF_OPEN_FILE;
        } else if (f == 0 || f == 7) {
            const size_t inside = f == 7 ? s - 16 : s + 16;
            if (codeAt(b, inside) == S::pawn) {
                if (codeAt(b, s + S::forward) == S::pawn)
                    sum -= ROOK_BOXED_IN;
                else if (S::relativeRank(s) < S::relativeRank(b.list->pawnSummary.mostAdvanced[S::colour][f]))
                    sum -= ROOK_BEHIND_PAWNS;
            }
        }

        // 3. Pressure on the enemy king's rank.
        if (fileOpensTowardKing<S>(ev, s, kingFile)) units += kingFileAttack<S>(b, s, fromHere, 1);

        // 4. The seventh rank.
        if (S::onSeventhRank(s)) sum += seventhRankBonus<S>(ev);

        // 5. Behind passed pawns: only on a file where a passed pawn stands.
        if ((passedFiles >> f) & 1) sum += behindPassedPawns<S>(ev, s, fromHere);

        // 6. Connection with the rook before it in list order: it stands on a square this rook
        //    or one after it attacks.
        const PieceEntry* previous = e->prev;
        if (!previous || previous->code != S::rook) return sum;
        if (S::ownAttacks(b)[previous->square] & fromHere) sum += CONNECTED_ROOKS;
        e = previous;
    }
}

// One colour's queens, walked from `last` (the last queen in list order, or whatever stands there
// when the colour has none): only their king attack units, added to `units`. Returns the entry
// before the queens, where the rooks end.
template <class S>
[[gnu::always_inline]] inline const PieceEntry* queensFrom(const Evaluator& ev, const PieceEntry* last, int kingFile,
                                                           int32_t& units) {
    const PieceEntry* e = last;
    for (; e && e->code == S::queen; e = e->prev) {
        if (!fileOpensTowardKing<S>(ev, e->square, kingFile)) continue;
        uint16_t fromHere = 0;  // this queen and those after it in list order, gathered only when asked
        for (const PieceEntry* q = e;; q = q->next) {
            fromHere |= slotBitAt(*ev.board, q->square);
            if (q == last) break;
        }
        units += kingFileAttack<S>(*ev.board, e->square, fromHere, 2);
    }
    return e;
}

template <class S>
int enemyKingFile(const Evaluator& ev) {
    return fileOf(ev.board->kingSquare[S::enemy]);
}

// One colour's rooks and queens in one walk down the list; the rooks' score from that colour's
// view, and the king attack units of both added to `attack`.
template <class S>
int heavyPiecesOf(const Evaluator& ev, unsigned passedFiles, int32_t& attack) {
    const int kingFile = enemyKingFile<S>(ev);
    const PieceEntry* rooks = queensFrom<S>(ev, lastHeavyPiece<S>(*ev.board), kingFile, attack);
    return rooksFrom<S>(ev, rooks, passedFiles, kingFile, attack);
}

}  // namespace

int16_t Evaluator::evalHeavyPieces() {
    const uint16_t* types = board->typeMask;
    const unsigned passedFiles = filesToStandBehind(*this);
    const int white = (types[WR] | types[WQ]) ? heavyPiecesOf<Side<WHITE>>(*this, passedFiles, kingAttack[WHITE]) : 0;
    const int black = (types[BR] | types[BQ]) ? heavyPiecesOf<Side<BLACK>>(*this, passedFiles, kingAttack[BLACK]) : 0;
    return static_cast<int16_t>(white - black);
}

namespace {

template <class S>
int rooksOf(const Evaluator& ev, int32_t& attack) {
    return rooksFrom<S>(ev, skipQueens<S>(lastHeavyPiece<S>(*ev.board)), filesToStandBehind(ev), enemyKingFile<S>(ev),
                        attack);
}

template <class S>
void queensOf(const Evaluator& ev, int32_t& attack) {
    queensFrom<S>(ev, lastHeavyPiece<S>(*ev.board), enemyKingFile<S>(ev), attack);
}

}  // namespace

int16_t Evaluator::evalRooks() {
    const int white = board->typeMask[WR] ? rooksOf<Side<WHITE>>(*this, kingAttack[WHITE]) : 0;
    const int black = board->typeMask[BR] ? rooksOf<Side<BLACK>>(*this, kingAttack[BLACK]) : 0;
    return static_cast<int16_t>(white - black);
}

// Queens add only to the king attack; their own placement is left to the search.
int16_t Evaluator::evalQueens() {
    if (board->typeMask[WQ]) queensOf<Side<WHITE>>(*this, kingAttack[WHITE]);
    if (board->typeMask[BQ]) queensOf<Side<BLACK>>(*this, kingAttack[BLACK]);
    return 0;
}

}  // namespace varnek
