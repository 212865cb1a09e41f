// One search, run to its end on the caller's thread.
#include "engine/interface/engine_controller.h"

namespace varnek {

// The caller learns the result from the callbacks; the move and score Think answers are not
// used here.
void EngineController::Analyse(int32_t ponder, int32_t lines) {
    BeginAnalyse(ponder, lines);
    Score score = 0;
    RunAnalyse(score);
}

void EngineController::BeginAnalyse(int32_t ponder, int32_t lines) {
    TimeControl& tc = timeControl;
    // A line count outside the root list's range would search nothing or overrun it.
    const int wanted = lines < 1 ? 1 : lines > MAX_ROOT_MOVES ? MAX_ROOT_MOVES : lines;
    searcher->lines = tc.infinite ? static_cast<int16_t>(wanted) : 1;
    ComputeTimeLimits();
    // A stop request that came before this point is forgotten.
    pondering.store(ponder != 0, std::memory_order_relaxed);
    tc.iterationLimit = tc.depthLimit;
    tc.iterationCount = 0;
    stopReason.store(0, std::memory_order_relaxed);
    stopRequested.store(0, std::memory_order_relaxed);
    timeUpWhilePondering.store(0, std::memory_order_relaxed);
    publishedMainNodes.store(0, std::memory_order_relaxed);
    helpers->clearNodes();
}

Move EngineController::RunAnalyse(Score& score) {
    TimeControl& tc = timeControl;
    const Move best = searcher->Think(this, board.get(), evaluator.get(), table.get(), score);
    // The first timed search has had its extra time; on the last move before a time control
    // (and in untimed modes) the tables still count as new.
    if (tc.nMovesleft != 1 && tc.tablesEmpty) tc.tablesEmpty = 0;
    return best;
}

}  // namespace varnek
