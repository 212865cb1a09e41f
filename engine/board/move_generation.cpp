// The picker's two generators. Captures are found victim by victim through the attack masks, so
// only real captures are produced, already most valuable victim and cheapest attacker first;
// quiet moves are generated piece by piece from the king down, which puts king and heavy-piece
// moves first for the picks that follow.
#include <algorithm>
#include <bit>
#include <cstddef>

#include "engine/board/move_list_ops.h"

namespace varnek {

namespace {

// Quiet-move directions per piece code, in generation order; Black's lists mirror White's.
struct DirectionList {
    int count;
    int steps[8];
};
constexpr DirectionList genDirs[14] = {
    {8, {16, -16, -17, -1, 15, 17, 1, -15}},    // WK
    {4, {17, -15, 15, -17}},                    // WB
    {8, {-31, 33, -33, 31, -14, 18, -18, 14}},  // WN
    {4, {1, 16, -16, -1}},                      // WR
    {0, {}},                                    // WP
    {8, {17, -15, 1, 15, -17, -1, 16, -16}},    // WQ
    {0, {}},
    {0, {}},
    {8, {16, -16, -15, 1, 17, 15, -1, -17}},    // BK
    {4, {15, -17, 17, -15}},                    // BB
    {8, {-33, 31, -31, 33, -18, 14, -14, 18}},  // BN
    {4, {-1, 16, -16, 1}},                      // BR
    {0, {}},                                    // BP
    {8, {15, -17, -1, 17, -15, 1, 16, -16}},    // BQ
};

template <int Us>
void captures(CVBoard& b) {
    using S = Side<Us>;
    const uint16_t* own = S::ownAttacks(b);
    // 1. Captures, the most valuable victim first (the king is never one), each victim's
    //    attackers by ascending slot, which is roughly ascending value.
    //    What appendUnscored does, with the list's fields kept in locals: the byte stores of the
    //    moves could otherwise alias them. A pawn that attacks a square on the last rank stands on
    //    its seventh, so the promotion test needs the victim's rank only.
    MoveList* l = b.list;
    Move* moves = l->moves;
    int16_t* scores = l->scores;
    uint32_t* sortKeys = l->sortKeys;
    ptrdiff_t n = l->count;
    for (const PieceEntry* v = b.kingEntry[S::them]->prev; v; v = v->prev) {
        unsigned attackers = own[v->square];
        if (attackers == 0) continue;
        const uint8_t to = v->square;
        const uint8_t flags = static_cast<uint8_t>(CAPTURE | v->code);
        const Score bound = static_cast<Score>(pieceValue(v->code));
        const bool lastRank = rankOf(to) == S::lastRank;
        // Each move is written as one word: the victim's half fixed, the attacker's from its entry.
        const uint32_t toAndFlags = Move{0, 0, to, flags}.word();
        do {
            const PieceEntry& a = b.pieces[std::countr_zero(attackers) + S::ownSlots];
            attackers &= attackers - 1;
            if (lastRank && a.code == S::pawn) {
                l->count = static_cast<int16_t>(n);
                appendPromotions<Us, appendUnscored>(b, a.square, to, flags);
                n = l->count;
            } else if (n < MAX_MOVES) {
                moves[n] = std::bit_cast<Move>(Move{a.square, a.code, 0, 0}.word() | toAndFlags);
                scores[n] = bound;
                sortKeys[n] = 1;
                ++n;
            }
        } while (attackers);
    }
    l->count = static_cast<int16_t>(n);
    // 2. Promotions by a push, files a to h.
    for (unsigned files = b.list->pawnSummary.seventhRankFiles[Us]; files; files &= files - 1) {
        const int from = makeSquare(std::countr_zero(files), S::seventhRank);
        if (b.pieceAt[from] == S::pawn && b.pieceAt[from + S::push] == EMPTY)
            appendPromotions<Us, appendUnscored>(b, from, from + S::push, EMPTY);
    }
    // 3. En-passant captures.
    appendEnPassant<Us, appendUnscored>(b);
}

template <int Us>
void quiets(CVBoard& b) {
    using S = Side<Us>;
    MoveList* l = b.list;
    const uint8_t* pieceAt = b.pieceAt;
    const uint32_t* history = b.history;
    // Kept in locals: the byte stores of the moves could otherwise alias everything.
    Move* moves = l->moves;
    int16_t* scores = l->scores;
    uint32_t* sortKeys = l->sortKeys;
    const int begin = l->count;
    ptrdiff_t n = begin;
    auto add = [&](Move m) {
        if (n >= MAX_MOVES) return;
        moves[n] = m;
        sortKeys[n] = history[historyIndex(m.from, m.to, m.piece)];
        ++n;
    };
    // 1. Every piece from the king down; within equal pieces in reverse list order.
    for (const PieceEntry* e = b.kingEntry[Us]; e; e = e->prev) {
        const int from = e->square, code = e->code;
        // add() with the piece's counters at hand: the one of a move to `to` is counters[to * 128].
        // The move is written as one word, its from and piece fixed for the piece.
        const uint32_t* counters = history + historyIndex(from, 0, code);
        const uint32_t fromAndPiece = Move{uint8_t(from), uint8_t(code), 0, EMPTY}.word();
        auto addQuiet = [&](int to) {
            if (n >= MAX_MOVES) return;
            moves[n] = std::bit_cast<Move>(fromAndPiece | Move{0, 0, uint8_t(to), 0}.word());
            sortKeys[n] = counters[static_cast<unsigned>(to) * 128];  // to is a square: no sign to extend
            ++n;
        };
        const DirectionList& dirs = genDirs[code];
        switch (typeOf(code)) {
            case KING:
            case KNIGHT:
                for (int i = 0; i < dirs.count; ++i) {
                    const int to = from + dirs.steps[i];
                    if (onBoard(to) && pieceAt[to] == EMPTY) addQuiet(to);
                }
                break;
            case PAWN: {
                if (rankOf(from) == S::seventhRank) break;  // its pushes are promotions
                const int to = from + S::push;
                if (pieceAt[to] != EMPTY) break;
                addQuiet(to);
                if (rankOf(from) == S::startRank && pieceAt[to + S::push] == EMPTY) addQuiet(to + S::push);
                break;
            }
            default:  // bishop, rook, queen
                for (int i = 0; i < dirs.count; ++i) {
                    const int d = dirs.steps[i];
                    for (int to = from + d; onBoard(to) && pieceAt[to] == EMPTY; to += d) addQuiet(to);
                }
                break;
        }
    }
    // 2. Castling. The quiet phase is never reached in check, so only the squares the king
    //    passes over and lands on are tested.
    if (const int rights = b.state->castleRights) {
        const uint16_t* enemy = S::enemyAttacks(b);
        const int k = b.kingSquare[Us];
        if ((rights & (Us == WHITE ? WHITE_KINGSIDE : BLACK_KINGSIDE)) && pieceAt[k + 16] == EMPTY &&
            pieceAt[k + 32] == EMPTY && enemy[k + 16] == 0 && enemy[k + 32] == 0)
            add(Us == WHITE ? WHITE_SHORT_CASTLE : BLACK_SHORT_CASTLE);
        if ((rights & (Us == WHITE ? WHITE_QUEENSIDE : BLACK_QUEENSIDE)) && pieceAt[k - 16] == EMPTY &&
            pieceAt[k - 32] == EMPTY && pieceAt[k - 48] == EMPTY && enemy[k - 16] == 0 && enemy[k - 32] == 0)
            add(Us == WHITE ? WHITE_LONG_CASTLE : BLACK_LONG_CASTLE);
    }
    // Quiet moves score 0, written for all of them at once.
    std::fill(scores + begin, scores + n, int16_t{0});
    l->count = static_cast<int16_t>(n);
}

}  // namespace

void CVBoard::generateCaptures() {
    if (sideToMove == WHITE)
        captures<WHITE>(*this);
    else
        captures<BLACK>(*this);
}

void CVBoard::generateQuiets() {
    if (sideToMove == WHITE)
        quiets<WHITE>(*this);
    else
        quiets<BLACK>(*this);
}

}  // namespace varnek
