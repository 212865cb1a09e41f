// Key squares of a passed pawn. Written for a White pawn; a Black pawn is the same question on
// the rank-mirrored board.
#include "engine/eval/king_escort.h"

#include <algorithm>
#include <cstdlib>

#include "engine/board/types.h"

namespace varnek {

namespace {

// A square as file and rank; key squares in front of a pawn may lie beyond the eighth rank.
struct Point {
    int file, rank;
    bool operator==(const Point&) const = default;
};

int distance(Point a, Point b) { return std::max(std::abs(a.file - b.file), std::abs(a.rank - b.rank)); }

// The side to move is a step nearer in every race.
struct Race {
    int ownSteps, otherSteps;
};
Race raceTo(Point own, Point ownTarget, Point other, Point otherTarget, bool ownMove) {
    Race r{distance(own, ownTarget), distance(other, otherTarget)};
    (ownMove ? r.ownSteps : r.otherSteps) -= 1;
    return r;
}

// Rook pawn: the king must reach the square beside the promotion square before the defender
// reaches the corner's neighbour; on that square it is already too late for the rule.
bool escortsRookPawn(Point k, Point p, Point d, bool ownMove) {
    const int inner = p.file == 0 ? 1 : 6;  // the b- or g-file
    const int outer = p.file == 0 ? 2 : 5;  // the c- or f-file
    if (k == Point{inner, 6} || k == Point{inner, 7}) return false;
    const Race toPawn = raceTo(k, p, d, p, ownMove);
    if (toPawn.ownSteps > toPawn.otherSteps) return false;
    const Race toCorner = raceTo(k, Point{inner, 6}, d, Point{outer, 7}, ownMove);
    return toCorner.ownSteps < toCorner.otherSteps;
}

// White pawn on p, its king on k, the defending king on d.
bool escortsWhitePawn(Point k, Point p, Point d, bool ownMove) {
    // 1. Rook pawns.
    if (p.file == 0 || p.file == 7) return escortsRookPawn(k, p, d, ownMove);
    const bool besideFile = std::abs(k.file - p.file) <= 1;
    // 2. The king already in front: two squares ahead always wins; one square ahead wins unless
    //    the defender holds the opposition, and always from the fifth rank.
    if (p.rank < 5 && besideFile) {
        if (k.rank == p.rank + 2) return true;
        if (k.rank == p.rank + 1) {
            if (d == Point{k.file, k.rank + 2}) return !ownMove;
            if (p.rank == 4) return true;
        }
    }
    // 3. The defender must not reach the pawn first.
    const Race toPawn = raceTo(k, p, d, p, ownMove);
    if (toPawn.otherSteps < toPawn.ownSteps) return false;
    // 4. The key square nearest to the king; on a tie the one farther from the defender.
    Point candidates[6];
    int count = 0;
    for (int df = -1; df <= 1; ++df) candidates[count++] = {p.file + df, p.rank + 2};
    if (p.rank == 4)
        for (int df = -1; df <= 1; ++df) candidates[count++] = {p.file + df, p.rank + 1};
    Point best = candidates[0];
    for (int i = 1; i < count; ++i) {
        const Point c = candidates[i];
        if (distance(k, c) < distance(k, best) ||
            (distance(k, c) == distance(k, best) && distance(d, c) > distance(d, best)))
            best = c;
    }
    // 5. The king gets there before the defender can guard it.
    Race toKey{distance(k, best), distance(d, best) - 1};
    (ownMove ? toKey.ownSteps : toKey.otherSteps) -= 1;
    return toKey.ownSteps < toKey.otherSteps;
}

Point pointOf(int sq, int pawnSide) { return {fileOf(sq), pawnSide == WHITE ? rankOf(sq) : 7 - rankOf(sq)}; }

}  // namespace

bool kingEscortsPawn(int stm, int pawnSide, int ownKing, int pawn, int otherKing) {
    return escortsWhitePawn(pointOf(ownKing, pawnSide), pointOf(pawn, pawnSide), pointOf(otherKing, pawnSide),
                            stm == pawnSide);
}

}  // namespace varnek
