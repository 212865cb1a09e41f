#include "uci/uci_session.h"

#include <algorithm>
#include <cstdlib>
#include <istream>
#include <ostream>

#include "adapter/tablebase/tablebase_access.h"
#include "engine/board/move_text.h"
#include "uci/info_format.h"
#include "uci/uci_command.h"

namespace varnek::uci {

namespace {

// Input echoed in a message is cut, so that a huge line gives a short answer.
constexpr size_t ECHO_LIMIT = 100;

std::string shortened(const std::string& text) {
    return text.size() <= ECHO_LIMIT ? text : text.substr(0, ECHO_LIMIT) + "...";
}

std::vector<std::string> uciMoves(const std::vector<Move>& moves) {
    std::vector<std::string> texts;
    for (Move m : moves) texts.push_back(uciMove(moveText(m)));
    return texts;
}

}  // namespace

void Output::line(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    out_ << text << '\n';
    out_.flush();
}

UciSession::UciSession(std::ostream& out, SessionSettings settings)
    : out_(out), settings_(std::move(settings)), options_(settings_.hashMegabytes) {
    options_.addEngineOptions(Engine::optionLines());
}

UciSession::~UciSession() {
    if (!quit_) handleLine("quit");
    stopEngine();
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
    out_.line(std::string("id name ") + Engine::version());
    out_.line(std::string("id author ") + Engine::author());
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
        engine_->clearHash();
    } else if ((option->name == HASH_OPTION || option->name == LOG_FILE_OPTION ||
                option->name == TABLEBASE_PATH_OPTION || option->name == TABLEBASE_CACHE_OPTION) &&
               option->value != before && engine_) {
        // These take effect only when the engine starts: its tables, its log and the piece limit
        // of its tablebase probes are set there.
        restartEngine();
    }
}

void UciSession::commandUciNewGame() {
    if (!waitUntilIdle("ucinewgame")) return;
    ensureEngine();
    engine_->clearHash();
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

// The searchmoves that are legal moves of the current position; each other one is refused.
std::vector<std::string> UciSession::checkedSearchMoves(const std::vector<std::string>& asked) {
    if (asked.empty()) return {};
    const std::vector<std::string> legal = game_.legalMoves();
    std::vector<std::string> taken;
    for (const std::string& text : asked) {
        const std::string move = uciMove(text);
        if (std::find(legal.begin(), legal.end(), move) == legal.end())
            info("searchmoves: \"" + shortened(text) + "\" is not a legal move here: ignored");
        else if (std::find(taken.begin(), taken.end(), move) == taken.end())
            taken.push_back(move);
    }
    if (taken.empty()) info("searchmoves: no legal move among them: every move is searched");
    return taken;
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
    const ClockPlan plan = planClock(go, game_.whiteToMove(), {movesPlayed, used}, options_.number(MULTIPV_OPTION),
                                     options_.number(MOVE_OVERHEAD_OPTION));

    // 2. The position and the moves, each already checked as the engine checks them.
    const PositionCommand& game = game_.game();
    if (game.startPosition)
        engine_->setStartPosition();
    else
        engine_->setPosition(game.fen.c_str());
    for (const std::string& move : game.moves) engine_->enterMove(move.c_str());

    // 3. Changed engine options, then the clock.
    for (UciOption& option : options_.all()) {
        if (!option.engineOption || !option.unsent) continue;
        engine_->setOption(option.name.c_str(), option.value.c_str());
        option.unsent = false;
    }
    if (plan.timed) engine_->setUsed(plan.usedMoves, plan.usedMs);
    engine_->setClock(plan.clock);

    // 4. The search: set up here, so that a stop or ponderhit from now on reaches it; run on its
    //    worker, with the watch when the front end has a limit of its own.
    SearchRequest request;
    request.lines = plan.lines;
    request.ponder = go.ponder;
    request.nodes = go.nodes.value_or(0);
    request.mateMoves = go.mate.value_or(0);
    request.rootMoves = checkedSearchMoves(go.searchMoves);
    const std::vector<std::string> legal = game_.legalMoves();
    fallbackMove_ = legal.empty() ? std::string() : legal.front();
    reports_ = SearchReports{};
    nodeCount_.reset();
    adapter::resetTablebaseHits();
    engine_->beginSearch(request);
    const Clock::time_point now = Clock::now();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        searching_ = true;
        engineDone_ = false;
        stopRequested_ = false;
        pondering_ = go.ponder;
        untilStop_ = plan.untilStop;
        timedGame_ = plan.timed;
        stopAfterMs_ = plan.stopAfterMs;
        deadlineArmed_ = stopAfterMs_ >= 0 && !pondering_;
        deadline_ = now + std::chrono::milliseconds(std::max<int64_t>(stopAfterMs_, 0));
        searchStart_ = clockStart_ = now;
    }
    worker_ = std::thread(&UciSession::searchWorker, this);
    watch_ = std::thread(&UciSession::watchWorker, this);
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
            clockStart_ = Clock::now();
            engine_->ponderHit();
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
    if (engine_) return;
    EngineSettings settings;
    const int32_t megabytes = options_.number(HASH_OPTION);
    settings.hashKilobytes = megabytes * 1024;
    settings.folder = settings_.logFolder;
    settings.log = options_.flag(LOG_FILE_OPTION);
    settings.tablebasePieces = openTablebases();
    settings.callbacks.size = sizeof settings.callbacks;
    settings.callbacks.TBProbeList = settings.tablebasePieces > 0 ? &adapter::TBProbeList : nullptr;
    settings.processors = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    settings.observer = this;
    engine_ = settings_.engineSource ? settings_.engineSource(settings) : std::make_shared<Engine>(settings);
    if (engine_->hashKilobytes() < megabytes * 1024 / 2)
        info("hash tables: " + std::to_string(engine_->hashKilobytes() / 1024) + " MB of the " +
             std::to_string(megabytes) + " MB asked for");
    options_.markEngineOptionsUnsent();
}

void UciSession::restartEngine() {
    stopEngine();
    ensureEngine();
}

void UciSession::stopEngine() {
    if (engine_) engine_->setObserver(nullptr);  // a kept engine outlives the session
    engine_.reset();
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

void UciSession::searchWorker() {
    const SearchResult result = engine_->runSearch();

    std::unique_lock<std::mutex> lock(mutex_);
    // The whole search's count and speed, up to the moment it ended.
    out_.line(formatNodes(nodeCount_.update(result.nodes), elapsedMs()));
    engineDone_ = true;
    changed_.notify_all();
    // "go infinite" and a ponder search answer only when told: an early end waits.
    changed_.wait(lock, [&] { return stopRequested_ || (!untilStop_ && !pondering_); });

    // The engine's best move (any legal move when it has none: an illegal position; none: the
    // null move), with the move the main line expects in reply.
    const std::string best = result.move.isValid() ? uciMove(moveText(result.move)) : fallbackMove_;
    const std::string ponderMove = result.move.isValid() ? ponderMoveAfter(result.move) : std::string();
    // The game clock ran from go, or from the ponderhit; a ponder search that was stopped spent
    // the opponent's time.
    if (timedGame_ && !pondering_)
        gameMsUsed_ += std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - clockStart_).count();
    out_.line(formatBestMove(best, ponderMove));
    searching_ = false;
    changed_.notify_all();
}

// The reply the last main line expects after `best`; else the one the table knows.
std::string UciSession::ponderMoveAfter(Move best) {
    const std::string bestText = uciMove(moveText(best));
    const std::vector<std::string>& line = reports_.bestLine;
    if (line.size() > 1 && line[0] == bestText) return line[1];
    const Move start[2] = {best, NO_MOVE};
    const std::vector<Move> completed = engine_->completeLine(start, 2);
    return completed.size() > 1 ? uciMove(moveText(completed[1])) : std::string();
}

// Stops the search at the front end's deadline, when one is armed, and tells the node count at
// every progress interval, until the engine returns or is told to stop.
void UciSession::watchWorker() {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto interval = std::chrono::milliseconds(std::max<int64_t>(settings_.progressIntervalMs, 1));
    Clock::time_point nextProgress = searchStart_ + interval;
    while (!engineDone_ && !stopRequested_) {
        const Clock::time_point now = Clock::now();
        if (deadlineArmed_ && now >= deadline_) {
            requestStopLocked();
        } else if (now >= nextProgress) {
            showProgressLocked();
            nextProgress += interval;
        } else {
            changed_.wait_until(lock, deadlineArmed_ ? std::min(deadline_, nextProgress) : nextProgress);
        }
    }
}

void UciSession::showProgressLocked() { out_.line(formatNodes(nodeCount_.update(engine_->nodesSoFar()), elapsedMs())); }

void UciSession::requestStopLocked() {
    if (!searching_ || stopRequested_) return;
    stopRequested_ = true;
    engine_->stop();
    changed_.notify_all();
}

int64_t UciSession::elapsedMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - searchStart_).count();
}

// ---- Reports (on the searching thread, except texts, which come between searches too) ----

void UciSession::showNodes(uint32_t nodes) {
    std::lock_guard<std::mutex> lock(mutex_);
    reports_.nodes = static_cast<int64_t>(nodeCount_.update(nodes));
}

void UciSession::showDepth(int depth, int selectiveDepth) {
    reports_.depth = depth;
    reports_.selDepth = std::max(reports_.selDepth, selectiveDepth);
}

void UciSession::showMove(const char* move, int number, int /*count*/) {
    // Each root search of a line starts at the line's own place in the root list and counts up.
    if (reports_.lastMoveNumber == 0 || number <= reports_.lastMoveNumber) reports_.line = std::max(number - 1, 0);
    reports_.lastMoveNumber = number;
    if (move && elapsedMs() >= settings_.currentMoveDelayMs)
        out_.line(formatCurrentMove(reports_.depth, move, number));
}

// A main line is shown whole: where the search's line stops short (at a table hit), the
// engine's table goes on with it.
void UciSession::showMainline(const MainLineReport& line) {
    PvInfo pv;
    pv.depth = reports_.depth;
    pv.selDepth = std::max(reports_.selDepth, reports_.depth);
    pv.multiPv = reports_.line + 1;
    pv.score = line.score;
    pv.kind = line.kind == 0 ? LineKind::MAIN : line.kind > 0 ? LineKind::FAIL_HIGH : LineKind::FAIL_LOW;
    pv.nodes = reports_.nodes;
    if (tablebasesOpen_) pv.tablebaseHits = adapter::tablebaseHits();
    pv.timeMs = elapsedMs();
    if (pv.kind == LineKind::MAIN) {
        // As long as the iteration is deep, and a mate's line down to the mate.
        const int matePlies = std::abs(line.score) > MATE_REPORTED ? MATE_BASE - std::abs(line.score) : 0;
        pv.moves = uciMoves(engine_->completeLine(line.moves, std::max({reports_.depth, matePlies, 1}), matePlies));
    } else if (line.moves[0].isValid()) {
        pv.moves = {uciMove(moveText(line.moves[0]))};
    }
    out_.line(formatPvInfo(pv));
    if (pv.kind == LineKind::MAIN && reports_.line == 0 && !pv.moves.empty()) reports_.bestLine = pv.moves;
}

void UciSession::showText(const char* text) { info(text ? text : ""); }

}  // namespace varnek::uci
