// The interface board: reads position and move texts into a plain square array that the
// controller then hands to the engine board. It plays move texts as written; outside input is
// checked first (position_check.h), moves against the legal moves of the position.
#pragma once

#include <cstdint>

namespace varnek {

class CVBoard;

class PositionBoard {
public:
    PositionBoard();

    void setFen(const char* text);
    void setStartPosition();
    // Plays one move in coordinate text (e2e4, e7e8q, e1g1) or "null". Returns true when the
    // move is reversible: no pawn move, capture, promotion, castling or en-passant capture.
    // Text outside the move format changes nothing (callers check with isMoveTextInFormat).
    bool enterMove(const char* text);
    // Sets the engine board up with this position (at the engine board's ply 0).
    void loadInto(CVBoard& board) const;

    uint8_t squares[128];  // piece codes on the board, OFF_BOARD in the off-board half
    uint8_t sideToMove;
    uint8_t opponent;
    uint8_t castleRights;
    uint8_t epSquare;
};

// Four characters naming two on-board squares (file a..h in either case, rank 1..8), optionally
// followed by one promotion letter q, r, b or n in either case; or exactly "null".
bool isMoveTextInFormat(const char* text);

}  // namespace varnek
