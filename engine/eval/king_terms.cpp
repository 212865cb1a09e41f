// The kings: safety in the middlegame (cover in front, attackers around, the pressure the heavy
// pieces build up, pawn shelter once castled) and freedom to move in the late endgame.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "engine/eval/evaluator.h"
#include "engine/eval/piece_tables.h"

namespace varnek {

using namespace piece_terms;

namespace {

constexpr int UNCOVERED_SQUARE = 5;

// -UNCOVERED_SQUARE for each square in front of the king (its own file and the two beside it)
// that no own pawn or bishop holds and no own bishop watches; from that colour's view.
template <int Colour>
int frontCover(const CVBoard& b) {
    constexpr int forward = Colour == WHITE ? 1 : -1;
    constexpr uint8_t pawn = Colour == WHITE ? WP : BP, bishop = Colour == WHITE ? WB : BB;
    const uint16_t* own = Colour == WHITE ? b.whiteAttacks : b.blackAttacks;
    const uint16_t bishops = b.typeMask[bishop];
    const int front = b.kingSquare[Colour] + forward;
    int cover = 0;
    for (int t : {front, front - 16, front + 16}) {
        if (!onBoard(t)) continue;
        const int code = b.pieceAt[t];
        const bool covered = code == pawn || code == bishop || (own[t] & bishops);
        if (!covered) cover -= UNCOVERED_SQUARE;
    }
    return cover;
}

// Attackers and defenders of the squares around a king where the attack is not outnumbered.
struct KingZone {
    int attackers = 0;
    int defenders = 0;
};

// The squares around a king as three windows of four consecutive masks, one per file from the
// king's left to its right: the square where the window starts and the sixteen-bit lanes that
// belong to the king's neighbourhood (none for a file beyond the edge, whose window is not read).
// Every window stays on its file's eight squares, so it never reads another square's mask.
struct ZoneWindows {
    uint8_t start[3];
    uint64_t lanes[3];
};
constexpr std::array<ZoneWindows, 128> zoneWindows = [] {
    std::array<ZoneWindows, 128> table{};
    for (int k = 0; k < 128; ++k) {
        if (!onBoard(k)) continue;
        const int first = std::clamp(rankOf(k) - 1, 0, 4);
        for (int column = 0; column < 3; ++column) {
            const int file = fileOf(k) + column - 1;
            if (file < 0 || file > 7) continue;
            table[k].start[column] = static_cast<uint8_t>(makeSquare(file, first));
            for (int rank = rankOf(k) - 1; rank <= rankOf(k) + 1; ++rank)
                if (rank >= 0 && rank < 8 && makeSquare(file, rank) != k)
                    table[k].lanes[column] |= 0xFFFFull << (16 * (rank - first));
        }
    }
    return table;
}();

inline uint64_t fourMasks(const uint16_t* attacks, int sq) {
    uint64_t word;
    std::memcpy(&word, attacks + sq, sizeof word);
    return word;
}

// Squares nobody attacks are skipped before the defenders are counted: the enemy masks of the
// king's neighbourhood are read a file at a time, and only their non-empty lanes are visited.
template <int Colour>
KingZone zoneOf(const CVBoard& b) {
    const uint16_t* own = Colour == WHITE ? b.whiteAttacks : b.blackAttacks;
    const uint16_t* enemy = Colour == WHITE ? b.blackAttacks : b.whiteAttacks;
    const ZoneWindows& zone = zoneWindows[b.kingSquare[Colour]];
    KingZone z;
    for (int column = 0; column < 3; ++column) {
        if (!zone.lanes[column]) continue;
        const int start = zone.start[column];
        for (uint64_t attacked = fourMasks(enemy, start) & zone.lanes[column]; attacked;) {
            const int lane = std::countr_zero(attacked) >> 4;
            attacked &= ~(0xFFFFull << (16 * lane));
            const int t = start + lane;
            const int a = popCount16[enemy[t]];
            const int d = popCount16[own[t]];
            if (d <= a) {
                z.attackers += a;
                z.defenders += d - 1;  // the king itself does not count as a defender
            }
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
    int s = frontCover<WHITE>(b) - frontCover<BLACK>(b);
    const KingZone white = zoneOf<WHITE>(b), black = zoneOf<BLACK>(b);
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
