/*
 * Builds the search parts and takes them down again, and passes stop and ponder requests to a
 * running search through atomic flags.
 */
#include "engine/interface/engine_controller.h"

#include <cstdio>

namespace varnek {

EngineController::EngineController(const char* folder, bool logOn) {
    board = std::make_unique<CVBoard>();
    evaluator = std::make_unique<Evaluator>(board.get());
    table = std::make_unique<TranspositionTable>();
    searcher = std::make_unique<Searcher>();
    helpers = std::make_unique<SearchThreads>();
    if (logOn && logFile.open(folder)) logFile.printf("Welcome to %s by %s\n", VERSION_TEXT, AUTHOR_TEXT);
}

// The search parts go before the board they point into; the interface board, the base part,
// goes last.
EngineController::~EngineController() {
    helpers.reset();
    searcher.reset();
    table.reset();
    evaluator.reset();
    board.reset();
    logFile.close();
}

void EngineController::stopAnalyse() {
    // Clearing this keeps a later ponderingOff from replacing reason 1 with reason 2.
    timeUpWhilePondering.store(0, std::memory_order_relaxed);
    stopReason.store(1, std::memory_order_relaxed);
    stopRequested.store(1, std::memory_order_relaxed);
}

void EngineController::ponderingOff() {
    pondering.store(0, std::memory_order_relaxed);
    // Time that ran out during pondering ends the search now, with reason 2; otherwise only the
    // pondering flag drops and no stop is requested.
    if (timeUpWhilePondering.load(std::memory_order_relaxed)) {
        stopReason.store(2, std::memory_order_relaxed);
        stopRequested.store(1, std::memory_order_relaxed);
        timeUpWhilePondering.store(0, std::memory_order_relaxed);
    }
}

}  // namespace varnek
