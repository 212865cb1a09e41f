// The game the GUI set up, checked before any of it reaches the engine: the engine refuses bad
// positions and moves only on its error stream and log, while a UCI front end must answer them
// and keep the previous position. The check runs the engine's own position and move rules (its
// board code, linked in), so both sides refuse exactly the same texts; the engine that searches
// is the loaded library.
#pragma once

#include <string>
#include <vector>

#include "engine/board/cv_board.h"
#include "engine/board/position_board.h"
#include "uci/uci_command.h"

namespace varnek::uci {

class GameCheck {
public:
    GameCheck();

    // Empty when the position and every move are acceptable, and the game becomes the current
    // one; otherwise the reason, and the current game stays.
    std::string accept(const PositionCommand& game);

    const PositionCommand& game() const { return game_; }
    bool whiteToMove() const { return position_.sideToMove == WHITE; }
    // Moves the side to move has made before the current position, counted from the FEN's move
    // number.
    int movesPlayed() const { return moveNumber_ - 1; }
    // The legal moves of the current position in UCI text, in the engine generator's order.
    std::vector<std::string> legalMoves();

private:
    PositionCommand game_;
    PositionBoard position_;
    int moveNumber_ = 1;
    CVBoard board_{WORK_BOARD_PAWN_SUMMARIES};  // a work board for the checks; holds no state between calls
};

}  // namespace varnek::uci
