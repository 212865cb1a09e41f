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

    // ---- Think driver (think.cpp, root_search.cpp, report.cpp) ----
    // Searches the board's position; the board is back in it on return. Answers the best move
    // (NO_MOVE when there is none or the position is illegal) and its score.
    Move Think(EngineController* ctl, CVBoard* b, Evaluator* ev, TranspositionTable* tt, Score& score);

    // ---- Main search (search.cpp, node_extension.cpp, search_helpers.cpp) ----
    Score Search(int depth, int alpha, int beta, int allowNull);

    // ---- Quiescence, mate-in-one and perpetual check (quiesce.cpp, mate_in_one.cpp,
    //      perpetual_check.cpp, check_list.cpp) ----
    Score Quiesce(int alpha, int beta);
    bool MateInOne(int side);
    Score PerpetualCheck(int square);
    Score CheckerSearch(int square, int n);
    Score EvaderSearch(int square, int n);
    void AddCheck(Move m);
    bool PopCheck(Move& m);
    void GenerateChecksBy(int square, bool safeOnly);
    void OrderChecks(Move earlier, int landed);

    // ---- Shared by the searches (search_helpers.cpp) ----
    // The king of the side not to move is attacked: the move that led here was illegal.
    bool opponentKingAttacked() const;
    bool IsDraw();
    bool IsRepetition(uint64_t key, int n) const;
    bool PieceEnPrise(int margin) const;
    // The static evaluation from the side to move's view.
    Score EvaluateForSideToMove(int alpha, int beta);
    // The search path's keys go on top of the game's in the controller's key history.
    void AppendKey();
    void RemoveKey();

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
