// The controller's clock operations, as the exports and the search call them: each forwards to
// the controller's TimeControl. The host's whole-second setters fill the same clock record as the
// engine's own callers, which give the clock to the millisecond.
#include "engine/interface/engine_controller.h"

namespace varnek {

namespace {
int64_t secondsToMs(int32_t seconds) { return int64_t{seconds} * 1000; }
}  // namespace


void EngineController::SetClock(const GameClock& clock) { timeControl.SetClock(*this, clock); }
void EngineController::SetTime(int32_t moves, int32_t seconds) { SetClock(GameClock::moves(moves, secondsToMs(seconds))); }
void EngineController::SetBlitz(int32_t seconds, int32_t perMove) {
    SetClock(GameClock::increment(secondsToMs(seconds), secondsToMs(perMove)));
}
void EngineController::SetDepth(int32_t depth) { SetClock(GameClock::fixedDepth(depth)); }
void EngineController::SetInfinite() { SetClock(GameClock::infinite()); }
void EngineController::SetUsed(int32_t moves, int32_t seconds) { timeControl.SetUsed(*this, moves, secondsToMs(seconds)); }
void EngineController::SetUsedTime(int32_t moves, int64_t usedMs) { timeControl.SetUsed(*this, moves, usedMs); }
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
