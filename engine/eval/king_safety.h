// King safety in the middlegame: cover in front, attackers around, the pressure the heavy pieces
// build up, pawn shelter once castled. Inline here so that the evaluation driver runs it in its
// own frame (its registers are saved already); Evaluator::evalKingSafety is the same for everyone
// else.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/eval/evaluator.h"
#include "engine/eval/piece_tables.h"

namespace varnek::king_safety {

inline constexpr int UNCOVERED_SQUARE = 5;

// The squares in front of a king of each colour (its own file and the two beside it, one rank
// ahead) that are on the board, by king square, as a pawn bitboard (bit file * 8 + rank).
inline constexpr std::array<std::array<uint64_t, 128>, 2> frontBits = [] {
    std::array<std::array<uint64_t, 128>, 2> table{};
    for (int colour : {WHITE, BLACK})
        for (int k = 0; k < 128; ++k) {
            if (!onBoard(k)) continue;
            const int front = k + (colour == WHITE ? 1 : -1);
            for (int t : {front, front - 16, front + 16})
                if (t >= 0 && t < 128 && onBoard(t)) table[colour][k] |= 1ull << (fileOf(t) * 8 + rankOf(t));
        }
    return table;
}();

// -UNCOVERED_SQUARE for each square in front of the king (its own file and the two beside it)
// that no own pawn or bishop holds and no own bishop watches; from that colour's view. The
// squares an own pawn holds drop out of the pawn bitboard at once, only the others are looked at.
template <int Colour>
inline int frontCover(const CVBoard& b) {
    constexpr uint8_t bishop = Colour == WHITE ? WB : BB;
    const uint16_t* own = Colour == WHITE ? b.whiteAttacks : b.blackAttacks;
    const uint16_t bishops = b.typeMask[bishop];
    int cover = 0;
    for (uint64_t open = frontBits[Colour][b.kingSquare[Colour]] & ~b.list->pawnSummary.pawnBits[Colour]; open;
         open &= open - 1) {
        // squareOfBit in size_t, so that no sign extension comes before the index
        const size_t bit = static_cast<unsigned>(std::countr_zero(open)), t = bit + (bit & ~size_t{7});
        const bool covered = b.squares[t] == bishop || (own[t] & bishops);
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
// belong to the king's neighbourhood. Every window stays on its file's eight squares, so it never
// reads another square's mask; a file beyond the edge reads the king's own file with no lanes.
struct ZoneWindows {
    uint8_t start[3];
    uint64_t lanes[3];
};
inline constexpr std::array<ZoneWindows, 128> zoneWindows = [] {
    std::array<ZoneWindows, 128> table{};
    for (int k = 0; k < 128; ++k) {
        if (!onBoard(k)) continue;
        const int first = std::clamp(rankOf(k) - 1, 0, 4);
        for (int column = 0; column < 3; ++column) {
            const int file = fileOf(k) + column - 1;
            table[k].start[column] = static_cast<uint8_t>(makeSquare(file < 0 || file > 7 ? fileOf(k) : file, first));
            if (file < 0 || file > 7) continue;
            for (int rank = rankOf(k) - 1; rank <= rankOf(k) + 1; ++rank)
                if (rank >= 0 && rank < 8 && makeSquare(file, rank) != k)
                    table[k].lanes[column] |= 0xFFFFull << (16 * (rank - first));
        }
    }
    return table;
}();

inline uint64_t fourMasks(const uint16_t* attacks, size_t sq) {
    uint64_t word;
    std::memcpy(&word, attacks + sq, sizeof word);
    return word;
}

// The attacked squares of one window, each visited once.
inline void addAttackedLanes(KingZone& z, const uint16_t* own, const uint16_t* enemy, size_t start, uint64_t attacked) {
    while (attacked) {
        const unsigned bit = static_cast<unsigned>(std::countr_zero(attacked));
        attacked &= ~(0xFFFFull << (bit & 48));  // the lane's sixteen bits
        const size_t t = start + (bit >> 4);
        const int a = popCount16(enemy[t]);
        const int d = popCount16(own[t]);
        if (d <= a) {
            z.attackers += a;
            z.defenders += d - 1;  // the king itself does not count as a defender
        }
    }
}

// Squares nobody attacks are skipped before the defenders are counted: the enemy masks of the
// king's neighbourhood are read a file at a time, and only their non-empty lanes are visited.
template <int Colour>
inline KingZone zoneOf(const CVBoard& b) {
    const uint16_t* own = Colour == WHITE ? b.whiteAttacks : b.blackAttacks;
    const uint16_t* enemy = Colour == WHITE ? b.blackAttacks : b.whiteAttacks;
    const ZoneWindows& zone = zoneWindows[b.kingSquare[Colour]];
    const uint64_t left = fourMasks(enemy, zone.start[0]) & zone.lanes[0];
    const uint64_t middle = fourMasks(enemy, zone.start[1]) & zone.lanes[1];
    const uint64_t right = fourMasks(enemy, zone.start[2]) & zone.lanes[2];
    KingZone z;
    if (!(left | middle | right)) return z;
    addAttackedLanes(z, own, enemy, zone.start[0], left);
    addAttackedLanes(z, own, enemy, zone.start[1], middle);
    addAttackedLanes(z, own, enemy, zone.start[2], right);
    return z;
}

// The penalty for the pressure on a king. The pressure is never negative: each square of the zone
// that counts adds its attackers and takes back fewer defenders than that, and the heavy pieces'
// units only add. So only the table's end needs a clamp (the assert guards the argument in the
// checked builds; release builds index the table directly).
inline int pressurePenalty(int pressure) {
    assert(pressure >= 0);
    constexpr unsigned last = std::size(piece_terms::kingAttackPenaltyTable) - 1;
    return piece_terms::kingAttackPenaltyTable[std::min(static_cast<unsigned>(pressure), last)];  // unsigned: no sign extension
}

// The shelter counts once the king has given up castling, more under heavier pressure; its third
// comes from the king-pawn record, which keeps it beside the shelter.
inline int shelterShare(int shelter, int third, int pressure) {
    if (pressure == 0) return third;
    if (pressure <= 3) return shelter / 2;
    return shelter;
}

// The term from White's view: kingAttack holds the heavy pieces' attack units of both colours
// ([0] White's against the Black king), phase the material phase.
[[gnu::always_inline]] inline int16_t kingSafetyTerm(const CVBoard& b, const KingPawnInfo& kingPawns, const int32_t* kingAttack,
                                                     int phase) {
    int s = frontCover<WHITE>(b) - frontCover<BLACK>(b);
    const KingZone white = zoneOf<WHITE>(b), black = zoneOf<BLACK>(b);
    const int pressureOnWhite = white.attackers + kingAttack[BLACK] - white.defenders;
    const int pressureOnBlack = black.attackers + kingAttack[WHITE] - black.defenders;
    const int rights = b.state->castleRights;
    if (!(rights & (WHITE_KINGSIDE | WHITE_QUEENSIDE))) s += shelterShare(kingPawns.shelterW, kingPawns.shelterThirdW, pressureOnWhite);
    if (!(rights & (BLACK_KINGSIDE | BLACK_QUEENSIDE))) s += shelterShare(kingPawns.shelterB, kingPawns.shelterThirdB, pressureOnBlack);
    return static_cast<int16_t>(phase * s / 16 - pressurePenalty(pressureOnWhite) + pressurePenalty(pressureOnBlack));
}

}  // namespace varnek::king_safety
