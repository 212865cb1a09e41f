// Pseudo-legality of moves from outside the generator (killers, hash moves): make trusts its
// move, so anything that did not come from this position's generator is checked here first. King
// safety is left to the caller, as for generated moves.
#include <cstdio>

#include "engine/board/cv_board.h"
#include "engine/board/move_text.h"

namespace varnek {

namespace {

// The squares castling needs empty and unattacked, per king and target; squares on a1..h8.
struct CastleRule {
    uint8_t to;
    uint8_t right;
    uint8_t empty[3];  // must be EMPTY (unused entries repeat the first)
    uint8_t safe[2];   // must not be attacked by the other side
};
constexpr uint8_t F1 = 80, G1 = 96, B1 = 16, C1 = 32, D1 = 48;
constexpr uint8_t F8 = 87, G8 = 103, B8 = 23, C8 = 39, D8 = 55;
constexpr CastleRule castleRules[2][2] = {
    {{G1, WHITE_KINGSIDE, {F1, G1, F1}, {F1, G1}}, {C1, WHITE_QUEENSIDE, {B1, C1, D1}, {C1, D1}}},
    {{G8, BLACK_KINGSIDE, {F8, G8, F8}, {F8, G8}}, {C8, BLACK_QUEENSIDE, {B8, C8, D8}, {C8, D8}}},
};

bool castleIsLegal(const CVBoard& b, Move m) {
    const int colour = colourOf(m.piece);
    const uint16_t* enemy = b.attacksBy(colour ^ 1);
    for (const CastleRule& r : castleRules[colour]) {
        if (m.to != r.to) continue;
        if (!(b.state->castleRights & r.right) || b.list->inCheck) return false;
        for (uint8_t sq : r.empty)
            if (b.pieceAt[sq] != EMPTY) return false;
        return enemy[r.safe[0]] == 0 && enemy[r.safe[1]] == 0;
    }
    char text[LONG_MOVE_TEXT_SIZE];
    writeLongMoveText(m, text);
    std::fprintf(stderr, "VBoard: isLegal: illegal castlemove by %s %s\n", colour == WHITE ? "WK" : "BK", text);
    return false;
}

bool isOwnPiece(int code, int side) { return side == WHITE ? code < OFF_BOARD : (code >= BK && code <= BQ); }

}  // namespace

bool CVBoard::isLegal(Move m) const {
    // 1. Off-board from-squares (NO_MOVE, EMPTY_MOVE).
    if (!onBoard(m.from)) return false;
    // 2. En passant: the square must be the current e.p. square and the pawn in place.
    if (m.flags & EN_PASSANT) return m.to == state->epSquare && pieceAt[m.from] == m.piece;
    // 3. The target must hold what the move says it captures (EMPTY for no capture).
    if ((m.flags & 15) != pieceAt[m.to]) return false;
    // 4. Promotion: our pawn on from, a piece of our colour other than a pawn to come.
    if (m.flags & PROMOTION)
        return pieceAt[m.from] == (sideToMove * 8 | PAWN) && isOwnPiece(m.piece, sideToMove) &&
               typeOf(m.piece) != PAWN;
    // 5. The piece must stand on from, and its way must be open.
    if (m.piece != pieceAt[m.from]) return false;
    switch (m.piece) {
        case WK:
        case BK: return (m.flags & CASTLE) ? castleIsLegal(*this, m) : true;
        case WN:
        case BN: return true;
        case WB:
        case BB:
        case WR:
        case BR:
        case WQ:
        case BQ: {
            const int s = attackStep(m.piece, m.to - m.from);  // from `to` towards `from`
            return s != 0 && rayEnd(m.to, s) == m.from;
        }
        case WP: return m.to != m.from + 2 || pieceAt[m.from + 1] == EMPTY;
        case BP: return m.to != m.from - 2 || pieceAt[m.from - 1] == EMPTY;
        default: return false;
    }
}

}  // namespace varnek
