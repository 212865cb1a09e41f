// A small chess position of at most five men for the tablebase code: legal moves forward, the
// moves that could have led to a position (backward, for the retrograde generator), and the
// squares' symmetries. Squares are numbered rank * 8 + file (a1 = 0, h8 = 63).
#pragma once

#include <cstdint>

namespace varnek::tablebase {

inline constexpr int MAX_MEN = 5;
inline constexpr int WHITE = 0, BLACK = 1;
// Piece types, strongest first after the king; letters "KQRBNP".
enum PieceType : uint8_t { KING, QUEEN, ROOK, BISHOP, KNIGHT, PAWN, TYPE_COUNT };
inline constexpr char PIECE_LETTERS[] = "KQRBNP";
inline constexpr int NO_SQUARE = -1;

inline int fileOf(int sq) { return sq & 7; }
inline int rankOf(int sq) { return sq >> 3; }

// The men of a position; element order is the caller's (a table keeps its own layout).
struct Position {
    int men = 0;
    uint8_t type[MAX_MEN] = {};
    uint8_t colour[MAX_MEN] = {};
    uint8_t square[MAX_MEN] = {};
    int side = WHITE;
    int ep = NO_SQUARE;  // the square a pawn of the side to move may capture onto, or NO_SQUARE

    uint64_t occupied() const;
    int kingSquare(int c) const;
};

// One move: man `piece` goes to `to`; `captured` is the index of the man taken (or -1);
// `promotion` the new type of a pawn reaching the last rank (KING = none).
struct Move {
    uint8_t piece;
    uint8_t to;
    int8_t captured;
    uint8_t promotion;
};
inline constexpr int MAX_MOVES = 128;

// Whether square sq is attacked by a man of colour c (occupancy occ; men listed in p).
bool isAttacked(const Position& p, int sq, int c, uint64_t occ);
bool inCheck(const Position& p);
// Plausibility of the placement: distinct squares, no pawn on the first or last rank, the side
// not to move not in check. Everything else the tables store must satisfy this.
bool isLegalPlacement(const Position& p);

// Legal moves of the side to move (en passant included when p.ep is set); answers their count.
int legalMoves(const Position& p, Move* moves);
// The position after m: the captured man removed (later men move one element up), the other
// elements keep their order; no en-passant square is kept.
Position makeMove(const Position& p, const Move& m);

// The positions from which a move of the man `piece` that neither captures nor promotes leads
// to p (side to move is then the other one); checked for legal placement. Answers their count.
int predecessors(const Position& p, Position* out, int maxOut);

}  // namespace varnek::tablebase
