#include "uci/uci_session.h"

#include <algorithm>
#include <cassert>
#include <istream>
#include <ostream>

#include "adapter/tablebase/tablebase_access.h"
#include "uci/info_format.h"
#include "uci/uci_command.h"

namespace varnek::uci {

namespace {

// The session the engine's callbacks reach.
std::atomic<UciSession*> activeSession{nullptr};

void showNodes(int64_t nodes) {
    if (UciSession* session = activeSession.load()) session->onNodes(nodes);
}
void showDepth(int32_t depth, int32_t selectiveDepth) {
    if (UciSession* session = activeSession.load()) session->onDepth(depth, selectiveDepth);
}
void showMove(const char* move, int32_t number, int32_t count) {
    if (UciSession* session = activeSession.load()) session->onMove(move, number, count);
}
void showMainline(const char* line, int32_t score) {
    if (UciSession* session = activeSession.load()) session->onMainline(line, score);
}
void showText(const char* text) {
    if (UciSession* session = activeSession.load()) session->onText(text);
}

// Input echoed in a message is cut, so that a huge line gives a short answer.
constexpr size_t ECHO_LIMIT = 100;

std::string shortened(const std::string& text) {
    return text.size() <= ECHO_LIMIT ? text : text.substr(0, ECHO_LIMIT) + "...";
}

}  // namespace

void Output::line(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    out_ << text << '\n';
    out_.flush();
}

UciSession::UciSession(const EngineFunctions& engine, std::ostream& out, SessionSettings settings)
    : engine_(engine), out_(out), settings_(std::move(settings)), options_(settings_.hashMegabytes) {
    UciSession* none = nullptr;
    [[maybe_unused]] const bool alone = activeSession.compare_exchange_strong(none, this);
    assert(alone && "one UCI session at a time per engine library");
    options_.addEngineOptions(engine_.GetParamList());
}

UciSession::~UciSession() {
    if (!quit_) handleLine("quit");
    stopEngine();
    activeSession.store(nullptr);
}

void UciSession::info(const std::string& text) { out_.line(formatText(text)); }

// ---- Commands ----

bool UciSession::handleLine(const std::string& line) {
    if (quit_) return false;
    const std::vector<std::string> words = splitWords(line);
    if (words.empty()) return true;
    const std::string& command = words[0];
    if (command == "uci") {
        commandUci();
    } else if (command == "isready") {
        commandIsReady();
    } else if (command == "setoption") {
        commandSetOption(words);
    } else if (command == "ucinewgame") {
        commandUciNewGame();
    } else if (command == "position") {
        commandPosition(words);
    } else if (command == "go") {
        commandGo(words);
    } else if (command == "stop") {
        commandStop();
    } else if (command == "ponderhit") {
        commandPonderHit();
    } else if (command == "quit") {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requestStopLocked();
        }
        joinSearch();
        quit_ = true;
        return false;
    } else if (command == "debug" || command == "register") {
        // Accepted: the engine has no debug mode and needs no registration.
    } else {
        info("unknown command \"" + shortened(command) + "\" ignored");
    }
    return true;
}

void UciSession::run(std::istream& in) {
    // The output is written from the reader and the search's threads under Output's lock, a
    // whole line at a time. An input stream tied to it (as std::cin is to std::cout) would flush
    // it before each read from the reader's thread without that lock, racing a line being
    // written, and could send that line twice.
    in.tie(nullptr);
    std::string line;
    while (std::getline(in, line))
        if (!handleLine(line)) return;
    handleLine("quit");
}

void UciSession::commandUci() {
    out_.line(std::string("id name ") + engine_.GetVersion());
    out_.line(std::string("id author ") + engine_.GetAuthor());
    for (const std::string& line : options_.declarations()) out_.line(line);
    out_.line("uciok");
}

void UciSession::commandIsReady() {
    // The engine starts here at the latest (after the GUI's options), never during a search.
    ensureEngine();
    out_.line("readyok");
}

void UciSession::commandSetOption(const std::vector<std::string>& words) {
    std::string error;
    const std::optional<SetOptionCommand> command = parseSetOption(words, error);
    if (!command) return info("setoption refused: " + error);
    UciOption* option = options_.find(command->name);
    if (!option) return info("unknown option \"" + shortened(command->name) + "\" ignored");
    if (!waitUntilIdle("setoption")) return;
    const std::string before = option->value;
    if (std::string why = options_.set(*option, command->value); !why.empty()) return info(shortened(why));
    if (option->name == CLEAR_HASH_OPTION) {
        ensureEngine();
        engine_.ClearHashtable();
    } else if ((option->name == HASH_OPTION || option->name == LOG_FILE_OPTION ||
                option->name == TABLEBASE_PATH_OPTION || option->name == TABLEBASE_CACHE_OPTION) &&
               option->value != before && engineStarted_) {
        // These take effect only when the engine starts: its tables, its log and the piece limit
        // of its tablebase probes are set there.
        restartEngine();
    }
}

void UciSession::commandUciNewGame() {
    if (!waitUntilIdle("ucinewgame")) return;
    ensureEngine();
    engine_.ClearHashtable();
    std::lock_guard<std::mutex> lock(mutex_);
    gameMsUsed_ = 0;
    lastMovesPlayed_ = 0;
}

void UciSession::commandPosition(const std::vector<std::string>& words) {
    std::string error;
    const std::optional<PositionCommand> command = parsePosition(words, error);
    if (!command) return info("position refused: " + shortened(error) + "; the previous position stays");
    if (std::string why = game_.accept(*command); !why.empty())
        info("position refused: " + shortened(why) + "; the previous position stays");
}

void UciSession::commandGo(const std::vector<std::string>& words) {
    if (!waitUntilIdle("go")) return;
    ensureEngine();
    const GoCommand go = parseGo(words);
    for (const std::string& refusal : go.refused) info(shortened(refusal));

    // 1. The clock, from the game so far: a game that went back to fewer moves is a new one.
    const int movesPlayed = game_.movesPlayed();
    int64_t used = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (movesPlayed < lastMovesPlayed_) gameMsUsed_ = 0;
        used = gameMsUsed_;
    }
    lastMovesPlayed_ = movesPlayed;
    const ClockPlan plan =
        planClock(go, game_.whiteToMove(), {movesPlayed, used}, options_.number(MULTIPV_OPTION));

    // 2. The position and the moves, each already checked as the engine checks them.
    const PositionCommand& game = game_.game();
    if (game.startPosition)
        engine_.SetStartPosition();
    else
        engine_.SetPosition(game.fen.c_str());
    for (const std::string& move : game.moves) engine_.EnterMove(move.c_str());

    // 3. Changed engine options, then the clock mode.
    for (UciOption& option : options_.all()) {
        if (!option.engineOption || !option.unsent) continue;
        engine_.SetParam(option.name.c_str(), option.value.c_str());
        option.unsent = false;
    }
    switch (plan.mode) {
        case ClockMode::INFINITE:
            engine_.SetInfinite();
            break;
        case ClockMode::DEPTH:
            engine_.SetDepth(plan.depth);
            break;
        case ClockMode::MOVES:
            engine_.SetUsed(plan.usedMoves, plan.usedSeconds);
            engine_.SetTime(plan.movesToGo, plan.seconds);
            break;
        case ClockMode::INCREMENT:
            engine_.SetUsed(plan.usedMoves, plan.usedSeconds);
            engine_.SetBlitz(plan.seconds, plan.incrementSeconds);
            break;
    }

    // 4. The search on its worker, and the watch when the front end has a time limit.
    const std::vector<std::string> legal = game_.legalMoves();
    fallbackMove_ = legal.empty() ? std::string() : legal.front();
    reports_ = SearchReports{};
    adapter::resetTablebaseHits();
    const Clock::time_point now = Clock::now();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        searching_ = true;
        engineDone_ = false;
        stopRequested_ = false;
        pondering_ = go.ponder;
        ponderHit_ = false;
        untilStop_ = plan.untilStop;
        timedGame_ = plan.mode == ClockMode::MOVES || plan.mode == ClockMode::INCREMENT;
        stopAfterMs_ = plan.stopAfterMs;
        deadlineArmed_ = stopAfterMs_ >= 0 && !pondering_;
        deadline_ = now + std::chrono::milliseconds(std::max<int64_t>(stopAfterMs_, 0));
        thinking_ = false;
        searchStart_ = clockStart_ = now;
    }
    worker_ = std::thread(&UciSession::searchWorker, this, go.ponder, plan.lines);
    if (plan.stopAfterMs >= 0) watch_ = std::thread(&UciSession::watchWorker, this);
}

void UciSession::commandStop() {
    std::lock_guard<std::mutex> lock(mutex_);
    requestStopLocked();
}

void UciSession::commandPonderHit() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (searching_ && pondering_ && !stopRequested_) {
            // The engine turns the ponder search into a normal one (or ends it, when its time
            // ran out meanwhile); the game clock and the front end's limit start now.
            pondering_ = false;
            ponderHit_ = true;
            clockStart_ = Clock::now();
            if (thinking_) engine_.PonderingOff();
            if (stopAfterMs_ >= 0) {
                deadline_ = clockStart_ + std::chrono::milliseconds(stopAfterMs_);
                deadlineArmed_ = true;
            }
            changed_.notify_all();
            return;
        }
    }
    info("ponderhit without a ponder search ignored");
}

// ---- Engine life ----

void UciSession::ensureEngine() {
    if (engineStarted_) return;
    CallbackRecord record{};
    record.size = sizeof record;
    record.ShowNodes = &showNodes;
    record.ShowDepth = &showDepth;
    record.ShowMove = &showMove;
    record.ShowMainline = &showMainline;
    record.ShowText = &showText;
    const int tablebasePieces = openTablebases();
    record.TBProbeList = tablebasePieces > 0 ? &adapter::TBProbeList : nullptr;
    const int32_t megabytes = options_.number(HASH_OPTION);
    const int processors = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int32_t allocated = engine_.Init(megabytes * 1024, &record, settings_.logFolder.c_str(), tablebasePieces,
                                           options_.flag(LOG_FILE_OPTION) ? 1 : 0, processors);
    if (allocated < megabytes * 1024 / 2)
        info("hash tables: " + std::to_string(allocated / 1024) + " MB of the " + std::to_string(megabytes) +
             " MB asked for");
    engineStarted_ = true;
    options_.markEngineOptionsUnsent();
}

void UciSession::restartEngine() {
    stopEngine();
    ensureEngine();
}

void UciSession::stopEngine() {
    if (engineStarted_) engine_.Quit();
    engineStarted_ = false;
    closeTablebases();
}

// The tables of TablebasePath, when it names any; answers the largest number of pieces they cover.
int UciSession::openTablebases() {
    const std::string path = options_.text(TABLEBASE_PATH_OPTION);
    if (path.empty()) return 0;
    adapter::TablebaseSettings tablebaseSettings{options_.number(TABLEBASE_CACHE_OPTION), path};
    const int pieces = adapter::TablebaseInit(tablebaseSettings);
    tablebasesOpen_ = true;
    if (pieces > 0)
        info("tablebases: tables of up to " + std::to_string(pieces) + " pieces in " + shortened(path));
    else
        info("tablebases: no tables found in " + shortened(path));
    return pieces;
}

void UciSession::closeTablebases() {
    if (!tablebasesOpen_) return;
    adapter::TablebaseShutdown();
    tablebasesOpen_ = false;
}

// Commands that set the engine up wait for a search that ends by itself (or was told to stop);
// a search that only a stop or ponderhit would end leaves the command refused.
bool UciSession::waitUntilIdle(const char* command) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (searching_) {
            if (!stopRequested_ && (untilStop_ || pondering_)) {
                lock.unlock();
                info(std::string(command) + " ignored: a search is running (stop it first)");
                return false;
            }
            changed_.wait(lock, [&] { return !searching_; });
        }
    }
    joinSearch();
    return true;
}

void UciSession::waitForSearchEnd() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return !searching_; });
    }
    joinSearch();
}

void UciSession::waitForEngineReturn() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return !searching_ || engineDone_; });
}

void UciSession::joinSearch() {
    if (worker_.joinable()) worker_.join();
    if (watch_.joinable()) watch_.join();
}

// ---- The search ----

void UciSession::searchWorker(bool ponder, int lines) {
    engine_.Analyse(ponder ? 1 : 0, lines);

    std::unique_lock<std::mutex> lock(mutex_);
    engineDone_ = true;
    changed_.notify_all();
    // "go infinite" and a ponder search answer only when told: an early end waits.
    changed_.wait(lock, [&] { return stopRequested_ || (!untilStop_ && !pondering_); });

    // The result: the first move of the last main line, else the first root move shown, else
    // any legal move (none: the null move).
    std::string best = fallbackMove_, ponderMove;
    if (!reports_.bestLine.empty()) {
        best = reports_.bestLine[0];
        if (reports_.bestLine.size() > 1) ponderMove = reports_.bestLine[1];
    } else if (!reports_.firstMove.empty()) {
        best = uciMove(reports_.firstMove);
    }
    // The game clock ran from go, or from the ponderhit; a ponder search that was stopped spent
    // the opponent's time.
    if (timedGame_ && !pondering_)
        gameMsUsed_ += std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - clockStart_).count();
    out_.line(formatBestMove(best, ponderMove));
    searching_ = false;
    changed_.notify_all();
}

void UciSession::watchWorker() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!engineDone_ && !stopRequested_) {
        if (!deadlineArmed_) {
            changed_.wait(lock);
        } else if (Clock::now() >= deadline_) {
            requestStopLocked();
        } else {
            changed_.wait_until(lock, deadline_);
        }
    }
}

// A stop reaches the engine only once its search has begun: VarnekAnalyse clears the flags
// before it searches, and would forget an earlier stop. thinkBegan() passes it on then.
void UciSession::requestStopLocked() {
    if (!searching_ || stopRequested_) return;
    stopRequested_ = true;
    if (thinking_) engine_.StopAnalyse();
    changed_.notify_all();
}

void UciSession::thinkBegan() {
    if (thinking_.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (thinking_) return;
    thinking_ = true;
    if (stopRequested_)
        engine_.StopAnalyse();
    else if (ponderHit_)
        engine_.PonderingOff();
}

int64_t UciSession::elapsedMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - searchStart_).count();
}

// ---- Reports (on the searching thread, except texts, which come between searches too) ----

void UciSession::onNodes(int64_t nodes) {
    thinkBegan();
    reports_.nodes = nodes;
}

void UciSession::onDepth(int depth, int selectiveDepth) {
    thinkBegan();
    reports_.depth = depth;
    reports_.selDepth = std::max(reports_.selDepth, selectiveDepth);
}

void UciSession::onMove(const char* move, int number, int /*count*/) {
    thinkBegan();
    // Each root search of a line starts at the line's own place in the root list and counts up.
    if (reports_.lastMoveNumber == 0 || number <= reports_.lastMoveNumber) reports_.line = std::max(number - 1, 0);
    reports_.lastMoveNumber = number;
    if (reports_.firstMove.empty() && move) reports_.firstMove = move;
    if (move && elapsedMs() >= settings_.currentMoveDelayMs)
        out_.line(formatCurrentMove(reports_.depth, move, number));
}

void UciSession::onMainline(const char* line, int score) {
    thinkBegan();
    PvInfo pv;
    pv.depth = reports_.depth;
    pv.selDepth = std::max(reports_.selDepth, reports_.depth);
    pv.multiPv = reports_.line + 1;
    pv.score = score;
    pv.kind = lineKind(line ? line : "");
    pv.nodes = reports_.nodes;
    if (tablebasesOpen_) pv.tablebaseHits = adapter::tablebaseHits();
    pv.timeMs = elapsedMs();
    pv.moves = lineMoves(line ? line : "");
    out_.line(formatPvInfo(pv));
    if (pv.kind == LineKind::MAIN && reports_.line == 0 && !pv.moves.empty()) reports_.bestLine = pv.moves;
}

void UciSession::onText(const char* text) { info(text ? text : ""); }

}  // namespace varnek::uci
