// One UCI conversation with an engine linked into the program. The reader (whoever calls
// handleLine) parses the commands and sets the engine up between searches; each search runs on a
// worker thread, and a watch thread stops it on the front end's own limit (movetime, and the
// guard against a flag fall) and tells the node count every second. While a search runs, the reader still answers isready and passes
// stop, ponderhit and quit to the engine.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/interface/engine.h"
#include "uci/clock_mapping.h"
#include "uci/game_check.h"
#include "uci/node_count.h"
#include "uci/uci_options.h"

namespace varnek::uci {

// Hands the session an engine for these settings (their observer is the session). By default
// each start builds a new one; a caller that runs many short sessions may keep engines and hand
// them out again, set up as new (tables cleared, the observer set).
using EngineSource = std::function<std::shared_ptr<Engine>(const EngineSettings&)>;

struct SessionSettings {
    int hashMegabytes = DEFAULT_HASH_MB;  // the Hash option's default
    int64_t currentMoveDelayMs = 1000;    // "info currmove" lines only once a search ran this long
    int64_t progressIntervalMs = 1000;    // an "info nodes" line this often while a search runs
    std::string logFolder = "./";         // where the engine's log goes when LogFile is on
    EngineSource engineSource;            // none: a new engine at each start
};

// Lines to the GUI, whole and flushed, from any thread.
class Output {
public:
    explicit Output(std::ostream& out) : out_(out) {}
    void line(const std::string& text);

private:
    std::ostream& out_;
    std::mutex mutex_;
};

class UciSession : private SearchObserver {
public:
    explicit UciSession(std::ostream& out, SessionSettings settings = {});
    ~UciSession() override;
    UciSession(const UciSession&) = delete;
    UciSession& operator=(const UciSession&) = delete;

    // Handles one command line; false once the session has quit.
    bool handleLine(const std::string& line);
    // Reads commands until "quit" or the end of the input, then ends any search.
    void run(std::istream& in);
    // Blocks until no search is running (its bestmove written). Only safe to call when the
    // running search ends by itself or a stop is on its way.
    void waitForSearchEnd();
    // Blocks until the running search's engine search returned (its bestmove may still wait for
    // stop or ponderhit).
    void waitForEngineReturn();

private:
    using Clock = std::chrono::steady_clock;

    // What the reports of one search tell (touched only by the searching thread, then read by
    // the same worker for the bestmove).
    struct SearchReports {
        int depth = 0, selDepth = 0;
        int64_t nodes = 0;
        int lastMoveNumber = 0;  // a number not above the last one starts the root search of a line
        int line = 0;            // 0 the main line, k the (k+1)-th line of a multi-line analysis
        std::vector<std::string> bestLine;  // the last main line of line 0, completed
    };

    // ---- Reports of the engine (SearchObserver), on the searching thread; texts also between
    //      searches on the reader's ----
    void showDepth(int depth, int selectiveDepth) override;
    void showMove(const char* move, int number, int count) override;
    void showNodes(uint32_t nodes) override;
    void showMainline(const MainLineReport& line) override;
    void showText(const char* text) override;

    void info(const std::string& text);
    void ensureEngine();
    void restartEngine();
    void stopEngine();
    int openTablebases();
    void closeTablebases();
    bool waitUntilIdle(const char* command);
    void joinSearch();

    void commandUci();
    void commandIsReady();
    void commandSetOption(const std::vector<std::string>& words);
    void commandUciNewGame();
    void commandPosition(const std::vector<std::string>& words);
    void commandGo(const std::vector<std::string>& words);
    void commandStop();
    void commandPonderHit();

    std::vector<std::string> checkedSearchMoves(const std::vector<std::string>& asked);
    void searchWorker();
    void watchWorker();
    void requestStopLocked();
    void showProgressLocked();
    std::string ponderMoveAfter(Move best);
    int64_t elapsedMs() const;

    Output out_;
    SessionSettings settings_;
    OptionTable options_;
    GameCheck game_;
    std::shared_ptr<Engine> engine_;
    bool quit_ = false;
    bool tablebasesOpen_ = false;  // this session is a user of the probing code (while the engine runs)

    // Clock use of the current game, for the engine's time rules.
    int64_t gameMsUsed_ = 0;  // guarded by mutex_ (the worker adds to it)
    int lastMovesPlayed_ = 0;

    // The running search. Guarded by mutex_ unless said otherwise.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread worker_, watch_;
    bool searching_ = false;      // from go until the bestmove is written
    bool engineDone_ = false;     // the engine's search returned
    bool stopRequested_ = false;  // stop, quit or the front end's limit
    bool pondering_ = false;      // a ponder search before its ponderhit
    bool untilStop_ = false;      // the bestmove waits for stop
    bool timedGame_ = false;      // the search spends the game clock
    bool deadlineArmed_ = false;
    Clock::time_point deadline_;
    int64_t stopAfterMs_ = -1;
    Clock::time_point searchStart_;  // written before the worker starts, read by it
    Clock::time_point clockStart_;   // go, or the ponderhit
    std::string fallbackMove_;       // a legal move, or empty when there is none
    WideNodeCount nodeCount_;        // the engine's readings, widened: from the search and the watch
    SearchReports reports_;
};

}  // namespace varnek::uci
