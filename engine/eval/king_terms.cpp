// The kings: safety in the middlegame (cover in front, attackers around, the pressure the heavy
// pieces build up, pawn shelter once castled) and freedom to move in the late endgame.
#include "engine/eval/evaluator.h"
#include "engine/eval/piece_tables.h"

namespace varnek {

using namespace piece_terms;

namespace {

constexpr int UNCOVERED_SQUARE = 5;

// -UNCOVERED_SQUARE for each square in front of the king (its own file and the two beside it)
// that no own pawn or bishop holds and no own bishop watches; from that colour's view.
int frontCover(const CVBoard& b, int colour) {
    const int k = b.kingSquare[colour];
    const int forward = colour == WHITE ? 1 : -1;
    const uint8_t pawn = colour == WHITE ? WP : BP, bishop = colour == WHITE ? WB : BB;
    int cover = 0;
    for (int t : {k + forward, k + forward - 16, k + forward + 16}) {
        if (!onBoard(t)) continue;
        const bool covered = b.pieceAt[t] == pawn || b.pieceAt[t] == bishop || (b.attacksBy(colour)[t] & b.typeMask[bishop]);
        if (!covered) cover -= UNCOVERED_SQUARE;
    }
    return cover;
}

// Attackers and defenders of the squares around a king where the attack is not outnumbered.
struct KingZone {
    int attackers = 0;
    int defenders = 0;
};

KingZone zoneOf(const CVBoard& b, int colour) {
    KingZone z;
    const int k = b.kingSquare[colour];
    for (int step : kingSteps) {
        const int t = k + step;
        if (!onBoard(t)) continue;
        const int a = popCount16[b.attacksBy(colour ^ 1)[t]];
        const int d = popCount16[b.attacksBy(colour)[t]];
        if (a > 0 && d <= a) {
            z.attackers += a;
            z.defenders += d - 1;  // the king itself does not count as a defender
        }
    }
    return z;
}

// The shelter counts once the king has given up castling, more under heavier pressure.
int shelterShare(int shelter, int pressure) {
    if (pressure == 0) return shelter / 3;
    if (pressure <= 3) return shelter / 2;
    return shelter;
}

int freeSquaresAround(const CVBoard& b, int colour) {
    int free = 0;
    const int k = b.kingSquare[colour];
    for (int step : kingSteps) {
        const int t = k + step;
        if (onBoard(t) && b.pieceAt[t] == EMPTY && !b.attacksBy(colour ^ 1)[t]) ++free;
    }
    return free;
}

}  // namespace

int16_t Evaluator::evalKingSafety() {
    const CVBoard& b = *board;
    int s = frontCover(b, WHITE) - frontCover(b, BLACK);
    const KingZone white = zoneOf(b, WHITE), black = zoneOf(b, BLACK);
    const int pressureOnWhite = white.attackers + kingAttack[BLACK] - white.defenders;
    const int pressureOnBlack = black.attackers + kingAttack[WHITE] - black.defenders;
    const int rights = b.state->castleRights;
    if (!(rights & (WHITE_KINGSIDE | WHITE_QUEENSIDE))) s += shelterShare(kingPawns.shelterW, pressureOnWhite);
    if (!(rights & (BLACK_KINGSIDE | BLACK_QUEENSIDE))) s += shelterShare(kingPawns.shelterB, pressureOnBlack);
    const int phase = material.materialPhase;
    return static_cast<int16_t>(phase * s / 16 - kingAttackPenalty(pressureOnWhite) + kingAttackPenalty(pressureOnBlack));
}

int16_t Evaluator::evalKingMobility() {
    return static_cast<int16_t>(kingFreedomPenalty(freeSquaresAround(*board, BLACK)) -
                                kingFreedomPenalty(freeSquaresAround(*board, WHITE)));
}

}  // namespace varnek
