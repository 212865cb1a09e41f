// Position intake: each text is read on the interface board, copied to the engine board, and
// the keys of the game since its last irreversible move are kept for the repetition test.
//
// Text that would break the boards (garbled FEN, a position without its kings, move text
// outside the format or a move that is not one of the position's legal moves) is refused: the
// game entered so far stays as it was, and the refusal goes to the log and the error stream.
// A position whose side to move could take the king is kept: the search answers it as illegal.
#include <cassert>
#include <cstdio>
#include <cstring>

#include "engine/board/position_check.h"
#include "engine/interface/engine_controller.h"

namespace varnek {

void EngineController::refuse(const char* what, const char* text, const char* reason) {
    char message[300];
    std::snprintf(message, sizeof message, "Refused %s \"%.160s\": %s", what, text ? text : "(null)", reason);
    std::fprintf(stderr, "Varnek: %s\n", message);
    logFile.printf("%s\n", message);
}

void EngineController::loadEngineBoard() {
    loadInto(*board);
}

// Keeps the newest keys when a run of reversible moves would crowd out the search path.
void EngineController::appendGameKey() {
    if (keyHistoryCount >= MAX_GAME_KEYS) {
        for (int i = 1; i < keyHistoryCount; ++i) keyHistory[i - 1] = keyHistory[i];
        --keyHistoryCount;
    }
    keyHistory[keyHistoryCount++] = board->state->hashKey;
}

void EngineController::setPosition(const char* text) {
    std::string error = checkPositionText(text);
    if (!error.empty()) return refuse("position", text, error.c_str());
    setFen(text);
    keyHistoryCount = 0;
    loadEngineBoard();
    appendGameKey();
}

void EngineController::setStartPosition() {
    PositionBoard::setStartPosition();
    keyHistoryCount = 0;
    loadEngineBoard();
    appendGameKey();
}

void EngineController::enterMove(const char* text) {
    // 1. Only a legal move of the current position, which the engine board holds, or "null".
    //    Applied as written, any other move could leave the boards in a state make cannot handle.
    assert(board->ply == 0);
    if (std::string error = checkMoveText(*board, text); !error.empty()) return refuse("move", text, error.c_str());
    // 2. Played on a copy of the interface board, kept only within the board's limits.
    PositionBoard next = *this;
    bool reversible = next.enterMove(text);
    if (const char* reason = checkBoardLimits(next.squares)) return refuse("move", text, reason);
    // 3. The game goes on from the new position.
    static_cast<PositionBoard&>(*this) = next;
    loadEngineBoard();
    if (!reversible) keyHistoryCount = 0;
    appendGameKey();
    board->state->halfmoveClock = static_cast<uint16_t>(keyHistoryCount - 1);
}

}  // namespace varnek
