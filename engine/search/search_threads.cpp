/*
 * Runs the search's helper threads: start launches one per helper on the controller's position,
 * and stop raises the shared flag and joins them. The methods that change helpers call stop first,
 * so boards, caches and the helper list change only while no helper thread runs.
 */
#include "engine/search/search_threads.h"

#include "engine/interface/engine_controller.h"

namespace varnek {

void SearchThreads::resize(int helpers) {
    stop();
    while (count() > helpers) helpers_.pop_back();
    while (count() < helpers) helpers_.push_back(std::make_unique<Helper>());
}

void SearchThreads::allocateCaches(uint32_t evalEntries, uint32_t otherEntries) {
    stop();
    for (auto& h : helpers_) h->evaluator.allocateCaches(evalEntries, otherEntries);
}

void SearchThreads::clearTables() {
    stop();
    for (auto& h : helpers_) {
        h->board.clearTables();
        h->searcher.ClearTables();
        h->evaluator.clearCaches();
    }
}

void SearchThreads::start(EngineController& ctl) {
    stop();
    const uint64_t* keys = ctl.keyHistory;
    const int keyCount = ctl.keyHistoryCount;
    TranspositionTable& table = *ctl.table;
    // The last stop left the flag at 1; it must be 0 before a thread can read it.
    stop_.store(0, std::memory_order_relaxed);
    // Set before the loop, so that if creating a thread throws, stop still joins those already
    // started.
    running_ = true;
    int index = 0;
    for (auto& h : helpers_) {
        Helper& helper = *h;
        ctl.loadInto(helper.board);
        helper.nodes.store(0, std::memory_order_relaxed);
        const int helperIndex = ++index;
        // The key array is captured as a pointer, so it must outlive the thread; the count is
        // fixed here.
        helper.thread = std::thread([&ctl, &helper, &table, this, keys, keyCount, helperIndex] {
            helper.searcher.Help(&ctl, &helper.board, &helper.evaluator, &table, helperIndex, &stop_, keys, keyCount,
                                 &helper.nodes);
        });
    }
}

void SearchThreads::stop() {
    if (!running_) return;
    stop_.store(1, std::memory_order_relaxed);
    for (auto& h : helpers_)
        if (h->thread.joinable()) h->thread.join();
    running_ = false;
}

uint32_t SearchThreads::nodes() const {
    uint32_t sum = 0;
    // While helpers run, the sum may mix older and newer counts.
    for (const auto& h : helpers_) sum += h->nodes.load(std::memory_order_relaxed);
    return sum;
}

void SearchThreads::clearNodes() {
    stop();
    for (auto& h : helpers_) h->nodes.store(0, std::memory_order_relaxed);
}

}  // namespace varnek
