// The engine's C++ face for the programs of this project: the object behind the nineteen
// exported functions, with what those cannot carry besides. One Engine owns one controller (its
// boards, evaluation, tables, searcher, clock and log); several can live in one process.
//
// Beyond the host's exports it takes the clock to the millisecond, a node budget, a mate to look
// for and the root moves to search, reports to an observer with a context, answers the best move
// of a search, and completes main lines from its transposition table.
//
// Threads: one caller drives the engine (position, clock, searches). A search runs on whichever
// thread calls runSearch (or search), and its reports come on that thread; stop() and
// ponderHit() may come from any thread once beginSearch has returned. Destroying the engine
// stops a running search and waits for its end.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/board/types.h"
#include "engine/interface/search_observer.h"
#include "engine/interface/varnek_api.h"
#include "engine/time/time_control.h"

namespace varnek {

class CVBoard;
class EngineController;

struct EngineSettings {
    int32_t hashKilobytes = 64 * 1024;
    std::string folder;           // where the log goes, ending in a path separator
    bool log = false;             // write the log merovant.NNN there
    int32_t tablebasePieces = 0;  // the most pieces the tables cover (0: none)
    int32_t processors = 1;       // only written to the log
    // The host's callbacks: the tablebase probe (TBProbeList), and the reports unless `observer`
    // is set. Unset callbacks are never called.
    CallbackRecord callbacks{};
    SearchObserver* observer = nullptr;
};

// One search's request beyond the clock.
struct SearchRequest {
    int lines = 1;       // lines to analyse; the engine gives several in infinite mode only
    bool ponder = false;
    uint64_t nodes = 0;  // stop after about this many nodes; 0: no limit
    int mateMoves = 0;   // stop once a mate in this many moves or fewer is proven; 0: none
    // Coordinate texts of the root moves to search; empty: every legal move.
    std::vector<std::string> rootMoves;
};

struct SearchResult {
    Move move = NO_MOVE;  // NO_MOVE without a legal move (or in an illegal position)
    Score score = 0;      // the side to move's view, in the search's scale
    uint32_t nodes = 0;   // nodes of every thread, counted modulo 2^32
};

class Engine {
public:
    explicit Engine(const EngineSettings& settings);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static const char* version();
    static const char* author();
    // The engine's option lines, ended by an empty text.
    static const char* const* optionLines();

    // Kilobytes the hash tables took.
    int32_t hashKilobytes() const { return allocatedKilobytes_; }
    // Who hears the reports from now on (null: the host's callbacks); between searches only.
    void setObserver(SearchObserver* observer);

    // ---- Between searches ----
    // The game: a start position and the moves since. Refused texts change nothing (the reason
    // goes to the error stream and the log).
    void setPosition(const char* fen);
    void setStartPosition();
    void enterMove(const char* move);
    // The option lines' options by name and value text; a bad value is refused in the log.
    void setOption(const char* name, const char* value);
    // Threads of the next searches (1 to 256): the main search and helpers beside it. Waits
    // for a running search to end.
    void setThreads(int threads);
    int threads() const;
    void clearHash();
    // The clock of the next search, and the moves and time the engine has used in this game.
    void setClock(const GameClock& clock);
    void setUsed(int32_t moves, int64_t usedMs);

    // ---- A search ----
    // Sets the search up on the caller's thread: its lines, time limits and limits; from here on
    // stop() and ponderHit() reach it. Root-move texts that name no legal move are left out and
    // answered; when none is left, every legal move is searched.
    std::vector<std::string> beginSearch(const SearchRequest& request);
    // Runs the search begun last until it ends, on the caller's thread.
    SearchResult runSearch();
    SearchResult search(const SearchRequest& request);
    void stop();
    void ponderHit();
    // The running search's nodes on every thread (modulo 2^32) as the threads last published
    // them, a few thousand nodes behind; from any thread once beginSearch has returned.
    uint32_t nodesSoFar() const;

    // The line from the current position: `line` (ended by an invalid move or NULL_MOVE) as far
    // as it is legal, then the transposition table's moves up to `wanted` moves in all, ending
    // at a repeated position, and with the mating move when the line ends one move short of the
    // mate in `matePlies` plies (0: none) its score announces. Only from the searching thread
    // during a report, or between searches.
    std::vector<Move> completeLine(const Move* line, int wanted, int matePlies = 0);

    // The internals, for the engine's own tools and tests.
    EngineController& controller() { return *controller_; }

private:
    std::unique_ptr<EngineController> controller_;
    std::unique_ptr<CVBoard> lineBoard_;  // a work board for completing lines
    int32_t allocatedKilobytes_ = 0;
    std::mutex searchMutex_;  // held while a search runs
};

}  // namespace varnek
