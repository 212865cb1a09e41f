#include "uci/game_check.h"

#include <charconv>

#include "engine/board/move_text.h"
#include "engine/board/perft.h"
#include "engine/board/position_check.h"
#include "engine/board/types.h"
#include "uci/info_format.h"

namespace varnek::uci {

namespace {

// The FEN's sixth field when it is a positive number, else 1.
int fenMoveNumber(const std::string& fen) {
    size_t at = 0;
    for (int field = 0; field < 5 && at != std::string::npos; ++field) {
        at = fen.find(' ', at);
        if (at != std::string::npos) ++at;
    }
    if (at == std::string::npos || at >= fen.size()) return 1;
    int number = 0;
    auto [end, error] = std::from_chars(fen.data() + at, fen.data() + fen.size(), number);
    return error == std::errc() && number > 0 ? number : 1;
}

}  // namespace

GameCheck::GameCheck() {
    position_.setStartPosition();
    position_.loadInto(board_);
}

std::string GameCheck::accept(const PositionCommand& game) {
    // 1. The position: well-formed, within the board's limits, and not one where the side to
    //    move could take the king (no move may be made there).
    PositionBoard position;
    int moveNumber = 1;
    if (game.startPosition) {
        position.setStartPosition();
    } else {
        if (std::string why = checkPositionText(game.fen.c_str()); !why.empty())
            return "illegal FEN \"" + game.fen + "\": " + why;
        position.setFen(game.fen.c_str());
        moveNumber = fenMoveNumber(game.fen);
    }
    position.loadInto(board_);
    if (sideToMoveCanTakeKing(board_))
        return "illegal position \"" + game.fen + "\": the side to move could take the king";

    // 2. Each move: one of the legal moves of the position reached, played as the engine plays it.
    for (size_t i = 0; i < game.moves.size(); ++i) {
        const std::string& move = game.moves[i];
        const std::string where = "move " + std::to_string(i + 1) + " \"" + move + "\"";
        if (move == "null" || move == "0000") return "illegal " + where + ": not a move of the game";
        if (std::string why = checkMoveText(board_, move.c_str()); !why.empty()) return "illegal " + where + ": " + why;
        PositionBoard next = position;
        next.enterMove(move.c_str());
        if (const char* why = checkBoardLimits(next.squares)) return "illegal " + where + ": " + why;
        if (position.sideToMove == BLACK) ++moveNumber;
        position = next;
        position.loadInto(board_);
    }
    game_ = game;
    position_ = position;
    moveNumber_ = moveNumber;
    return {};
}

std::vector<std::string> GameCheck::legalMoves() {
    position_.loadInto(board_);
    std::vector<PerftDivision> divisions;
    perftDivide(board_, 1, divisions);
    std::vector<std::string> moves;
    for (const PerftDivision& d : divisions) moves.push_back(uciMove(moveText(d.move)));
    return moves;
}

}  // namespace varnek::uci
