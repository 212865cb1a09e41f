// The search's threads: the main search and the helpers beside it. The main search polls the
// clock and moves its limits; a helper does neither, and only looks at its stop flag. Helpers
// spread over depths by leaving out some iterations, so that one of them is usually an
// iteration ahead of the main search and fills the shared table for it.
#include <algorithm>

#include "engine/interface/engine_controller.h"
#include "engine/search/searcher.h"

namespace varnek {

namespace {

// Helper i (from 1) takes pattern i - 1, in turn, and leaves out the iterations where
// (depth + phase) / size is odd: the first two helpers search every other depth, even and odd,
// the next ones runs of two, three, four depths in every phase.
struct IterationSkip {
    int size, phase;
};
constexpr IterationSkip ITERATION_SKIPS[] = {
    {1, 0}, {1, 1}, {2, 0}, {2, 1}, {2, 2}, {2, 3}, {3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5},
    {4, 0}, {4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5}, {4, 6}, {4, 7},
};
constexpr int SKIP_PATTERNS = static_cast<int>(std::size(ITERATION_SKIPS));

}  // namespace

void Searcher::Attach(EngineController* ctl, CVBoard* b, Evaluator* ev, TranspositionTable* tt) {
    controller = ctl;
    board = b;
    evaluator = ev;
    table = tt;
    helperIndex = 0;
    tablebaseMen = ctl->tablebasePieces;
    stop = &ctl->stopRequested;
    helpersEnd = &neverRaised;
    pathKeys = ctl->keyHistory;
    pathKeyCount = &ctl->keyHistoryCount;
    publishedNodes = nullptr;
    PrefetchOnMake(true);
}

void Searcher::Help(EngineController* ctl, CVBoard* b, Evaluator* ev, TranspositionTable* tt, int index,
                    std::atomic<uint8_t>* stopFlag, const uint64_t* gameKeys, int gameKeyCount,
                    std::atomic<uint32_t>* nodes) {
    controller = ctl;
    board = b;
    evaluator = ev;
    table = tt;
    helperIndex = index;
    tablebaseMen = 0;
    stop = &ctl->stopRequested;
    helpersEnd = stopFlag;
    publishedNodes = nodes;
    if (!ownKeys_) ownKeys_ = std::make_unique<uint64_t[]>(KEY_HISTORY_SLOTS);
    std::copy_n(gameKeys, gameKeyCount, ownKeys_.get());
    ownKeyCount_ = static_cast<int16_t>(gameKeyCount);
    pathKeys = ownKeys_.get();
    pathKeyCount = &ownKeyCount_;
    lines = 1;

    PrefetchOnMake(true);
    BuildRootMoves();
    if (rootCount != 0) {
        Score score = 0;
        IterativeDeepening(score);
        nodes->store(board->nodeCount, std::memory_order_relaxed);
    }
    PrefetchOnMake(false);
}

bool Searcher::SkipsIteration(int depth) const {
    if (!isHelper()) return false;
    const IterationSkip& skip = ITERATION_SKIPS[(helperIndex - 1) % SKIP_PATTERNS];
    return ((depth + skip.phase) / skip.size) % 2 != 0;
}

uint32_t Searcher::NodesOfAllThreads() const {
    return isHelper() ? board->nodeCount : board->nodeCount + controller->HelperNodes();
}

// A helper that has spent its share of a node budget ends every helper: the main search, which
// may fall behind when its thread waits for a processor, spends the rest.
bool Searcher::TimeUpInSearch() {
    if (!isHelper()) {
        controller->publishedMainNodes.store(board->nodeCount, std::memory_order_relaxed);
        return controller->TimeUpInSearch();
    }
    publishedNodes->store(board->nodeCount, std::memory_order_relaxed);
    const uint32_t limit = controller->limits.nodes;
    if (limit != 0 && board->nodeCount >= limit / static_cast<uint32_t>(controller->Threads()))
        helpersEnd->store(1, std::memory_order_relaxed);
    return Stopped();
}

bool Searcher::TimeUpAtRoot() { return isHelper() ? Stopped() : controller->TimeUpAtRoot(); }

bool Searcher::TimeUpBeforeIteration() { return isHelper() ? Stopped() : controller->TimeUpBeforeIteration(); }

void Searcher::DecreaseTimeLimits(int percent) {
    if (!isHelper()) controller->DecreaseTimeLimits(percent);
}

void Searcher::AdjustTimeLimits(int percent, int trend) {
    if (!isHelper()) controller->AdjustTimeLimits(percent, trend);
}

void Searcher::AllowSoftStop(bool allowed) {
    if (!isHelper()) controller->softStopAllowed = allowed ? 1 : 0;
}

void Searcher::ClearTimeUpWhilePondering() {
    if (!isHelper()) controller->timeUpWhilePondering.store(0, std::memory_order_relaxed);
}

}  // namespace varnek
