// Clock setters and the checks the search polls. Placeholder until time management lands:
// the setters only choose between a depth limit and unlimited analysis, and the checks honour
// the stop flag and the iteration limit alone.
#include "engine/interface/engine_controller.h"

namespace varnek {

void EngineController::SetTime(int32_t, int32_t) { infinite = 1; depthLimit = 60; }
void EngineController::SetBlitz(int32_t, int32_t) { infinite = 1; depthLimit = 60; }
void EngineController::SetDepth(int32_t depth) { infinite = 0; depthLimit = depth; nMovesleft = 1; }
void EngineController::SetInfinite() { infinite = 1; depthLimit = 60; nMovesleft = 1; }
void EngineController::SetUsed(int32_t moves, int32_t seconds) { nMovesused = moves; nSecondsused = seconds; }
void EngineController::ComputeTimeLimits() {}

bool EngineController::TimeUpBeforeIteration() {
    if (stopRequested.load(std::memory_order_relaxed)) return true;
    return ++iterationCount >= iterationLimit;
}

bool EngineController::TimeUpAtRoot() { return stopRequested.load(std::memory_order_relaxed) != 0; }
bool EngineController::TimeUpInSearch() { return stopRequested.load(std::memory_order_relaxed) != 0; }
void EngineController::DecreaseTimeLimits(int) {}
void EngineController::AdjustTimeLimits(int, int) {}
void EngineController::NewPvTimeStep(int, int, const char*) {}

}  // namespace varnek
