// Appending to and ordering the current ply's move list: the one place that guards the array's
// end, the move groups that captures and evasions share (promotions, en-passant captures), and
// the score sort they both use.
#pragma once

#include "engine/board/exchange.h"
#include "engine/board/side.h"

namespace varnek {

// A move that would not fit is dropped; see MAX_MOVES.
inline void appendMove(MoveList* l, Move m, int score) {
    if (l->count >= MAX_MOVES) return;
    l->moves[l->count] = m;
    l->scores[l->count] = static_cast<Score>(score);
    ++l->count;
}

inline void appendScored(CVBoard& b, Move m) { appendMove(b.list, m, exchangeValue(b, m)); }

// A capture, promotion or e.p. capture whose exchange value is left for the picker to work out
// when the move could be the next one handed out (CVBoard::pickFirstCapture). Until then its score is
// what the move wins outright, which no exchange value exceeds, and its sortKeys entry is 1.
inline void appendUnscored(CVBoard& b, Move m) {
    MoveList* l = b.list;
    if (l->count >= MAX_MOVES) return;
    int bound = pieceValue(m.flags & 15);
    if (m.flags & PROMOTION) bound += pieceValue(m.piece) - pieceValue(PAWN);
    l->moves[l->count] = m;
    l->scores[l->count] = static_cast<Score>(bound);
    l->sortKeys[l->count] = 1;
    ++l->count;
}

// The promotions of one pawn move: queen, then (unless captures only) rook and bishop, then
// knight, which stays in captures-only mode: it is the one under-promotion that reaches squares
// a queen does not.
// baseFlags is EMPTY for a push or CAPTURE plus the victim's code; Append scores the move now
// (appendScored) or leaves that to the picker (appendUnscored).
template <int Us, auto Append = appendScored>
void appendPromotions(CVBoard& b, int from, int to, int baseFlags) {
    using S = Side<Us>;
    const uint8_t flags = static_cast<uint8_t>(baseFlags | PROMOTION);
    auto add = [&](uint8_t piece) { Append(b, Move{uint8_t(from), piece, uint8_t(to), flags}); };
    add(S::queen);
    if (!b.list->capturesOnly) {
        add(S::rook);
        add(S::bishop);
    }
    add(S::knight);
}

// En-passant captures onto the current e.p. square, if one is set.
template <int Us, auto Append = appendScored>
void appendEnPassant(CVBoard& b) {
    using S = Side<Us>;
    const int ep = b.state->epSquare;
    if (ep == 0) return;
    for (int d : S::epCapturer) {
        const int from = ep + d;
        if (onBoard(from) && b.pieceAt[from] == S::pawn)
            Append(b, Move{uint8_t(from), S::pawn, uint8_t(ep), S::epFlags});
    }
}

// Sorts moves[begin..end) by score, highest first; equal scores keep their generation order.
inline void sortByScore(MoveList* l, int begin, int end) {
    for (int i = begin + 1; i < end; ++i) {
        const Move m = l->moves[i];
        const Score s = l->scores[i];
        int j = i;
        for (; j > begin && l->scores[j - 1] < s; --j) {
            l->moves[j] = l->moves[j - 1];
            l->scores[j] = l->scores[j - 1];
        }
        l->moves[j] = m;
        l->scores[j] = s;
    }
}

}  // namespace varnek
