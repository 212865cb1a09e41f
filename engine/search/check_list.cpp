// The current ply's short list of checking moves: filled by the mate-in-one test (checks that
// also threaten something) or by the checks of one piece for the perpetual-check search, and
// emptied from the end, so the move added last is tried first.
#include "engine/search/searcher.h"

namespace varnek {

// Keeps the first MAX_CHECKS distinct moves; later ones are dropped silently.
void Searcher::AddCheck(Move m) {
    MoveList* l = board->list;
    if (l->checkCount >= MAX_CHECKS) return;
    for (int i = 0; i < l->checkCount; ++i)
        if (l->checks[i] == m) return;
    l->checks[l->checkCount++] = m;
}

bool Searcher::PopCheck(Move& m) {
    MoveList* l = board->list;
    if (l->checkCount == 0) return false;
    m = l->checks[--l->checkCount];
    return true;
}

// Every check the piece on `square` can give: a slider's checks lie on the lines it shares with
// the enemy king, reached by walking out from the king over empty squares; a knight's on the
// jumps around the king. The slot bit of the piece in its side's attack mask says whether it
// reaches the square. With safeOnly, checks that lose material in the exchange are left out.
void Searcher::GenerateChecksBy(int square, bool safeOnly) {
    CVBoard& b = *board;
    b.safeChecksOnly = safeOnly;
    b.list->checkCount = 0;

    const int code = b.pieceAt[square];
    const int k = b.kingSquare[b.opponent];
    const uint16_t* own = b.attacksBy(b.sideToMove);
    const uint16_t bit = CVBoard::slotBit(b.slotAt[square]);
    auto offer = [&](int to) {
        const int victim = b.pieceAt[to];
        const uint8_t flags = victim == EMPTY ? EMPTY : static_cast<uint8_t>(CAPTURE | victim);
        const Move m{uint8_t(square), uint8_t(code), uint8_t(to), flags};
        if (safeOnly && b.see(m) < 0) return;
        AddCheck(m);
    };
    auto walkFromKing = [&](const int* steps, int n) {
        for (int i = 0; i < n; ++i)
            for (int t = k + steps[i]; onBoard(t); t += steps[i]) {
                const int there = b.pieceAt[t];
                if (there != EMPTY && colourOf(there) == b.sideToMove) break;
                if (own[t] & bit) offer(t);
                if (there != EMPTY) break;
            }
    };

    switch (typeOf(code)) {
        case BISHOP: walkFromKing(bishopSteps, 4); break;
        case ROOK: walkFromKing(rookSteps, 4); break;
        case QUEEN: walkFromKing(kingSteps, 8); break;
        case KNIGHT:
            for (int j : knightSteps) {
                const int t = k + j;
                if (!onBoard(t)) continue;
                const int there = b.pieceAt[t];
                if (there != EMPTY && colourOf(there) == b.sideToMove) continue;
                if (own[t] & bit) offer(t);
            }
            break;
        default: break;  // kings and pawns give no checks of their own here
    }
}

// Moves back to the square the checker came from four plies ago, or to the square the opponent
// just landed on, go to the front of the list: PopCheck takes from the end, so they come last.
// A stable bubble pass repeated until nothing moves; the list is short.
void Searcher::OrderChecks(Move earlier, int landed) {
    MoveList* l = board->list;
    auto late = [&](Move m) { return m.to == earlier.from || m.to == landed; };
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int i = 0; i + 1 < l->checkCount; ++i) {
            const Move a = l->checks[i], b = l->checks[i + 1];
            if (a.to != earlier.from && a.to != b.to && late(b)) {
                l->checks[i] = b;
                l->checks[i + 1] = a;
                swapped = true;
            }
        }
    }
}

}  // namespace varnek
