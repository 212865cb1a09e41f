/*
 * Translates between a host that calls numbered entries and an engine library reached through a
 * table of function pointers. Eng1 has to succeed first: it binds the engine, hands it the relay
 * callbacks and keeps the host's record pointers, which Eng2 drops again. Eng9 turns a request
 * into engine calls, and the engine's reports come back through theAdapter() into the Show
 * methods, which fill those records and pass them to Func3. thinking_ keeps a second search out,
 * stopSent_ carries a stop into later reports, and lastDepth_ decides which reports are sent.
 */
#include "adapter/host/adapter.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "adapter/host/think_request.h"
#include "adapter/resources/logo.h"
#include "adapter/tablebase/tablebase_access.h"
#include "host/pellix32/pellix32.h"
#include "platform/dynamic_library.h"
#include "platform/ini_file.h"
#include "platform/module_path.h"
#include "platform/resources.h"
#include "platform/system.h"

namespace varnek::adapter {
namespace {

constexpr size_t MAX_PATH_TEXT = 510;
constexpr int GATE_NODES_DEPTH = 4, GATE_MOVE_DEPTH = 6;
constexpr int FIXED_DEPTH_MIN = 1, FIXED_DEPTH_MAX = 20, FIXED_DEPTH_FALLBACK = 5;

// Paths compare without case on Windows, where the host's paths are lower-cased; elsewhere the
// file system tells cases apart and the path is kept as it is.
std::string hostCase(std::string path) {
#if defined(_WIN32)
    // The parameter is unsigned because std::tolower is undefined for negative values, which bytes
    // above 127 would give where char is signed.
    std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return std::tolower(c); });
#endif
    return path;
}

// The callbacks the engine calls, as plain functions.
void relayNodes(int64_t nodes) { theAdapter().ShowNodes(nodes); }
void relayDepth(int32_t depth, int32_t selective) { theAdapter().ShowDepth(depth, selective); }
void relayMove(const char* move, int32_t number, int32_t count) { theAdapter().ShowMove(move, number, count); }
void relayMainline(const char* line, int32_t score) { theAdapter().ShowMainline(line, score); }
void relayText(const char* message) { theAdapter().ShowText(message); }

}  // namespace

Adapter& theAdapter() {
    // Built on the first call, so it is ready even while the module is still loading. The relay
    // functions are plain pointers without an object and find their state here.
    static Adapter adapter;
    return adapter;
}

void Adapter::setModulePath(const std::string& path) {
    modulePath_ = hostCase(path.substr(0, MAX_PATH_TEXT));
    const std::string engines = std::string(1, platform::pathSeparator()) + "engines" + platform::pathSeparator();
    const size_t afterEngines = modulePath_.rfind(engines);
    if (afterEngines != std::string::npos) {
        // What follows the last "engines" folder is kept whole, subfolders included:
        // "/x/engines/a/b.eng" gives the name "a/b.eng", and engineFolder() then answers
        // "/x/engines/". On Windows the lower-casing above lets "Engines" match too.
        moduleName_ = modulePath_.substr(afterEngines + engines.size());
    } else {
        const size_t separator = modulePath_.find_last_of(platform::pathSeparator());
        moduleName_ = separator == std::string::npos ? modulePath_ : modulePath_.substr(separator + 1);
    }
}

std::string Adapter::engineFolder() const {
    const size_t at = moduleName_.empty() ? std::string::npos : modulePath_.find(moduleName_);
    return at == std::string::npos ? std::string() : modulePath_.substr(0, at);
}

bool Adapter::bindEngine() {
    if (injected_) {
        // The table is copied, so a table set by useEngineTable() takes effect at the next Eng1
        // and later edits to it are not seen.
        engine_.bindTable(*injected_);
        return true;
    }
    return engine_.bind(engineLibraryPath(modulePath_));
}

void Adapter::send(int32_t code, const HostRecordHead* record, void* data) {
    if (!record) return;
    Func3(code, record->wordA, record->wordB, data);
}

// Rounds to the nearest second: 1499 ms gives 1, 1500 ms gives 2.
uint32_t Adapter::secondsSinceStart() const { return (platform::tickCount() - startTicks_ + 500) / 1000; }

// ---- Start and stop ----

int32_t Adapter::Eng1(MainLineRecord* mainLine, MoveRecord* move, DepthRecord* depth, NodesRecord* nodes,
                      HashRecord* hash, int32_t hashKilobytes) {
    // 1. Once only. Records the adapter could not write are refused before anything is loaded.
    if (initialised_ || thinking_ || mainLine_) return STATUS_BUSY;
    // Tested before the flag is claimed, so this way out has nothing to undo.
    if (!mainLine || !move || !depth || !nodes || !hash) return STATUS_INIT_FAILED;
    // Two callers can both pass the first test; the exchange lets just one of them see 0. From
    // here on, each failure path has to put the flag back to 0, or no later Eng1 could start.
    if (platform::atomicExchange(&initialised_, 1)) return STATUS_BUSY;

    // 2. The engine library with its needed functions.
    if (!bindEngine() || !engine_.table().Init || !engine_.table().Quit) {
        // bind() already refuses a library without Init or Quit, so testing them here matters for
        // an injected table.
        engine_.unbind();
        platform::atomicExchange(&initialised_, 0);
        return STATUS_NO_ENGINE;
    }
    const EngineTable& engine = engine_.table();

    // 3. The engine reports through the adapter's callbacks.
    const std::string folder = engineFolder();
    // A member and not a local, because Init receives its address and the engine may call back
    // long after Eng1 has returned.
    callbacks_ = CallbackRecord{static_cast<int32_t>(sizeof(CallbackRecord)), relayNodes, relayDepth, relayMove,
                                relayMainline, relayText, TBProbeList};

    // 4. The tablebases, with a notice while they are prepared.
    void* dialog = platform::showModelessDialog(reinterpret_cast<const void*>(&theAdapter), INIT_DIALOG_RESOURCE,
                                                INIT_DIALOG_CAPTION, INIT_DIALOG_TEXT);
    // Has to come before Init, which takes the piece count as an argument.
    const int tablebasePieces = TablebaseInit("");
    platform::closeDialog(dialog);

    // 5.-6. The log switch from Engines.ini beside the engine, and the processors.
    std::string logSwitch = platform::readIniString(folder + "Engines.ini", "Varnek", "LogFile", "", MAX_PATH_TEXT);
    std::transform(logSwitch.begin(), logSwitch.end(), logSwitch.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    // Only the first two characters count, after lower-casing: "ON" and "only" switch the log on,
    // a lone "o" does not.
    const int32_t logOn = logSwitch.compare(0, 2, "on") == 0 ? 1 : 0;
    const int32_t processors = std::min(platform::processorCount(), MAX_PROCESSORS);

    // 7.-8. The engine itself.
    const int32_t allocated =
        engine.Init(std::max(hashKilobytes, 1024), &callbacks_, folder.c_str(), tablebasePieces, logOn, processors);
    // A negative answer means failure; otherwise it is the hash size reported to the host. A
    // request below 1024 kilobytes was raised to 1024. Quit has to run before unbind(), which
    // clears the table that engine refers to. The host's records are not stored yet, so mainLine_
    // is still null and Eng1 can be tried again.
    if (allocated < 0) {
        engine.Quit();
        engine_.unbind();
        TablebaseShutdown();
        platform::atomicExchange(&initialised_, 0);
        return STATUS_INIT_FAILED;
    }

    // 9.-12. The host's records, the text buffer and the options.
    mainLine_ = mainLine, moveRecord_ = move, depthRecord_ = depth, nodesRecord_ = nodes, hashRecord_ = hash;
    thinking_ = 0;
    hashRecord_->allocatedKilobytes = allocated;
    texts_.allocate();
    options_.read(engine.GetParamList ? engine.GetParamList() : nullptr);
    ponderAllowed_ = 1;
    return STATUS_OK;
}

int32_t Adapter::Eng2() {
    if (!initialised_) return 0;
    // Quit lives in the library, so it is called before unbind() closes it.
    if (engine_.isBound() && engine_.table().Quit) engine_.table().Quit();
    engine_.unbind();
    TablebaseShutdown();
    mainLine_ = nullptr, moveRecord_ = nullptr, depthRecord_ = nullptr, nodesRecord_ = nullptr, hashRecord_ = nullptr;
    texts_.release();
    options_.clear();
    // Cleared last, so Eng1 stays refused until the teardown is over. The answer is the former
    // flag, 1 after a shutdown.
    return platform::atomicExchange(&initialised_, 0);
}

void Adapter::Eng3() {
    // The flag is set before the engine is told. It stops an Eng9 that has not reached Analyse
    // yet, and makes later node, depth, move and line reports repeat the stop instead of being
    // passed on. It stays set until the next Eng9.
    stopSent_ = 1;
    if (engine_.isBound() && engine_.table().StopAnalyse) engine_.table().StopAnalyse();
}

// ---- Texts and numbers of the engine ----

const char* Adapter::engineText(const char* suffix, std::string& cache, const char* fallback) {
    // A filled cache wins even when an engine has been bound since. It is filled only by the
    // temporary load below; a bound engine's answer is returned directly.
    if (!cache.empty()) return cache.c_str();
    const EngineTable& engine = engine_.table();
    const char* (*bound)() = std::strcmp(suffix, "GetAuthor") == 0 ? engine.GetAuthor : engine.GetVersion;
    if (engine_.isBound() && bound) return bound();
    // The library beside the adapter, for this call only.
    const std::string path = hostCase(modulePath_);
    const size_t eng = path.find(".eng");
    platform::DynamicLibrary library;
    // "varnek.eng" becomes "varnek.dll"; a path without ".eng" just gets ".dll" appended.
    if (library.open((eng == std::string::npos ? path : path.substr(0, eng)) + ".dll")) {
        const std::string name = std::string("Varnek") + suffix;
        // The text may lie in the library's own memory, so it is copied before close(), cut to 127
        // characters.
        if (auto text = reinterpret_cast<const char* (*)()>(library.symbol(name.c_str())))
            if (const char* answer = text()) cache.assign(answer, strnlen(answer, TEXT_CACHE_SIZE - 1));
        library.close();
    }
    // After a failed load the cache is still empty, so the next call tries again.
    return cache.empty() ? fallback : cache.c_str();
}

const char* Adapter::Eng6() { return engineText("GetAuthor", authorCache_, ADAPTER_AUTHOR); }
const char* Adapter::Eng7() { return engineText("GetVersion", versionCache_, "Varnek"); }

int32_t Adapter::Eng8() const {
    return engine_.isBound() && engine_.table().GetElo ? engine_.table().GetElo() : DEFAULT_ELO;
}

void* Adapter::Eng19() const {
#if defined(_WIN32)
    // The result differs by platform: a bitmap loaded from the module's resources here, a pointer
    // to the adapter's own constant image elsewhere, which the caller must not write to.
    return platform::loadBitmapResource(reinterpret_cast<const void*>(&theAdapter), LOGO_RESOURCE);
#else
    return const_cast<LogoImage*>(&drawnLogo());
#endif
}

// ---- The search ----

void Adapter::refuseRequest(const char* reason) {
    const std::string text = std::string("Varnek: search request refused: ") + reason;
    ShowText(text.c_str());
}

void Adapter::Eng9(ThinkRequest* request) {
    // A request is searched only by an initialised adapter, and only when it can be read.
    if (!initialised_ || !engine_.isBound() || !mainLine_ || thinking_) return;
    if (!request) return refuseRequest("no request");
    // From here a refusal can be explained to the host, since ShowText needs the mainLine_ tested
    // above; the earlier return is silent.
    if (const char* reason = requestRefusal(*request)) return refuseRequest(reason);
    const EngineTable& engine = engine_.table();

    // 1.-2. The position.
    thinking_ = 1;
    // Drops the stop of an earlier search. One that arrives from now on is kept until the test
    // before Analyse.
    stopSent_ = 0;
    if (request->startPosition) {
        engine.SetStartPosition();
    } else {
        correctRequest(*request);
        engine.SetPosition(positionText(*request).c_str());
    }

    // 3.-8. The moves, the clock, the options; the host learns that the search begins.
    bool search = true;
    for (int i = 0; i < request->moveCount && search; ++i) {
        if (request->moves[i] == 0) {
            // Moves before the zero have already been entered. Changed options are not sent and
            // stay pending for the next request that does search.
            search = false;  // no move: no clock, no search
            break;
        }
        // Room for five characters and the closing zero, as in "e7e8q".
        char text[6];
        requestMoveText(request->moves[i], text);
        engine.EnterMove(text);
    }
    if (search) {
        const bool used = request->movesUsed != 0 || request->secondsUsed != 0;
        switch (request->clockMode) {
            case CLOCK_DEPTH: {
                const int depth = request->depth;
                // A depth outside the range is replaced, not clamped: 20 stays 20, but 0 and 21
                // both become 5.
                engine.SetDepth(depth >= FIXED_DEPTH_MIN && depth <= FIXED_DEPTH_MAX ? depth : FIXED_DEPTH_FALLBACK);
                break;
            }
            case CLOCK_INCREMENT:
                // SetUsed is optional in the engine, and is skipped when neither moves nor time
                // have been used.
                if (used && engine.SetUsed) engine.SetUsed(request->movesUsed, request->secondsUsed);
                engine.SetBlitz(request->secondsLeft, request->secondsPerMove);
                break;
            case CLOCK_MOVES_IN_TIME:
                if (used && engine.SetUsed) engine.SetUsed(request->movesUsed, request->secondsUsed);
                engine.SetTime(request->movesToGo, request->secondsLeft);
                break;
            default: engine.SetInfinite(); break;
        }
        options_.sendChanged(engine.SetParam);
        send(MESSAGE_SEARCH_STARTS, &mainLine_->head, mainLine_);
        lines_.clear();
        linesWanted_ = std::clamp<int>(request->linesWanted, 1, HOST_LINES);
        resetTablebaseHits();
        // Taken after the set-up, so reported seconds count from just before the search.
        startTicks_ = platform::tickCount();

        // 9. The search, unless a stop came first.
        if (!stopSent_) engine.Analyse(ponderAllowed_ ? request->ponder : 0, linesWanted_);
    }

    // 10.
    ponderAllowed_ = 1;
    // Cleared last: until then another Eng9 is turned away, and Eng10 and Eng11 still act.
    thinking_ = 0;
}

void Adapter::Eng10() {
    if (!thinking_) return;
    // The flag covers the time before Analyse, to which Eng9 then passes 0 instead of the
    // request's ponder value; PonderingOff covers a search already running.
    ponderAllowed_ = 0;
    if (engine_.isBound() && engine_.table().PonderingOff) engine_.table().PonderingOff();
}

void Adapter::Eng11() {
    if (thinking_ && engine_.isBound() && engine_.table().NextBest) engine_.table().NextBest();
}

void Adapter::Eng15() {
    if (!initialised_) return;
    if (engine_.isBound() && engine_.table().ClearHashtable) engine_.table().ClearHashtable();
    TablebaseCloseFiles();
}

// ---- Options ----

OptionListHeader* Adapter::Eng13() { return options_.header(mainLine_); }

int32_t Adapter::Eng14(const OptionListHeader* host) { return options_.takeHostValues(host); }

// ---- Reports of the engine ----

void Adapter::ShowNodes(int64_t nodes) {
    if (stopSent_) return Eng3();
    if (!nodesRecord_) return;
    nodesRecord_->nodes = static_cast<uint64_t>(nodes);
    nodesRecord_->tablebaseHits = tablebaseHits();
    // The record is updated at any depth but sent only from depth 4, which spares the host the
    // rush of early reports. Until a new search reports its first depth, the last depth of the
    // previous one decides.
    if (lastDepth_ >= GATE_NODES_DEPTH) send(MESSAGE_NODES, &nodesRecord_->head, nodesRecord_);
}

void Adapter::ShowDepth(int32_t depth, int32_t selectiveDepth) {
    if (stopSent_) return Eng3();
    lastDepth_ = depth;
    if (!depthRecord_) return;
    depthRecord_->depth = static_cast<int16_t>(depth);
    depthRecord_->selectiveDepth = static_cast<int16_t>(selectiveDepth);
    send(MESSAGE_DEPTH, &depthRecord_->head, depthRecord_);
}

void Adapter::ShowMove(const char* move, int32_t number, int32_t count) {
    if (stopSent_) return Eng3();
    if (!moveRecord_) return;
    moveTextToHost(move, moveRecord_->move);
    moveRecord_->number = static_cast<int16_t>(number);
    moveRecord_->count = static_cast<int16_t>(count);
    if (lastDepth_ >= GATE_MOVE_DEPTH) send(MESSAGE_ROOT_MOVE, &moveRecord_->head, moveRecord_);
}

void Adapter::ShowMainline(const char* line, int32_t score) {
    if (stopSent_) return Eng3();
    if (!mainLine_) return;
    if (linesWanted_ > 1) {
        // With several lines wanted, the line table fills the record and its answer decides
        // whether the host is told.
        if (lines_.report(line, score, lastDepth_, linesWanted_, secondsSinceStart(), *mainLine_))
            send(MESSAGE_MAINLINE, &mainLine_->head, mainLine_);
        return;
    }
    MainLineRecord& r = *mainLine_;
    r.mode = ONE_LINE_MODE;
    r.pvLength = 0;
    r.lineCount = 0;
    // The length is 0 while the moves are being written and is set from their count; a null line
    // leaves it at 0.
    r.pvLength = static_cast<int16_t>(line ? readLineMoves(line, r.pv, PV_MOVES) : 0);
    const HostScore hostScore = scoreToHost(score);
    r.scoreValue = hostScore.value;
    r.scoreKind = hostScore.kind;
    r.seconds = secondsSinceStart();
    send(MESSAGE_MAINLINE, &r.head, &r);
}

void Adapter::ShowText(const char* message) {
    if (!mainLine_) return;
    // No stop test here, so texts still reach the host after a stop. The ring's copy is sent, so
    // the message does not depend on the engine's buffer; the cast only satisfies send().
    if (const char* copy = texts_.copy(message)) send(MESSAGE_TEXT, &mainLine_->head, const_cast<char*>(copy));
}

}  // namespace varnek::adapter
