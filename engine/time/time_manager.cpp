// The controller's clock operations, as the exports and the search call them: each forwards to
// the controller's TimeControl.
#include "engine/interface/engine_controller.h"

namespace varnek {

void EngineController::SetTime(int32_t moves, int32_t seconds) { timeControl.SetTime(*this, moves, seconds); }
void EngineController::SetBlitz(int32_t seconds, int32_t perMove) { timeControl.SetBlitz(*this, seconds, perMove); }
void EngineController::SetDepth(int32_t depth) { timeControl.SetDepth(*this, depth); }
void EngineController::SetInfinite() { timeControl.SetInfinite(*this); }
void EngineController::SetUsed(int32_t moves, int32_t seconds) { timeControl.SetUsed(*this, moves, seconds); }
void EngineController::ComputeTimeLimits() { timeControl.ComputeTimeLimits(*this); }
bool EngineController::TimeUpBeforeIteration() { return timeControl.TimeUpBeforeIteration(*this); }
bool EngineController::TimeUpAtRoot() { return timeControl.TimeUpAtRoot(*this); }
bool EngineController::TimeUpInSearch() { return timeControl.TimeUpInSearch(*this); }
void EngineController::DecreaseTimeLimits(int percent) { timeControl.DecreaseTimeLimits(*this, percent); }
void EngineController::AdjustTimeLimits(int percent, int trend) { timeControl.AdjustTimeLimits(*this, percent, trend); }
void EngineController::NewPvTimeStep(int kind, int score, const char* lineText) {
    timeControl.NewPvTimeStep(*this, kind, score, lineText);
}

}  // namespace varnek
