// The search's state, shared by the think driver, the main search and the quiescence and
// perpetual-check searches. It owns the principal-variation table and the perpetual-check
// table; the board, evaluator, transposition table and controller it works with are handed to
// every Think.
//
// One Searcher runs on one thread. The main search reports, watches the clock and answers the
// move; helper searchers (helper_search.cpp) search the same root on threads of their own, each
// with its own board, evaluator and key history, and meet the main search only in the shared
// transposition table.
#pragma once

#include <atomic>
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

inline constexpr int ONE_PLY = 128;                 // search depths count 1/128 ply
inline constexpr int MAX_SEARCH_PLY = 58;           // no node deepens from here: the ply records end at 60
inline constexpr uint16_t TIME_CHECK_INTERVAL = 5000;  // nodes between two looks at the clock
inline constexpr uint32_t NODE_LIMIT_CHECK_DIVISOR = 4;  // near a node budget: looks at a quarter of what is left
inline constexpr uint32_t HELPER_NODES_DIVISOR = 64;     // under a node budget a helper publishes at 1/64 of it
inline constexpr uint16_t DEEP_NODE_INTERVAL = 255;    // nodes between two deep-node samples
inline constexpr uint32_t DEEP_NODES_START = 200;
inline constexpr int MAX_SEARCH_THREADS = 256;
inline constexpr int HASH_MOVE_SEARCH_DEPTH = 832;  // internal deepening from six and a half plies

class Searcher {
public:
    // Root list unset (EMPTY_MOVE), both tables created, one line wanted.
    Searcher();
    ~Searcher() = default;
    Searcher(const Searcher&) = delete;
    Searcher& operator=(const Searcher&) = delete;

    // Part of clearing the hash tables: forgets every perpetual-check result.
    void ClearTables();

    // The objects of the main search: the controller's stop request, the controller's key
    // history for the search path.
    void Attach(EngineController* ctl, CVBoard* b, Evaluator* ev, TranspositionTable* tt);

    // ---- Think driver (think.cpp, root_search.cpp, search_reports.cpp) ----
    // Searches the board's position; the board is back in it on return. Answers the best move
    // (NO_MOVE when there is none or the position is illegal) and its score.
    Move Think(EngineController* ctl, CVBoard* b, Evaluator* ev, TranspositionTable* tt, Score& score);
    Move ThinkOnce(EngineController* ctl, CVBoard* b, Evaluator* ev, TranspositionTable* tt, Score& score);
    void BuildRootMoves();
    void OrderRootMoves();
    Move IterativeDeepening(Score& score);
    Move SearchRoot(int d, int alpha, int beta, int line, Score& score);
    int ResearchRootMove(int alpha, int beta, int v, int d, Move m, int line);
    void AfterIteration(Move m);
    // The main-line report: kind 0 a new line, +1 the first move failed high ("!"), -1 it failed
    // low ("?").
    void ReportNewPv(const Move* line, int score, int kind);
    // The callbacks, each skipped when the caller supplied none.
    void ShowDepth(int depth, int selective) const;
    void ShowMove(Move m, int number, int count) const;
    void ShowNodes() const;

    // ---- Search threads (helper_search.cpp) ----
    // A helper's search beside the main search: the same root list and iterative deepening, on
    // its own board, evaluator and copy of the game's keys, with the shared table. It reports
    // nothing, leaves the clock and the tablebases to the main search, skips some iterations
    // to search ahead of it, and ends with the main search's stop request or once `stopFlag` is
    // raised. `nodes` follows its node count.
    void Help(EngineController* ctl, CVBoard* b, Evaluator* ev, TranspositionTable* tt, int index,
              std::atomic<uint8_t>* stopFlag, const uint64_t* gameKeys, int gameKeyCount,
              std::atomic<uint32_t>* nodes);
    bool isHelper() const { return helperIndex != 0; }
    // The search ends: polled after every child search. Helpers end with the main search's
    // stop request too, so that they spend no budget while the main search winds up.
    // The main search's helpersEnd is a flag nobody raises, so both flags are read without a
    // test for the missing one.
    bool Stopped() const {
        return (stop->load(std::memory_order_relaxed) | helpersEnd->load(std::memory_order_relaxed)) != 0;
    }
    // The clock's checks and limits for the main search; a helper only looks at its stop flag
    // (and publishes its node count).
    bool TimeUpInSearch();
    bool TimeUpAtRoot();
    bool TimeUpBeforeIteration();
    void DecreaseTimeLimits(int percent);
    void AdjustTimeLimits(int percent, int trend);
    void AllowSoftStop(bool allowed);
    void ClearTimeUpWhilePondering();
    // A helper leaves out the iterations of its phase, so that helpers spread over depths.
    bool SkipsIteration(int depth) const;
    // Nodes of this search and of its helpers.
    uint32_t NodesOfAllThreads() const;

    // ---- Main search (search.cpp, node_extension.h, futility.h, search_pruning.cpp, tablebase_probe.cpp) ----
    Score Search(int depth, int alpha, int beta, int allowNull);
    // A losing horizon score of a side that has kept checking with one piece may be saved by
    // perpetual check. Scores at or above zero or betaW, and nodes too near the root for four
    // checks, are answered inline.
    int AdjustHorizonScore(int v, int betaW) {
        return v >= betaW || v >= 0 || board->ply <= 6 ? v : AdjustLosingHorizonScore(v);
    }
    int AdjustLosingHorizonScore(int v);
    // The move to try first when the table has none: from six and a half plies on, a
    // half-depth search of every move finds it, with the node on the search path for its
    // length; shallower nodes go without.
    Move FindHashMove(int depth, int beta, int allowNull) {
        if (depth < HASH_MOVE_SEARCH_DEPTH) return EMPTY_MOVE;
        AppendKey();
        const Move m = SearchForHashMove(depth, beta, allowNull);
        RemoveKey();
        return m;
    }
    Move SearchForHashMove(int depth, int beta, int allowNull);
    // True with the node's score when the tables know the position and the node may ask them.
    // Most nodes have more men than the tables cover and are turned away inline; without tables
    // (a board always has two kings) without counting them.
    bool ProbeTablebaseAtNode(Score& score) {
        if (tablebaseMen < 2) return false;
        const PlyState& st = *board->state;
        const int men = st.pieceCount[WHITE] + st.pieceCount[BLACK];
        return men <= tablebaseMen && ProbeTablebaseWithinReach(men, score);
    }
    bool ProbeTablebaseWithinReach(int men, Score& score);
    bool ProbeTablebase(Score& score);

    // ---- Quiescence, mate-in-one and perpetual check (quiesce.cpp, mate_in_one.cpp,
    //      perpetual_check.cpp, check_list.cpp) ----
    Score Quiesce(int alpha, int beta);
    // Quiesce past its first step, for a node whose line is already cleared and whose last move
    // is known to be legal (the horizon of Search).
    Score QuiesceLegalNode(int alpha, int beta);
    // Whether `side` mates at once; the ply's check list keeps the checks that do not mate but
    // threaten something. MateInOneAnswer gives the same answer and leaves the list empty.
    bool MateInOne(int side);
    bool MateInOneAnswer(int side);
    Score PerpetualCheck(int square);
    Score CheckerSearch(int square, int n);
    Score EvaderSearch(int square, int n);
    void AddCheck(Move m);
    bool PopCheck(Move& m);
    void GenerateChecksBy(int square, bool safeOnly);
    void OrderChecks(Move earlier, int landed);

    // ---- Shared by the searches (search_helpers.cpp) ----
    // Nodes until the next look at the clock: the usual interval, or fewer when a node limit
    // comes sooner.
    uint16_t TimeCheckInterval() const;
    // The king of the side not to move is attacked: the move that led here was illegal. The
    // attack masks stop at the king they reach, so this is exact.
    bool opponentKingAttacked() const {
        return board->attacksBy(board->sideToMove)[board->kingSquare[board->opponent]] != 0;
    }
    // A repetition, or more than a hundred reversible plies, unless the side to move is mated
    // then. Fewer than four reversible plies cannot repeat, so most nodes answer inline.
    bool IsDraw() {
        const int n = board->state->halfmoveClock;
        return n > 3 && IsDrawAfterReversiblePlies(n);
    }
    bool IsDrawAfterReversiblePlies(int n);
    bool IsRepetition(uint64_t key, int n) const;
    bool PieceEnPrise(int margin) const;
    // The static evaluation from the side to move's view.
    Score EvaluateForSideToMove(int alpha, int beta);
    // Points the board's make at the table's and the evaluation cache's slots (so each move
    // starts loading the slots of the position it leads to), or back at nothing when `on` is false.
    void PrefetchOnMake(bool on);
    // The search path's keys go on top of the game's in the controller's key history.
    void AppendKey() { pathKeys[(*pathKeyCount)++] = board->state->hashKey; }
    void RemoveKey() { --*pathKeyCount; }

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
    // The answer of the last Think, for callers that want it besides the reports.
    Move resultMove = NO_MOVE;
    Score resultScore = 0;

    // 0 for the main search, 1 and up for helpers.
    int helperIndex = 0;
    // Raised when the search must end: the controller's stop request, and for a helper also the
    // flag raised when the main search has ended (for the main search `neverRaised`, which
    // stays 0).
    const std::atomic<uint8_t>* stop = nullptr;
    std::atomic<uint8_t>* helpersEnd = &neverRaised;
    // The game's keys since the last irreversible move with the search path's on top: the
    // controller's key history for the main search, the helper's own copy for a helper.
    // The most men the main search asks the tablebases about (the controller's setting, read
    // when the search starts); 0 in helpers, which never ask.
    int32_t tablebaseMen = 0;
    uint64_t* pathKeys = nullptr;
    int16_t* pathKeyCount = nullptr;
    // A helper's node count as the main search may read it (null for the main search).
    std::atomic<uint32_t>* publishedNodes = nullptr;

private:
    // The main search's end-of-helpers flag: never stored to.
    static inline std::atomic<uint8_t> neverRaised{0};
    // A helper's own key history.
    std::unique_ptr<uint64_t[]> ownKeys_;
    int16_t ownKeyCount_ = 0;
};

}  // namespace varnek
