// The nineteen exported functions. All but the static texts and VarnekNextBest forward to the
// single engine that VarnekInit creates; called without one, they do nothing.
//
// Threads: a search runs inside VarnekAnalyse on its caller's thread, and only the stop and the
// end of pondering come from other threads meanwhile. VarnekInit and VarnekQuit replace the
// controller: called from another thread during a search they stop it and wait for its end;
// called from the searching thread itself (from a callback) they are refused.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <thread>

#include "engine/interface/engine.h"
#include "engine/interface/engine_controller.h"
#include "engine/interface/varnek_api.h"

using varnek::Engine;
using varnek::EngineController;

namespace {

Engine* engine = nullptr;

// Held by VarnekAnalyse for the whole search; the engine is replaced only under it.
std::mutex searchMutex;
// Held while the engine pointer changes, and by the calls that reach the engine from other threads
// during a search (stop, pondering off), so that they never see an engine being ended.
std::mutex controllerMutex;
// The thread inside VarnekAnalyse, or none.
std::atomic<std::thread::id> searchingThread{};

// Takes the engine out of the calls from other threads; the caller, holding searchMutex, then
// ends it with no search running and no lock held that a search's callbacks could want.
Engine* takeEngine() {
    std::lock_guard<std::mutex> lock(controllerMutex);
    Engine* taken = engine;
    engine = nullptr;
    return taken;
}

int64_t milliseconds(int32_t seconds) { return int64_t{seconds} * 1000; }

bool calledFromTheSearch() { return searchingThread.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

// Stops a running search and waits for its end; the caller then holds searchMutex.
void stopAndHoldSearch() {
    while (!searchMutex.try_lock()) {
        {
            std::lock_guard<std::mutex> lock(controllerMutex);
            if (engine) engine->stop();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The caller's record, read no further than its size word says: a callback whose address lies
// wholly within the stated size is taken, every other one stays null and is never called.
CallbackRecord copyCallbacks(const CallbackRecord* from) {
    CallbackRecord record{};
    if (!from) return record;
    int32_t size = 0;
    std::memcpy(&size, from, sizeof size);
    if (size <= 0) return record;
    const auto stated = static_cast<size_t>(size);
    const auto within = [&](size_t offset, size_t bytes) { return offset + bytes <= stated; };
    const char* bytes = reinterpret_cast<const char*>(from);
    const auto take = [&](auto& field, size_t offset) {
        if (within(offset, sizeof field)) std::memcpy(&field, bytes + offset, sizeof field);
    };
    take(record.ShowNodes, offsetof(CallbackRecord, ShowNodes));
    take(record.ShowDepth, offsetof(CallbackRecord, ShowDepth));
    take(record.ShowMove, offsetof(CallbackRecord, ShowMove));
    take(record.ShowMainline, offsetof(CallbackRecord, ShowMainline));
    take(record.ShowText, offsetof(CallbackRecord, ShowText));
    take(record.TBProbeList, offsetof(CallbackRecord, TBProbeList));
    record.size = static_cast<int32_t>(std::min(stated, sizeof(CallbackRecord)));
    return record;
}

}  // namespace

EngineController* varnek::exportedController() { return engine ? &engine->controller() : nullptr; }

VARNEK_EXPORT int32_t VarnekInit(int32_t hashKilobytes, const CallbackRecord* callbacks, const char* folder,
                                 int32_t tablebasePieces, int32_t logOn, int32_t processors) {
    if (calledFromTheSearch()) return 0;
    stopAndHoldSearch();
    std::lock_guard<std::mutex> hold(searchMutex, std::adopt_lock);
    delete takeEngine();
    varnek::EngineSettings settings;
    settings.hashKilobytes = hashKilobytes;
    settings.folder = folder ? folder : "";
    settings.log = logOn != 0;
    settings.tablebasePieces = tablebasePieces;
    settings.processors = processors;
    settings.callbacks = copyCallbacks(callbacks);
    Engine* fresh = new Engine(settings);
    {
        std::lock_guard<std::mutex> lock(controllerMutex);
        engine = fresh;
    }
    return fresh->hashKilobytes();
}

VARNEK_EXPORT void VarnekQuit() {
    if (calledFromTheSearch()) return;
    stopAndHoldSearch();
    std::lock_guard<std::mutex> hold(searchMutex, std::adopt_lock);
    delete takeEngine();
}

VARNEK_EXPORT void VarnekSetPosition(const char* position) {
    if (engine) engine->setPosition(position);
}

VARNEK_EXPORT void VarnekSetStartPosition() {
    if (engine) engine->setStartPosition();
}

VARNEK_EXPORT void VarnekEnterMove(const char* move) {
    if (engine) engine->enterMove(move);
}

// The clock setters count whole seconds and fill the engine's clock record, which takes
// milliseconds.
VARNEK_EXPORT void VarnekSetTime(int32_t moves, int32_t seconds) {
    if (engine) engine->setClock(varnek::GameClock::moves(moves, milliseconds(seconds)));
}

VARNEK_EXPORT void VarnekSetInfinite() {
    if (engine) engine->setClock(varnek::GameClock::infinite());
}

VARNEK_EXPORT void VarnekSetDepth(int32_t depth) {
    if (engine) engine->setClock(varnek::GameClock::fixedDepth(depth));
}

VARNEK_EXPORT void VarnekSetBlitz(int32_t seconds, int32_t secondsPerMove) {
    if (engine) engine->setClock(varnek::GameClock::increment(milliseconds(seconds), milliseconds(secondsPerMove)));
}

VARNEK_EXPORT void VarnekSetUsed(int32_t moves, int32_t seconds) {
    if (engine) engine->setUsed(moves, milliseconds(seconds));
}

VARNEK_EXPORT void VarnekAnalyse(int32_t ponder, int32_t lines) {
    if (calledFromTheSearch()) return;  // a callback cannot start a second search
    std::lock_guard<std::mutex> hold(searchMutex);
    if (!engine) return;
    searchingThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    varnek::SearchRequest request;
    request.ponder = ponder != 0;
    request.lines = lines;
    engine->search(request);
    searchingThread.store(std::thread::id(), std::memory_order_relaxed);
}

VARNEK_EXPORT void VarnekStopAnalyse() {
    std::lock_guard<std::mutex> lock(controllerMutex);
    if (engine) engine->stop();
}

VARNEK_EXPORT void VarnekPonderingOff() {
    std::lock_guard<std::mutex> lock(controllerMutex);
    if (engine) engine->ponderHit();
}

VARNEK_EXPORT void VarnekNextBest() {}

VARNEK_EXPORT void VarnekClearHashtable() {
    if (engine) engine->clearHash();
}

VARNEK_EXPORT const char* VarnekGetVersion() {
    static char version[32];
    std::strncpy(version, Engine::version(), sizeof version - 1);
    return version;
}

VARNEK_EXPORT const char* VarnekGetAuthor() { return Engine::author(); }

VARNEK_EXPORT void VarnekSetParam(const char* name, const char* value) {
    if (engine) engine->setOption(name, value);
}

VARNEK_EXPORT const char* const* VarnekGetParamList() { return Engine::optionLines(); }
