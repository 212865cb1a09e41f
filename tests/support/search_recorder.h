// An engine controller whose callbacks write every report into a list, for tests of what the
// search tells its caller. The callbacks are plain functions, so one recorder is active at a
// time (the one most recently constructed).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/interface/engine_controller.h"
#include "tests/support/eval_position.h"

namespace varnek::test {

struct SearchEvent {
    enum Kind { DEPTH, MOVE, NODES, MAINLINE, TEXT } kind;
    std::string text;  // move or line text
    int64_t a = 0;     // depth, move number, node count or score
    int64_t b = 0;     // selective depth or move count
};

class RecordingEngine {
public:
    explicit RecordingEngine(int hashMegabytes = 4) {
        ensureKpkTable();
        engine = std::make_unique<EngineController>("", false);
        active() = this;
        CallbackRecord& c = engine->callbacks;
        c.size = sizeof c;
        c.ShowNodes = [](int64_t n) { active()->add({SearchEvent::NODES, "", n, 0}); };
        c.ShowDepth = [](int32_t d, int32_t s) { active()->add({SearchEvent::DEPTH, "", d, s}); };
        c.ShowMove = [](const char* m, int32_t n, int32_t count) { active()->add({SearchEvent::MOVE, m, n, count}); };
        c.ShowMainline = [](const char* line, int32_t score) { active()->add({SearchEvent::MAINLINE, line, score, 0}); };
        c.ShowText = [](const char* text) { active()->add({SearchEvent::TEXT, text, 0, 0}); };
        engine->hashMegabytes = hashMegabytes;
        engine->SetupHashTables();
        events.clear();
    }
    ~RecordingEngine() {
        if (active() == this) active() = nullptr;
    }

    // Analyses the engine board's position as the exported call does, in infinite mode with
    // `lines` lines, stopped when an iteration deeper than maxDepth begins. Answers the think
    // driver's result.
    Move think(int maxDepth, Score& score, int lines = 1) {
        stopAtDepth = maxDepth + 1;
        events.clear();
        engine->SetInfinite();
        engine->Analyse(0, lines);
        score = engine->searcher->resultScore;
        return engine->searcher->resultMove;
    }

    // The main lines reported with kind 0 (neither "!" nor "?").
    std::vector<SearchEvent> mainLines() const {
        std::vector<SearchEvent> out;
        for (const SearchEvent& e : events)
            if (e.kind == SearchEvent::MAINLINE && !e.text.empty() && e.text.back() == ' ') out.push_back(e);
        return out;
    }

    std::unique_ptr<EngineController> engine;
    std::vector<SearchEvent> events;
    int stopAtDepth = 0;                           // 0: never stop
    std::function<void(const SearchEvent&)> hook;  // called after each event is recorded

    static RecordingEngine*& active() {
        static RecordingEngine* current = nullptr;
        return current;
    }

private:
    // The first report of a deeper iteration (its start, or a quiescence report of it) stops.
    void add(const SearchEvent& e) {
        if (e.kind == SearchEvent::DEPTH && stopAtDepth > 0 && e.a >= stopAtDepth) engine->stopAnalyse();
        events.push_back(e);
        if (hook) hook(e);
    }
};

}  // namespace varnek::test
