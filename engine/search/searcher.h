// The search's state, shared by the think driver, the main search and the quiescence and
// perpetual-check searches. It owns the principal-variation table and the perpetual-check
// table; the board, evaluator, transposition table and controller it works with are handed to
// every Think.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/board/cv_board.h"
#include "engine/board/types.h"
#include "engine/search/pv_table.h"
#include "engine/search/quiesce_table.h"

namespace varnek {

class EngineController;
class Evaluator;
class TranspositionTable;

// The root list is as long as a ply's move list.
inline constexpr int MAX_ROOT_MOVES = MAX_MOVES;

class Searcher {
public:
    // Root list unset (EMPTY_MOVE), both tables created, one line wanted.
    Searcher();
    ~Searcher() = default;
    Searcher(const Searcher&) = delete;
    Searcher& operator=(const Searcher&) = delete;

    // Part of clearing the hash tables: forgets every perpetual-check result.
    void ClearTables();

    EngineController* controller = nullptr;
    CVBoard* board = nullptr;
    Evaluator* evaluator = nullptr;
    TranspositionTable* table = nullptr;
    std::unique_ptr<PvTable> pvTable;
    int16_t rootCount = 0;
    Move rootMoves[MAX_ROOT_MOVES];
    int16_t rootScores[MAX_ROOT_MOVES] = {};  // goes with rootMoves: ordering keys, then search scores
    int16_t aliveMoves = 0;                   // root moves of this root search scoring above the mate bound
    int16_t lines = 1;
    int16_t iterDepth = 0;
    int16_t selDepth = 0;
    int16_t stableIterations = 0;
    uint32_t lineStartNodes = 0;
    uint32_t firstMoveNodes = 0;
    uint16_t timeCheckCountdown = 0;
    uint16_t deepNodeCountdown = 0;
    uint32_t deepNodes = 0;
    std::unique_ptr<QuiesceTable> quiesceTable;
};

}  // namespace varnek
