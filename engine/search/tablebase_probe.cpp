// Tablebase probes through the caller's callback: which nodes may ask, the position in list
// form, and the answer (moves to mate, or a draw) as a search score.
#include <cstdlib>

#include "engine/interface/engine_controller.h"
#include "engine/search/searcher.h"

namespace varnek {

namespace {

inline constexpr int MAX_OF_A_KIND = 4;
inline constexpr int DRAW_EDGE_BALANCE = 70;

// Board square (file * 16 + rank) to the tables' numbering (rank * 8 + file).
int tableSquare(int sq) { return rankOf(sq) * 8 + fileOf(sq); }

// Index of a piece type in the count list (pawn, knight, bishop, rook, queen) and the first
// element of its kind in the square list; the king has its own element 0.
int kindIndex(int type) {
    switch (type) {
        case PAWN: return 0;
        case KNIGHT: return 1;
        case BISHOP: return 2;
        case ROOK: return 3;
        case QUEEN: return 4;
        default: return -1;
    }
}

// Moves to mate become scores that rank a quicker mate higher; a draw leans slightly toward the
// side ahead in material.
int tableScore(int r, int side, int balance) {
    if (r > 0) return MATE - 1 - 2 * r;
    if (r < 0) return (-16001 - r) * 2;
    if (balance > DRAW_EDGE_BALANCE) return side == WHITE ? 1 : -1;
    if (balance < -DRAW_EDGE_BALANCE) return side == WHITE ? -1 : 1;
    return 0;
}

}  // namespace

// The men on the board are within the tables' reach (tablebaseMen, which is 0 in helpers: the
// tablebase callback serves the main search's thread only).
bool Searcher::ProbeTablebaseWithinReach(int men, Score& score) {
    const CVBoard& b = *board;
    const int ply = b.ply;
    if (iterDepth < 4) return false;
    if (!(men < 5 || ply <= iterDepth || ply <= 9)) return false;
    if (ply >= 4) {
        const Move last = b.moveLists[ply - 1].movePlayed;
        if (!(last.flags & (CAPTURE | PROMOTION))) return false;
    }
    Score s;
    if (!ProbeTablebase(s)) return false;
    if (std::abs(s) > MATE_BOUND) s = static_cast<Score>(s > 0 ? s - ply : s + ply);
    score = s;
    return true;
}

bool Searcher::ProbeTablebase(Score& score) {
    const TBProbeListFn probe = controller->callbacks.TBProbeList;
    if (!probe) return false;
    const CVBoard& b = *board;
    int32_t counts[10] = {};
    int32_t squares[2][24] = {};
    for (int colour = WHITE; colour <= BLACK; ++colour) {
        for (const PieceEntry* e = b.firstPiece[colour]; e; e = e->next) {
            const int type = typeOf(e->code);
            if (type == KING) {
                squares[colour][0] = tableSquare(e->square);
                continue;
            }
            const int kind = kindIndex(type);
            int32_t& count = counts[colour * 5 + kind];
            if (count == MAX_OF_A_KIND) return false;  // the list form has no room for a fifth
            squares[colour][4 + kind * 4 + count++] = tableSquare(e->square);
        }
    }
    const int ep = b.state->epSquare ? tableSquare(b.state->epSquare) : 0;
    int32_t result = 0;
    if (probe(counts, squares[WHITE], squares[BLACK], b.sideToMove, ep, &result) == 0) return false;
    score = static_cast<Score>(tableScore(result, b.sideToMove, b.state->materialBalance));
    return true;
}

}  // namespace varnek
