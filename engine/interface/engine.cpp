/*
 * Wraps one controller so that a host can set up a game, run searches and steer them from other
 * threads. searchMutex_ is held by beginSearch, by runSearch for the whole search, and by
 * setThreads, so these never overlap. stop, ponderHit and nodesSoFar take no lock and so work in
 * mid-search. A search goes through beginSearch, which fills the limits and resets the flags,
 * before runSearch hands control to the controller.
 */
#include "engine/interface/engine.h"

#include <cstdlib>
#include <cstring>

#include "engine/board/position_check.h"
#include "engine/interface/engine_controller.h"
#include "engine/interface/global_tables.h"
#include "engine/search/line_completion.h"

namespace varnek {

namespace {

const char* const optionList[] = {KING_SAFETY_OPTION, THREADS_OPTION, ""};

// A thread count as the option's text gives it: decimal digits only, 1 to MAX_SEARCH_THREADS.
bool readThreadCount(const char* text, int& threads) {
    // The length test keeps atoi far from overflow, and the digit test turns away signs and
    // spaces. So "256" gives 256, "007" gives 7, "300" fails the range test below and "0256" is
    // already too long.
    if (!text || !*text || std::strlen(text) > 3 || std::strspn(text, "0123456789") != std::strlen(text)) return false;
    const int value = std::atoi(text);
    if (value < 1 || value > MAX_SEARCH_THREADS) return false;
    threads = value;
    return true;
}

}  // namespace

// In the order the host's start has: tables, controller and log, callbacks, hash tables.
Engine::Engine(const EngineSettings& settings) {
    acquireEngineTables();
    controller_ = std::make_unique<EngineController>(settings.folder.c_str(), settings.log);
    EngineController& ctl = *controller_;
    ctl.logFile.printf("%d threads possible\n", settings.processors);
    ctl.callbacks = settings.callbacks;
    setObserver(settings.observer);
    // Must be set before SetupHashTables, which divides this figure among the tables. Whole
    // megabytes only: 65536 becomes 64, 1500 becomes 1.
    ctl.hashMegabytes = settings.hashKilobytes / 1024;
    allocatedKilobytes_ = ctl.SetupHashTables();
    ctl.tablebasePieces = settings.tablebasePieces;
    lineBoard_ = std::make_unique<CVBoard>(WORK_BOARD_PAWN_SUMMARIES);
}

Engine::~Engine() {
    stop();
    {
        // Waits for a running search to let go of the mutex, since the parts it uses are freed
        // next. The inner block ends at once so that the mutex is no longer locked when it is
        // itself destroyed.
        std::lock_guard<std::mutex> wait(searchMutex_);
    }
    lineBoard_.reset();
    controller_.reset();
    releaseEngineTables();
}

void Engine::setObserver(SearchObserver* observer) {
    EngineController& ctl = *controller_;
    ctl.observer = observer ? observer : &ctl.hostCallbacks;
}

const char* Engine::version() { return VERSION_TEXT; }
const char* Engine::author() { return AUTHOR_TEXT; }
const char* const* Engine::optionLines() { return optionList; }

void Engine::setPosition(const char* fen) { controller_->setPosition(fen); }
void Engine::setStartPosition() { controller_->setStartPosition(); }
void Engine::enterMove(const char* move) { controller_->enterMove(move); }

// Every option's value goes to the log. Threads sets the search threads; the evaluation reads
// no option.
void Engine::setOption(const char* name, const char* value) {
    controller_->logFile.printf("SetParam(Name=%s, Value=%s)\n", name ? name : "", value ? value : "");
    if (!name || std::strcmp(name, "Threads") != 0) return;
    int threads = 1;
    if (!readThreadCount(value, threads)) {
        controller_->logFile.printf("Threads: value refused (1 to %d)\n", MAX_SEARCH_THREADS);
        return;
    }
    setThreads(threads);
}

void Engine::setThreads(int threads) {
    std::lock_guard<std::mutex> wait(searchMutex_);
    controller_->SetThreads(threads);
}

int Engine::threads() const { return controller_->Threads(); }

void Engine::clearHash() { controller_->ClearHashTables(); }
void Engine::setClock(const GameClock& clock) { controller_->SetClock(clock); }
void Engine::setUsed(int32_t moves, int64_t usedMs) { controller_->SetUsedTime(moves, usedMs); }

std::vector<std::string> Engine::beginSearch(const SearchRequest& request) {
    std::lock_guard<std::mutex> hold(searchMutex_);
    EngineController& ctl = *controller_;
    SearchLimits& limits = ctl.limits;
    limits = SearchLimits{};
    // Clamped rather than cut to 32 bits: 5000000000 becomes 4294967295, where a plain cast would
    // give 705032704.
    limits.nodes = request.nodes > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(request.nodes);
    limits.mateMoves = request.mateMoves < 0 ? 0 : request.mateMoves > MAX_MATE_MOVES ? MAX_MATE_MOVES : request.mateMoves;
    std::vector<std::string> refused;
    for (const std::string& text : request.rootMoves) {
        const Move m = findLegalMove(*ctl.board, text.c_str());
        if (!m.isValid()) {
            refused.push_back(text);
            continue;
        }
        // A move named twice takes only one slot.
        const bool listed = limits.restrictsRoot() && limits.allowsRootMove(m);
        if (!listed && limits.rootMoveCount < MAX_ROOT_MOVES) limits.rootMoves[limits.rootMoveCount++] = m;
    }
    ctl.BeginAnalyse(request.ponder ? 1 : 0, request.lines);
    return refused;
}

SearchResult Engine::runSearch() {
    std::lock_guard<std::mutex> hold(searchMutex_);
    SearchResult result;
    result.move = controller_->RunAnalyse(result.score);
    result.nodes = controller_->searcher->NodesOfAllThreads();
    return result;
}

SearchResult Engine::search(const SearchRequest& request) {
    beginSearch(request);
    return runSearch();
}

// Taking searchMutex_ here would wait for the end of the very search that is to be stopped.
void Engine::stop() { controller_->stopAnalyse(); }
void Engine::ponderHit() { controller_->ponderingOff(); }
uint32_t Engine::nodesSoFar() const { return controller_->PublishedNodes(); }

std::vector<Move> Engine::completeLine(const Move* line, int wanted, int matePlies) {
    EngineController& ctl = *controller_;
    // The line is worked out on a board of its own, loaded afresh for each call. No lock is taken:
    // a report arrives on the thread that already holds searchMutex_, which must not lock it
    // again.
    ctl.loadInto(*lineBoard_);
    Move moves[MAX_COMPLETED_LINE];
    const int length =
        CompleteLine(*lineBoard_, *ctl.table, line, wanted, matePlies, ctl.keyHistory, ctl.keyHistoryCount, moves);
    return std::vector<Move>(moves, moves + length);
}

}  // namespace varnek
