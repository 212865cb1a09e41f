// The checks the mate-in-one test keeps for the main search: checks that do not mate but also
// attack something, so that the horizon can try the few forcing moves most likely to win
// material. Each collector looks at the position after the candidate (on the square array, while
// the candidate is written there); "undefended" means the enemy's masks do not cover the square.
#include "engine/search/mate_finder.h"

namespace varnek {

// The pawn's other capture square holds an enemy piece worth more than a pawn.
template <int Us, bool Collect>
void MateFinder<Us, Collect>::collectPawnPush(Move m) {
    if (listFull()) return;
    for (int p : Mine::pawnFrom) {
        const int t = m.to - p;
        if (t == k || !onBoard(t)) continue;
        const int code = a[t];
        if (S::isEnemy(code) && typeOf(code) != PAWN) s.AddCheck(m);
    }
}

// From an empty, unattacked square the knight also forks a queen or rook, or hits a piece that
// nothing defends.
template <int Us, bool Collect>
void MateFinder<Us, Collect>::collectKnight(Move m) {
    if (listFull() || (m.flags & CAPTURE) || enemy[m.to] != 0) return;
    for (int j : knightSteps) {
        const int t = m.to + j;
        if (!onBoard(t) || t == m.from) continue;
        const int code = a[t];
        if (code == S::enemy(QUEEN) || code == S::enemy(ROOK) || undefendedEnemy(t)) {
            s.AddCheck(m);
            return;
        }
    }
}

// From an empty square that the enemy leaves alone (or that we cover twice) the checker also
// sees, along another line of its kind, an undefended piece, or a heavier piece than itself.
template <int Us, bool Collect>
void MateFinder<Us, Collect>::collectSlider(Move m, bool diagonal) {
    if (listFull() || (m.flags & CAPTURE)) return;
    if (enemy[m.to] != 0 && popCount16(own[m.to]) < 2) return;
    const int* steps = diagonal ? bishopSteps : rookSteps;
    const bool fromMinor = m.piece != S::queen;  // a bishop on a diagonal, a rook on a line
    for (int i = 0; i < 4; ++i) {
        const int t = b.walkEnd(m.to, steps[i]);
        if (!onBoard(t)) continue;
        const int code = a[t];
        const bool heavier = fromMinor && (code == S::enemy(QUEEN) || (diagonal && code == S::enemy(ROOK)));
        if (heavier || undefendedEnemy(t)) {
            s.AddCheck(m);
            return;
        }
    }
}

// The piece that uncovers the check also attacks: the king, the queen or a rook, or an
// undefended piece (a pawn: any enemy piece; a king: an undefended neighbour, from a safe square).
template <int Us, bool Collect>
void MateFinder<Us, Collect>::collectDiscovered(Move m) {
    if (listFull()) return;
    const int to = m.to;
    auto heavyOrLoose = [&](int t) {
        const int code = a[t];
        return code == S::enemy(KING) || code == S::enemy(QUEEN) || code == S::enemy(ROOK) || undefendedEnemy(t);
    };
    auto lines = [&](int first, int last) {
        for (int i = first; i < last; ++i) {
            const int t = b.walkEnd(to, kingSteps[i]);
            if (onBoard(t) && heavyOrLoose(t)) return true;
        }
        return false;
    };
    bool keep = false;
    switch (typeOf(m.piece)) {
        case PAWN:
            for (int p : Mine::pawnFrom)
                if (onBoard(to - p) && S::isEnemy(a[to - p])) keep = true;
            break;
        case KNIGHT:
            if (m.flags & CAPTURE) break;
            for (int j : knightSteps)
                if (onBoard(to + j) && to + j != m.from && heavyOrLoose(to + j)) keep = true;
            break;
        case BISHOP: keep = lines(0, 4); break;
        case ROOK: keep = lines(4, 8); break;
        case KING:
            if ((m.flags & CAPTURE) || enemy[to] != 0) break;
            for (int d : kingSteps)
                if (onBoard(to + d) && to + d != m.from && undefendedEnemy(to + d)) keep = true;
            break;
        default: break;  // a queen that uncovers a check is not kept
    }
    if (keep) s.AddCheck(m);
}

// The mate-in-one test (mate_in_one.cpp) calls these for both colours.
template void MateFinder<WHITE>::collectPawnPush(Move);
template void MateFinder<BLACK>::collectPawnPush(Move);
template void MateFinder<WHITE>::collectKnight(Move);
template void MateFinder<BLACK>::collectKnight(Move);
template void MateFinder<WHITE>::collectSlider(Move, bool);
template void MateFinder<BLACK>::collectSlider(Move, bool);
template void MateFinder<WHITE>::collectDiscovered(Move);
template void MateFinder<BLACK>::collectDiscovered(Move);

}  // namespace varnek
