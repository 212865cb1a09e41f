// How much deeper a node is searched, judged from the move that led to it: a new pawn ending,
// checks, a queen closing in on the king, pins, pawn pushes and promotion threats, exchanges,
// and a piece fleeing an attack. The first rule that applies decides; depths in 1/128 ply.
#include "engine/search/node_extension.h"

#include <bit>

namespace varnek {

namespace {

// Rows by bits 16/32/64 (two or more checkers, the checker's square not defended, no king
// move), columns by bits 1/2/4/8 (one evasion, no good evasion, few neutral ones, none).
constexpr int16_t CHECK_EXTENSION[128] = {
    32,  0, 128, 128, 80,  0, 128, 128, 0, 0, 0, 0, 48,  128, 0,   0,
    128, 0, 192, 256, 160, 0, 256, 256, 0, 0, 0, 0, 128, 256, 0,   0,
    48,  0, 100, 256, 96,  0, 112, 144, 0, 0, 0, 0, 96,  192, 0,   0,
    256, 0, 256, 256, 256, 0, 256, 256, 0, 0, 0, 0, 256, 256, 0,   0,
    32,  0, 128, 128, 64,  0, 128, 128, 0, 0, 0, 0, 64,  128, 128, 128,
    128, 0, 192, 256, 160, 0, 256, 256, 0, 0, 0, 0, 128, 256, 256, 256,
    48,  0, 85,  256, 96,  0, 128, 160, 0, 0, 0, 0, 96,  192, 192, 256,
    256, 0, 256, 256, 256, 0, 256, 256, 0, 0, 0, 0, 256, 256, 256, 256,
};
constexpr int PAWN_EXTENSION[4] = {96, 96, 112, 128};        // by game phase
constexpr int RECAPTURE_EXTENSION[4] = {128, 160, 160, 192};  // by game phase
constexpr int FLEE_EXTENSION[8] = {56, 64, 32, 64, 64, 32, 0, 0};  // by piece type: K B N R P Q
inline constexpr int QUEEN_NEAR_KING_EXTENSION = 56;

// 0 with most of the material on the board, 3 in the endgame.
int gamePhase(const PlyState& st) {
    const int total = st.material[WHITE] + st.material[BLACK];
    if (total >= 6400) return 0;
    if (total >= 4400) return 1;
    if (total >= 2400) return 2;
    return 3;
}

// A colour's attack mask on sq as it was `back` plies ago (the ply records lie side by side).
uint16_t earlierAttacks(const CVBoard& b, int colour, int sq, int back) {
    return b.state[-back].attacks[sq + (colour == WHITE ? 0 : 8)];
}

using extension_screen::attacksIn;
using extension_screen::isCapture;

struct NodeView {
    const CVBoard& b;
    int ply, side, mover, K;
    Move last, prev;
    const uint16_t* ours;    // the side to move's attack masks
    const uint16_t* theirs;  // the mover's
};

NodeView viewOf(const CVBoard& b) {
    // The board's list and state point at this ply's records; the moves that led here lie below.
    return NodeView{b,
                    b.ply,
                    b.sideToMove,
                    b.opponent,
                    b.kingSquare[b.sideToMove],
                    b.list[-1].movePlayed,
                    b.ply > 1 ? b.list[-2].movePlayed : EMPTY_MOVE,
                    attacksIn(*b.state, b.sideToMove),
                    attacksIn(*b.state, b.opponent)};
}

int checkBits(const NodeView& n) {
    const CVBoard& b = n.b;
    const MoveList& l = *b.list;
    int bits = 0;
    if (l.evasionCount == 1) bits |= 1;
    if (l.goodEvasions == 0) bits |= 2;
    if (l.neutralEvasions <= 2) bits |= 4;
    if (l.neutralEvasions == 0) bits |= 8;
    if (popCount16(n.theirs[n.K]) >= 2) bits |= 16;
    if (b.seeOfSquare(n.last.to) == 0) bits |= 32;
    if (l.kingEvasions == 0) bits |= 64;
    return bits;
}

// The enemy queen joins an attack on a square in front of the king that only the king guards.
// Answers -1 when no square matches or the attack is unsound (go on with the next rule).
int queenNearKing(const NodeView& n) {
    const CVBoard& b = n.b;
    const int queenMask = b.typeMask[n.mover == WHITE ? WQ : BQ];
    if (n.ply <= 2 || queenMask == 0) return -1;
    static constexpr int front[2][3] = {{1, -15, 17}, {-1, -17, 15}};
    for (int step : front[n.side]) {
        const int sq = n.K + step;
        if (!onBoard(sq)) continue;
        // The rarest condition first: the queen among the square's attackers.
        const uint16_t theirs = n.theirs[sq];
        if (!(theirs & queenMask) || popCount16(theirs) < 2 ||
            n.ours[sq] != CVBoard::slotBit(b.slotOf(b.kingEntry[n.side])) ||
            theirs <= earlierAttacks(b, n.mover, sq, 2))
            continue;
        if (popCount16(theirs) == 2) {
            for (unsigned bits = theirs; bits; bits &= bits - 1) {
                const PieceEntry& e = b.pieces[n.mover * 16 + std::countr_zero(bits)];
                if (b.seeOfSquare(e.square) < 0) return -1;
            }
        }
        return QUEEN_NEAR_KING_EXTENSION;
    }
    return -1;
}

// The slider that just moved pins a piece to the king, and the pinned piece is lost.
int sliderPin(const NodeView& n) {
    const CVBoard& b = n.b;
    const Move last = n.last;
    if (!isSlider(last.piece)) return -1;
    const int s = attackStep(last.piece, last.to - n.K);
    if (s == 0) return -1;
    // The line to the king first, the exchanges after it.
    const int pinned = b.walkEnd(last.to, s);
    if (!onBoard(pinned) || pinned == n.K) return -1;
    const int code = b.pieceAt[pinned];
    if (colourOf(code) != n.side || b.walkEnd(pinned, s) != n.K) return -1;
    if (b.seeOfSquare(last.to) != 0 || b.seeOfSquare(pinned) >= 0) return -1;
    return pieceValue(code) > pieceValue(last.piece) ? 128 : 80;
}

// A pawn reaching its seventh rank, or a passed front pawn crossing into the other half.
int pawnPush(const NodeView& n) {
    const CVBoard& b = n.b;
    const Move last = n.last;
    if (typeOf(last.piece) != PAWN) return -1;
    const int phase = gamePhase(*b.state);
    const int rank = rankOf(last.to);
    if (rank == 1 || rank == 6) return PAWN_EXTENSION[phase];
    const PawnFileSummary& ps = b.list->pawnSummary;
    const int file = fileOf(last.to);
    const bool inOtherHalf = n.side == WHITE ? rank <= 3 : rank >= 4;
    if ((ps.passedFiles[n.mover] >> file & 1) && ps.mostAdvanced[n.mover][file] == last.to && inOtherHalf &&
        b.seeOfSquare(last.to) == 0)
        return PAWN_EXTENSION[phase];
    return -1;
}

// A pawn on its seventh rank whose promotion square is free, or is losing defenders.
int promotionThreat(const NodeView& n) {
    const CVBoard& b = n.b;
    const PawnFileSummary& ps = b.list->pawnSummary;
    const int sevenths = ps.seventhRankFiles[n.mover];
    if (sevenths == 0) return -1;
    const int pawnCode = n.mover == WHITE ? WP : BP;
    const int queenCode = n.mover == WHITE ? WQ : BQ;
    const int pawnRank = n.mover == WHITE ? 6 : 1;
    const int forward = n.mover == WHITE ? 1 : -1;
    const uint16_t* defence = n.ours;
    const uint16_t* attack = n.theirs;
    for (int file = 0; file < 8; ++file) {
        if (!(sevenths >> file & 1)) continue;
        const int from = makeSquare(file, pawnRank);
        if (b.pieceAt[from] != pawnCode) continue;
        const int t = from + forward;
        const int onT = b.pieceAt[t];
        if (defence[t] == 0 && !(onT != EMPTY && colourOf(onT) == n.side)) return 80;
        if (popCount16(defence[t]) < popCount16(earlierAttacks(b, n.side, t, 1)) &&
            (isCapture(n.last) || b.seeOfSquare(n.last.to) == 0))
            return 96;
        if (onT == EMPTY && n.ply > 1 && popCount16(attack[t]) > popCount16(earlierAttacks(b, n.mover, t, 2)) &&
            b.see(Move{uint8_t(from), uint8_t(queenCode), uint8_t(t), uint8_t(PROMOTION | EMPTY)}) >= 0 &&
            b.seeOfSquare(n.last.to) == 0)
            return 96;
    }
    return -1;
}

// Exchanges in progress: a recapture that settles the square, or captures answered by captures.
int exchanges(const NodeView& n) {
    const CVBoard& b = n.b;
    const Move last = n.last, prev = n.prev;
    if (last.to == prev.to && isCapture(prev) && n.ours[last.to] == 0 && n.theirs[last.to] == 0 &&
        pieceValue(last.captured()) == pieceValue(prev.captured()))
        return RECAPTURE_EXTENSION[gamePhase(*b.state)];
    if (!isCapture(last) || !isCapture(prev)) return -1;
    const int lastValue = pieceValue(last.captured()), prevValue = pieceValue(prev.captured());
    if (lastValue == prevValue && last.to == prev.to) return 64;
    if (lastValue == prevValue && lastValue >= 340 && last.to != prev.to) return 48;
    if (n.ply > 3 && b.state->materialBalance == b.state[-4].materialBalance && last.to != prev.to &&
        b.seeOfSquare(last.to) == 0 && b.seeOfSquare(prev.to) == 0)
        return 96;
    return 0;
}

// A piece stepped out of an attack by something cheaper that our last move set up.
int flight(const NodeView& n) {
    const CVBoard& b = n.b;
    const Move last = n.last;
    if (last.flags & (CAPTURE | EN_PASSANT | CASTLE) || typeOf(last.piece) == PAWN) return -1;
    const uint16_t* ours = n.ours;
    const uint16_t* theirs = n.theirs;
    if (ours[last.to] != 0 || ours[last.from] <= earlierAttacks(b, n.side, last.from, 2)) return -1;
    if (theirs[n.prev.to] != 0 && ours[n.prev.to] == 0) return -1;
    int cheapest = pieceValue(KING);
    for (unsigned bits = ours[last.from]; bits; bits &= bits - 1) {
        const int v = pieceValue(b.pieces[n.side * 16 + std::countr_zero(bits)].code);
        if (v < cheapest) cheapest = v;
    }
    if (cheapest >= pieceValue(last.piece)) return -1;
    return FLEE_EXTENSION[typeOf(last.piece)];
}

}  // namespace

// 2. Check, by how hard it is to meet.
int checkExtension(const CVBoard& b) { return CHECK_EXTENSION[checkBits(viewOf(b))]; }

// 3. to 8. The quieter threats, the first that applies.
int quietThreatExtension(const CVBoard& b) {
    const NodeView n = viewOf(b);
    if (int e = queenNearKing(n); e >= 0) return e;
    if (int e = sliderPin(n); e >= 0) return e;
    if (int e = pawnPush(n); e >= 0) return e;
    if (int e = promotionThreat(n); e >= 0) return e;
    if (n.ply > 1) {
        if (int e = exchanges(n); e >= 0) return e;
        if (int e = flight(n); e >= 0) return e;
    }
    return 0;
}

int nodeExtensionByEveryRule(const CVBoard& b) {
    if (b.ply < 1) return 0;
    if (extension_screen::leavesPawnEnding(b, b.list[-1].movePlayed)) return PAWN_ENDING_EXTENSION;
    if (b.list->inCheck) return checkExtension(b);
    return quietThreatExtension(b);
}

}  // namespace varnek
