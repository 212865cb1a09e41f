// Whether the side to move can mate at once, answered on the square array without making a
// move: direct slider checks along the lines from the enemy king (with the discovered checks of
// our pieces that stand on those lines), knight checks, pawn checks and promotions. Checking
// moves that do not mate but also threaten something are left in the ply's check list.
#include <cassert>

#include "engine/search/mate_finder.h"

namespace varnek {

// The enemy king cannot step anywhere: every square around it that does not hold one of its
// own pieces is attacked. Every caller has a candidate on the array (from origin to `to`) that
// checks the king (a piece that attacks it from its target, or a slider uncovered on a line
// cleared up to the king), so the check itself needs no test. For slider checks the king is
// lifted, so that the checking line goes on through its square.
// The attack masks (the position before the candidate) tell which attackers of a square stay;
// a new attack can only come from the piece on `to` or along a line through a square that was
// emptied: the origin, and the lifted king's (run() has made sure that nothing of ours attacked
// the king before, so only the lines from the king through those two squares can reach past it).
template <int Us, bool Collect>
bool MateFinder<Us, Collect>::noFlight(int origin, int to, bool liftKing) {
    if (liftKing) a[k] = EMPTY;
    assert(Mine::any(a, k));
    bool mate = true;
    for (int i = 0; mate && i < 8; ++i) {
        const int t = k + kingSteps[i];
        if (!onBoard(t) || S::isEnemy(a[t])) continue;
        const bool attacked =
            Mine::anyAfterMove(b, a, own[t], t, origin, to) || (liftKing && Mine::throughLiftedKing(a, t, k, origin, to));
        if (!attacked) mate = false;
    }
    if (liftKing) a[k] = S::enemy(KING);
    return mate;
}

// sq lies strictly between the checker and the enemy king.
template <int Us, bool Collect>
bool MateFinder<Us, Collect>::between(int sq, int checkerSquare) const {
    const int u = lineStep(checkerSquare - k);  // from the checker towards the king
    return u != 0 && lineStep(sq - k) == u && lineStep(checkerSquare - sq) == u;
}

// An enemy bishop, rook or queen that attacked the origin sees on through it now: it must not
// reach a square of the checking line.
template <int Us, bool Collect>
bool MateFinder<Us, Collect>::revealedBlock(int origin, int checkerSquare) const {
    unsigned sliders = enemy[origin] & (b.typeMask[S::enemy(BISHOP)] | b.typeMask[S::enemy(ROOK)] |
                                        b.typeMask[S::enemy(QUEEN)]);
    for (; sliders; sliders &= sliders - 1) {
        const int from = b.pieces[lowBit16[sliders] + S::enemySlots].square;
        const int v = lineStep(from - origin);  // from the slider towards the origin, and on
        for (int t = origin; onBoard(t) && a[t] == EMPTY; t += v)
            if (between(t, checkerSquare)) return true;
    }
    return false;
}

// Steps 2 and 3: walk out from the enemy king along each line. A square we can check from is
// tried with every bishop or queen (rook or queen) that reaches it; our own piece on the line
// with a slider of ours behind it may uncover a check. The walk ends where the enemy could
// block on the square itself.
template <int Us, bool Collect>
bool MateFinder<Us, Collect>::sliderChecks(bool diagonal) {
    const int* steps = diagonal ? bishopSteps : rookSteps;
    const unsigned checkers = b.typeMask[diagonal ? S::bishop : S::rook] | b.typeMask[S::queen];
    const unsigned blockers = ~(enemyKingBit | b.typeMask[S::enemy(PAWN)]);
    for (int i = 0; i < 4; ++i) {
        const int d = steps[i];
        // On the line up the file a pawn of theirs could only step onto it from the line itself.
        const bool pawnBlocks = d != S::push;
        for (int t = k + d; onBoard(t); t += d) {
            const int code = a[t];
            if (S::isOwn(code)) {
                const int behind = b.walkEnd(t, d);
                if (onBoard(behind) && Mine::sliderOn(a[behind], diagonal) && discoveredChecks(t, behind, d))
                    return true;
                break;
            }
            // Our checkers reach few of these squares: that test first.
            if (const unsigned reaching = own[t] & checkers; reaching != 0 && (enemy[t] & ~enemyKingBit) == 0)
                for (unsigned c = reaching; c; c &= c - 1) {
                    const int origin = b.pieces[lowBit16[c] + S::ownSlots].square;
                    if (S::enemySliderAlong(b, origin, lineStep(t - origin))) continue;  // takes on t then
                    if (directSliderCheck(origin, t, diagonal)) return true;
                }
            if (code != EMPTY || (enemy[t] & blockers)) break;
            if (pawnBlocks) {
                const int above = t + S::push, twoAbove = above + S::push;
                if (onBoard(above) && a[above] == S::enemy(PAWN)) break;
                if (rankOf(t) == Side<Them>::doubleStepRank && onBoard(twoAbove) && a[above] == EMPTY &&
                    a[twoAbove] == S::enemy(PAWN))
                    break;
            }
        }
    }
    return false;
}

template <int Us, bool Collect>
bool MateFinder<Us, Collect>::directSliderCheck(int origin, int t, bool diagonal) {
    const uint8_t code = a[origin];
    const Move m = moveOf(origin, code, t, a[t]);
    Trial trial(a, origin, t, code);
    if (exposesOwnKing(origin)) return false;
    if (noFlight(origin, t, true) && !revealedBlock(origin, t)) return true;
    if constexpr (Collect) collectSlider(m, diagonal);
    return false;
}

// Every move of the piece on `origin` off the line from the enemy king to our slider.
template <int Us, bool Collect>
bool MateFinder<Us, Collect>::discoveredChecks(int origin, int slider, int d) {
    const uint8_t code = a[origin];
    auto offLine = [&](int to) {
        const int along = lineStep(origin - to);
        return along != d && along != -d;
    };
    auto tryTo = [&](int to, uint8_t newCode) {
        return onBoard(to) && !S::isOwn(a[to]) && a[to] != S::enemy(KING) && offLine(to) &&
               tryDiscovered(origin, to, newCode, slider, d);
    };
    switch (typeOf(code)) {
        case KING:
            for (int step : kingSteps)
                if (tryTo(origin + step, code)) return true;
            return false;
        case KNIGHT:
            for (int j : knightSteps)
                if (tryTo(origin + j, code)) return true;
            return false;
        case PAWN: {
            const uint8_t arrives = rankOf(origin) == S::seventhRank ? S::queen : S::pawn;
            const int ahead = origin + S::push;
            if (a[ahead] == EMPTY) {
                if (tryTo(ahead, arrives)) return true;
                if (rankOf(origin) == S::startRank && a[ahead + S::push] == EMPTY && tryTo(ahead + S::push, code))
                    return true;
            }
            for (int p : Mine::pawnFrom) {
                const int to = origin - p;
                if (onBoard(to) && S::isEnemy(a[to]) && tryTo(to, arrives)) return true;
            }
            return false;
        }
        default: {
            const int first = typeOf(code) == ROOK ? 4 : 0;
            const int last = typeOf(code) == BISHOP ? 4 : 8;
            for (int i = first; i < last; ++i) {
                const int step = kingSteps[i];
                for (int to = origin + step; onBoard(to) && !S::isOwn(a[to]); to += step) {
                    if (tryTo(to, code)) return true;
                    if (a[to] != EMPTY) break;
                }
            }
            return false;
        }
    }
}

// The uncovered slider mates when the enemy can neither take it (the king aside, which the
// flight test covers) nor put anything between it and the king.
template <int Us, bool Collect>
bool MateFinder<Us, Collect>::tryDiscovered(int origin, int to, uint8_t code, int slider, int d) {
    const bool promotion = code != a[origin];
    const Move m = moveOf(origin, code, to, a[to], promotion);
    Trial trial(a, origin, to, code);
    if (typeOf(code) == KING ? Theirs::any(a, to) : exposesOwnKing(origin)) return false;
    if ((enemy[slider] & ~enemyKingBit) == 0 && !Theirs::canReach(a, origin)) {
        bool blockable = false;
        for (int t = origin + d; t != slider && !blockable; t += d) blockable = Theirs::canReach(a, t);
        if (!blockable && noFlight(origin, to, true)) return true;
    }
    if constexpr (Collect) collectDiscovered(m);
    return false;
}

// Step 4: knight checks from squares the enemy does not attack at all. Only a knight within two
// jumps of the king reaches one of the squares; most stand farther off.
template <int Us, bool Collect>
bool MateFinder<Us, Collect>::knightChecks() {
    const unsigned knights = b.typeMask[S::knight];
    bool near = false;
    for (unsigned c = knights; c && !near; c &= c - 1)
        near = withinTwoKnightJumps(b.pieces[lowBit16[c] + S::ownSlots].square - k);
    if (!near) return false;
    for (int j : knightSteps) {
        const int t = k + j;
        if (!onBoard(t) || enemy[t] != 0 || S::isOwn(a[t])) continue;
        for (unsigned c = own[t] & knights; c; c &= c - 1) {
            const int origin = b.pieces[lowBit16[c] + S::ownSlots].square;
            const Move m = moveOf(origin, S::knight, t, a[t]);
            Trial trial(a, origin, t, S::knight);
            if (exposesOwnKing(origin)) continue;
            if (noFlight(origin, t, false)) return true;
            if constexpr (Collect) collectKnight(m);
        }
    }
    return false;
}

// Step 5: pawn checks onto the two squares from which a pawn of ours attacks the king; none
// without a pawn of ours on the few squares such a check can start from.
template <int Us, bool Collect>
bool MateFinder<Us, Collect>::pawnChecks() {
    if ((b.list->pawnSummary.pawnBits[Us] & Mine::nearPawnSources(k)) == 0) return false;
    for (int p : Mine::pawnFrom) {
        const int t = k + p;
        if (!onBoard(t) || (enemy[t] & ~enemyKingBit) != 0) continue;
        if (a[t] == EMPTY) {
            // A single push; when nothing of ours covers t, only with a rook or queen behind.
            const int from = t - S::push;
            if (!onBoard(from)) continue;
            if (a[from] == S::pawn) {
                const int behind = b.walkEnd(from, -S::push);
                const bool backed = own[t] != 0 || (onBoard(behind) && (a[behind] == S::rook || a[behind] == S::queen));
                if (backed && tryPawnPush(from, t)) return true;
            }
            // A double step onto a covered square, with no enemy pawn beside it to take e.p.
            const int start = from - S::push;  // on the board whenever t is on the landing rank
            if (rankOf(t) == S::doubleStepRank && a[from] == EMPTY && a[start] == S::pawn && own[t] != 0 &&
                !(onBoard(t - 16) && a[t - 16] == S::enemy(PAWN)) && !(onBoard(t + 16) && a[t + 16] == S::enemy(PAWN)) &&
                tryPawnPush(start, t))
                return true;
        } else if (S::isEnemy(a[t]) && own[t] != 0) {
            for (int q : Mine::pawnFrom) {
                const int from = t + q;
                if (onBoard(from) && a[from] == S::pawn && tryPawnCapture(from, t)) return true;
            }
        }
    }
    return false;
}

template <int Us, bool Collect>
bool MateFinder<Us, Collect>::tryPawnPush(int from, int t) {
    const Move m = moveOf(from, S::pawn, t, EMPTY);
    Trial trial(a, from, t, S::pawn);
    if (exposesOwnKing(from)) return false;
    if (!Theirs::withoutKing(a, t) && noFlight(from, t, false)) return true;
    if constexpr (Collect) collectPawnPush(m);
    return false;
}

template <int Us, bool Collect>
bool MateFinder<Us, Collect>::tryPawnCapture(int from, int t) {
    Trial trial(a, from, t, S::pawn);
    return !exposesOwnKing(from) && !Theirs::withoutKing(a, t) && noFlight(from, t, false);
}

// Step 6: a pawn on the seventh rank promotes to a queen that checks along a line nothing can
// block, or to a knight that checks.
template <int Us, bool Collect>
bool MateFinder<Us, Collect>::promotions() {
    for (unsigned pawns = b.typeMask[S::pawn]; pawns; pawns &= pawns - 1) {
        const int from = b.pieces[lowBit16[pawns] + S::ownSlots].square;
        if (rankOf(from) != S::seventhRank) continue;
        a[from] = EMPTY;
        bool mate = false;
        if (!exposesOwnKing(from)) {
            const int ahead = from + S::push;
            if (a[ahead] == EMPTY) mate = tryPromotion(from, ahead);
            for (int i = 0; i < 2 && !mate; ++i) {
                const int to = from - Mine::pawnFrom[i];
                if (onBoard(to) && S::isEnemy(a[to]) && a[to] != S::enemy(KING)) mate = tryPromotion(from, to);
            }
        }
        a[from] = S::pawn;
        if (mate) return true;
    }
    return false;
}

// The pawn is already lifted from `from`.
template <int Us, bool Collect>
bool MateFinder<Us, Collect>::tryPromotion(int from, int to) {
    if (Theirs::withoutKing(a, to)) return false;
    Trial trial(a, from, to, S::queen);
    const int u = lineStep(to - k);  // from the queen towards the king
    if (u != 0 && b.walkEnd(to, u) == k && noFlight(from, to, true)) {
        bool reachable = false;
        for (int t = to + u; t != k && !reachable; t += u) reachable = Theirs::canReach(a, t);
        if (!reachable) return true;
    }
    a[to] = S::knight;
    return attackStep(S::knight, to - k) != 0 && noFlight(from, to, false);
}

template <int Us, bool Collect>
bool MateFinder<Us, Collect>::run() {
    // 1. We are in check: no quick answer. The enemy king is attacked: the last move was illegal.
    b.list->checkCount = 0;
    if (enemy[K] != 0) return false;
    if (own[k] != 0) return true;
    // 2.-6.
    if ((b.typeMask[S::bishop] | b.typeMask[S::queen]) && sliderChecks(true)) return true;
    if ((b.typeMask[S::rook] | b.typeMask[S::queen]) && sliderChecks(false)) return true;
    if (b.typeMask[S::knight] && knightChecks()) return true;
    if (b.typeMask[S::pawn] && pawnChecks()) return true;
    if (b.list->pawnSummary.seventhRankFiles[Us] && promotions()) return true;
    return false;
}

bool Searcher::MateInOne(int side) {
    if (side == WHITE) return MateFinder<WHITE>(*this).run();
    return MateFinder<BLACK>(*this).run();
}

bool Searcher::MateInOneAnswer(int side) {
    if (side == WHITE) return MateFinder<WHITE, false>(*this).run();
    return MateFinder<BLACK, false>(*this).run();
}

}  // namespace varnek
