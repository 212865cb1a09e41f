// King and pawn against king: the positions in which the pawn runs home. The pawn's king stands
// still and only takes squares from the lone king; the lone king moves, or waits when every move
// loses, and takes the pawn or the new queen when it can.
//
// Frame: 0x88 squares rank * 16 + file with the pawn moving towards rank 0, the pawn's king on
// the files a-d (the others are probed mirrored). Word ((rank(p) - 1) * 8 + file(p)) * 128 +
// rank(a) * 16 + file(a) * 2 + side, with a the lone king and side 1 when the pawn's side is to
// move; bit rank(b) * 4 + file(b), with b the pawn's king.
#include "engine/eval/kpk.h"

#include <cassert>
#include <cstring>

#include "engine/board/types.h"

namespace varnek {

uint32_t kpkTable[6144];

namespace {

constexpr int FRAME_FLIP_RANKS = 112, FRAME_FLIP_FILES = 7;
constexpr int FIRST_PAWN_SQUARE = 16, LAST_PAWN_SQUARE = 103;  // ranks 1 to 6 of the frame
constexpr int START_RANK_FIRST_SQUARE = 88;                     // below: a single step is made
// In frame order, the order in which the lone king's steps are tried.
constexpr int frameKingSteps[8] = {-17, -15, -16, -1, 1, 15, 17, 16};

inline bool inFrame(int sq) { return (sq & 0x88) == 0; }
inline int frameRank(int sq) { return sq >> 4; }
inline int frameFile(int sq) { return sq & 7; }
inline int frameDistance(int s, int t) {
    const int ranks = frameRank(s) > frameRank(t) ? frameRank(s) - frameRank(t) : frameRank(t) - frameRank(s);
    const int files = frameFile(s) > frameFile(t) ? frameFile(s) - frameFile(t) : frameFile(t) - frameFile(s);
    return ranks > files ? ranks : files;
}

inline int wordIndex(int loneKing, int pawn, int side) {
    return ((frameRank(pawn) - 1) * 8 + frameFile(pawn)) * 128 + frameRank(loneKing) * 16 + frameFile(loneKing) * 2 +
           side;
}
inline int bitIndex(int pawnKing) { return frameRank(pawnKing) * 4 + frameFile(pawnKing); }

bool loneKingToMove(int a, int p, int b, int building);

// The pawn's side to move: it pushes the pawn. Positions that cannot arise count as won, so
// that the lone king never chooses them.
bool pawnSideToMove(int a, int p, int b, int building) {
    if (!inFrame(a) || frameDistance(a, b) == 1 || a == p - 17 || a == p - 15) return true;
    if (a == p) return false;  // the lone king has taken the pawn
    if (p < 8) return true;    // promoted
    const int next = p - 16;
    if (a == next || b == next) return false;
    // The lone king behind the pawn can never catch it.
    if (frameRank(a) > frameRank(p) && (frameRank(b) >= frameRank(p) || frameFile(b) != frameFile(p))) return true;
    if (p < START_RANK_FIRST_SQUARE) return loneKingToMove(a, next, b, building);
    const int twoAhead = p - 32;
    return a != twoAhead && b != twoAhead && loneKingToMove(a, twoAhead, b, building);
}

// The lone king to move: won only when every step loses and waiting would lose as well.
// Pawn squares nearer to promotion than the one being built are already in the table.
bool loneKingToMove(int a, int p, int b, int building) {
    if (p >= FIRST_PAWN_SQUARE && p < building) return (kpkTable[wordIndex(a, p, 0)] >> bitIndex(b)) & 1;
    for (int d : frameKingSteps)
        if (!pawnSideToMove(a + d, p, b, building)) return false;
    return pawnSideToMove(a, p, b, building);
}

inline int toFrame(int boardSquare) { return (boardSquare & 7) * 16 + (boardSquare >> 4); }

}  // namespace

void buildKpkTable() {
    std::memset(kpkTable, 0, sizeof kpkTable);
    for (int p = FIRST_PAWN_SQUARE; p <= LAST_PAWN_SQUARE; ++p) {
        if (!inFrame(p)) continue;
        for (int a = 0; a < 128; ++a) {
            if (!inFrame(a)) continue;
            for (int b = 0; b < 128; ++b) {
                if (!inFrame(b) || frameFile(b) > 3) continue;
                const uint32_t bit = 1u << bitIndex(b);
                if (pawnSideToMove(a, p, b, p)) kpkTable[wordIndex(a, p, 1)] |= bit;
                if (loneKingToMove(a, p, b, p)) kpkTable[wordIndex(a, p, 0)] |= bit;
            }
        }
    }
}

bool probeKpk(int stm, int pawnSide, int loneKing, int pawn, int pawnKing) {
    const int flipRanks = pawnSide == WHITE ? FRAME_FLIP_RANKS : 0;
    int a = toFrame(loneKing) ^ flipRanks;
    int p = toFrame(pawn) ^ flipRanks;
    int b = toFrame(pawnKing) ^ flipRanks;
    if (frameFile(b) >= 4) {
        a ^= FRAME_FLIP_FILES;
        p ^= FRAME_FLIP_FILES;
        b ^= FRAME_FLIP_FILES;
    }
    assert(frameRank(p) >= 1 && frameRank(p) <= 6);
    const int side = stm == pawnSide ? 1 : 0;
    return (kpkTable[wordIndex(a, p, side)] >> bitIndex(b)) & 1;
}

}  // namespace varnek
