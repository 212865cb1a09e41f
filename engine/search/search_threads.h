// The helper threads of one engine. Each helper keeps its board (with its history and killer
// tables), its evaluator with its own caches, and its searcher from one search to the next; its
// thread runs only while the main search does. All of them share the engine's transposition
// table.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "engine/board/cv_board.h"
#include "engine/eval/evaluator.h"
#include "engine/search/searcher.h"

namespace varnek {

class EngineController;

class SearchThreads {
public:
    SearchThreads() = default;
    ~SearchThreads() { stop(); }
    SearchThreads(const SearchThreads&) = delete;
    SearchThreads& operator=(const SearchThreads&) = delete;

    // Between searches: `helpers` helpers; new ones have no evaluation caches until
    // allocateCaches.
    void resize(int helpers);
    // Between searches: every helper's caches made anew (and empty) with these sizes.
    void allocateCaches(uint32_t evalEntries, uint32_t otherEntries);
    // Between searches: every helper's history, killers, caches and perpetual-check results
    // forgotten.
    void clearTables();
    int count() const { return static_cast<int>(helpers_.size()); }

    // Starts every helper on the controller's game (its interface board and its keys since the
    // last irreversible move), searching into its table. Called by the main search before it
    // iterates.
    void start(EngineController& ctl);
    // Raises the helpers' stop flag and waits for their threads; nothing when none runs.
    void stop();
    // The helpers' nodes of the current search as last published (every few thousand nodes).
    uint32_t nodes() const;
    // Forgets the last search's counts (a search that answers without its helpers reports none
    // of theirs); between searches.
    void clearNodes();

private:
    struct Helper {
        CVBoard board;
        Evaluator evaluator{&board};
        Searcher searcher;
        std::atomic<uint32_t> nodes{0};
        std::thread thread;
    };

    std::vector<std::unique_ptr<Helper>> helpers_;
    std::atomic<uint8_t> stop_{0};
    bool running_ = false;
};

}  // namespace varnek
