// The one object behind the exported functions: it owns the interface board (its base part),
// the engine board, the evaluation, the search tables and the searcher, the game's key history,
// the clock state, the log file and the copy of the caller's callbacks.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/board/cv_board.h"
#include "engine/board/position_board.h"
#include "engine/eval/evaluator.h"
#include "engine/interface/engine_log.h"
#include "engine/interface/search_limits.h"
#include "engine/interface/search_observer.h"
#include "engine/interface/varnek_api.h"
#include "engine/search/search_threads.h"
#include "engine/search/searcher.h"
#include "engine/search/transposition_table.h"
#include "engine/time/time_control.h"

namespace varnek {

inline constexpr size_t CACHE_LINE = 64;
inline constexpr int KEY_HISTORY_SLOTS = 162;
// The search appends one key per ply on its path (at most the board's stack depth); the game's
// own run of reversible moves keeps the rest, oldest keys dropped first.
inline constexpr int SEARCH_PATH_KEYS = PLY_RECORDS;
inline constexpr int MAX_GAME_KEYS = KEY_HISTORY_SLOTS - SEARCH_PATH_KEYS;

inline constexpr const char* VERSION_TEXT = "Merovant 1.6.2";
inline constexpr const char* AUTHOR_TEXT = "Ilse Varnek + Tomas Brenner";
inline constexpr const char* KING_SAFETY_OPTION = "option name King Safety type spin min 50 max 150 default 100";
inline constexpr const char* THREADS_OPTION = "option name Threads type spin min 1 max 256 default 1";

class EngineController : public PositionBoard {
public:
    // Builds everything in its fixed order; the log is opened when logOn is nonzero.
    EngineController(const char* folder, bool logOn);
    ~EngineController();
    EngineController(const EngineController&) = delete;
    EngineController& operator=(const EngineController&) = delete;

    // ---- Position intake (refuses text that would break the boards; keeps the game then) ----
    void setPosition(const char* text);
    void setStartPosition();
    void enterMove(const char* text);

    // ---- Requests from other threads: they only write flags the search polls ----
    void stopAnalyse();
    void ponderingOff();

    // ---- Hash tables ----
    // Divides hashMegabytes among the tables and creates them empty; answers the kilobytes taken.
    int32_t SetupHashTables();
    // Empties every table and forgets the time-control memory; the sizes stay.
    void ClearHashTables();

    // ---- Search threads (search_threads_setup.cpp) ----
    // Threads of the next searches, 1 to MAX_SEARCH_THREADS (1: the main search alone); between
    // searches. Helpers get evaluation caches as large as the main search's while they fit.
    void SetThreads(int threads);
    void AllocateHelperCaches();
    int Threads() const { return helpers->count() + 1; }
    // The main search starts its helpers before it iterates and stops them when it ends.
    void StartHelpers();
    void StopHelpers() { helpers->stop(); }
    uint32_t HelperNodes() const { return helpers->nodes(); }
    // Nodes of the current search on every thread, as last published; from any thread.
    uint32_t PublishedNodes() const { return publishedMainNodes.load(std::memory_order_relaxed) + HelperNodes(); }

    // ---- One search (analyse.cpp) ----
    // The whole search on the caller's thread, as the host asks for it.
    void Analyse(int32_t ponder, int32_t lines);
    // Its two halves: the setup (lines, time limits, flags; a stop request from now on reaches
    // the search) and the search itself, which answers the best move and its score.
    void BeginAnalyse(int32_t ponder, int32_t lines);
    Move RunAnalyse(Score& score);

    // ---- Clock (engine/time/): setters, limits of one search and the checks the search polls ----
    // The clock of the next search to the millisecond; the whole-second setters of the host
    // fill the same record.
    void SetClock(const GameClock& clock);
    void SetTime(int32_t moves, int32_t seconds);
    void SetBlitz(int32_t seconds, int32_t secondsPerMove);
    void SetDepth(int32_t depth);
    void SetInfinite();
    void SetUsed(int32_t moves, int32_t seconds);
    void SetUsedTime(int32_t moves, int64_t usedMs);
    void ComputeTimeLimits();
    bool TimeUpBeforeIteration();
    bool TimeUpAtRoot();
    bool TimeUpInSearch();
    void DecreaseTimeLimits(int percent);
    void AdjustTimeLimits(int percent, int trend);
    // The clock's part of a main-line report: kind 0 new line, 1 fail high, -1 fail low; the
    // score as reported and the line's text.
    void NewPvTimeStep(int kind, int score, const char* lineText);

    // ---- Reports ----
    void WriteLog(const char* text) { logFile.write(text); }
    void showText(const char* text) const { observer->showText(text); }

    // Flags read afresh at every poll of the search; written from the caller's other thread.
    // Every search thread reads stopRequested after each child search, so the flags keep a
    // cache line of their own, away from what the main search writes at every node.
    alignas(CACHE_LINE) std::atomic<uint8_t> stopRequested{0};
    std::atomic<int32_t> stopReason{0};  // 0 none, 1 stop request, 2 time or end of pondering
    std::atomic<uint8_t> timeUpWhilePondering{0};
    std::atomic<uint8_t> pondering{0};
    alignas(CACHE_LINE) uint8_t softStopAllowed = 0;  // the soft limits may end the search; the search sets it
    // The main search's node count as of its last look at the clock, for readers on other threads.
    std::atomic<uint32_t> publishedMainNodes{0};
    int16_t keyHistoryCount = 0;
    uint64_t keyHistory[KEY_HISTORY_SLOTS] = {};
    std::unique_ptr<CVBoard> board;
    std::unique_ptr<Evaluator> evaluator;
    std::unique_ptr<TranspositionTable> table;
    std::unique_ptr<Searcher> searcher;
    std::unique_ptr<SearchThreads> helpers;
    EngineLog logFile;
    int32_t hashMegabytes = 0;
    // The caller's callbacks: the tablebase probe, and the reports unless another observer is
    // set. The observer is never null.
    CallbackRecord callbacks{};
    HostCallbacks hostCallbacks{callbacks};
    SearchObserver* observer = &hostCallbacks;
    int32_t tablebasePieces = 0;
    // Node, mate and root-move limits of the next search; none unless a C++ caller sets them.
    SearchLimits limits;
    // The game's clock, the time-control memory, the limits of the current search and the
    // iteration counters (engine/time/).
    TimeControl timeControl;

private:
    void loadEngineBoard();
    void appendGameKey();
    void refuse(const char* what, const char* text, const char* reason);
    void logShortTable(const char* name, uint32_t taken, uint32_t wanted);
};

// The controller the exported functions forward to, null before VarnekInit: for tests and fuzz
// targets that check the board behind the exports. Not exported from the library.
EngineController* exportedController();

}  // namespace varnek
