// One UCI conversation with the engine library. The reader (whoever calls handleLine) parses the
// commands and sets the engine up between searches; each search runs VarnekAnalyse on a worker
// thread, and a watch thread stops it on the front end's own time limit. While a search runs,
// the reader still answers isready and passes stop, ponderhit and quit to the engine.
//
// The engine reports through plain callbacks without a context word, and a loaded engine
// library holds one controller, so one session at a time is active in a process.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <iosfwd>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "uci/clock_mapping.h"
#include "uci/engine_functions.h"
#include "uci/game_check.h"
#include "uci/uci_options.h"

namespace varnek::uci {

struct SessionSettings {
    int hashMegabytes = DEFAULT_HASH_MB;  // the Hash option's default
    int64_t currentMoveDelayMs = 1000;    // "info currmove" lines only once a search ran this long
    std::string logFolder = "./";         // where the engine's log goes when LogFile is on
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

class UciSession {
public:
    UciSession(const EngineFunctions& engine, std::ostream& out, SessionSettings settings = {});
    ~UciSession();
    UciSession(const UciSession&) = delete;
    UciSession& operator=(const UciSession&) = delete;

    // Handles one command line; false once the session has quit.
    bool handleLine(const std::string& line);
    // Reads commands until "quit" or the end of the input, then ends any search.
    void run(std::istream& in);
    // Blocks until no search is running (its bestmove written). Only safe to call when the
    // running search ends by itself or a stop is on its way.
    void waitForSearchEnd();
    // Blocks until the running search's VarnekAnalyse returned (its bestmove may still wait for
    // stop or ponderhit).
    void waitForEngineReturn();

    // Engine callbacks, routed here from the plain functions the engine calls.
    void onNodes(int64_t nodes);
    void onDepth(int depth, int selectiveDepth);
    void onMove(const char* move, int number, int count);
    void onMainline(const char* line, int score);
    void onText(const char* text);

private:
    using Clock = std::chrono::steady_clock;

    // What the worker learns from the reports of one search (touched only by the thread in
    // VarnekAnalyse, then read by the same worker for the bestmove).
    struct SearchReports {
        int depth = 0, selDepth = 0;
        int64_t nodes = 0;
        int lastMoveNumber = 0;  // a number not above the last one starts the root search of a line
        int line = 0;            // 0 the main line, k the (k+1)-th line of a multi-line analysis
        std::vector<std::string> bestLine;  // the last main line of line 0
        std::string firstMove;              // the first root move shown
    };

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

    void searchWorker(bool ponder, int lines);
    void watchWorker();
    void requestStopLocked();
    void thinkBegan();
    int64_t elapsedMs() const;

    const EngineFunctions& engine_;
    Output out_;
    SessionSettings settings_;
    OptionTable options_;
    GameCheck game_;
    bool engineStarted_ = false;
    bool quit_ = false;
    bool tablebasesOpen_ = false;  // this session is a user of the probing code (while the engine runs)

    // Clock use of the current game, for VarnekSetUsed.
    int64_t gameMsUsed_ = 0;  // guarded by mutex_ (the worker adds to it)
    int lastMovesPlayed_ = 0;

    // The running search. Guarded by mutex_ unless said otherwise.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread worker_, watch_;
    bool searching_ = false;      // from go until the bestmove is written
    bool engineDone_ = false;     // VarnekAnalyse returned
    bool stopRequested_ = false;  // stop, quit or the front end's time limit
    bool pondering_ = false;      // a ponder search before its ponderhit
    bool ponderHit_ = false;
    bool untilStop_ = false;      // the bestmove waits for stop
    bool timedGame_ = false;      // the search spends the game clock
    bool deadlineArmed_ = false;
    Clock::time_point deadline_;
    int64_t stopAfterMs_ = -1;
    std::atomic<bool> thinking_{false};  // the engine began its search proper (after its own resets)
    Clock::time_point searchStart_;      // written before the worker starts, read by it
    Clock::time_point clockStart_;       // go, or the ponderhit
    std::string fallbackMove_;           // a legal move, or empty when there is none
    SearchReports reports_;
};

}  // namespace varnek::uci
