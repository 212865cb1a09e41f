#include "engine/eval/evaluator.h"

namespace varnek {

// The caches start without entries (such a table never hits and keeps nothing) and are sized
// later, by the hash budget (allocateCaches); so they always exist and the evaluation probes them
// without asking.
Evaluator::Evaluator(CVBoard* b)
    : board(b),
      pawnCache(std::make_unique<PawnCache>()),
      evalCache(std::make_unique<EvalCache>()),
      materialCache(std::make_unique<MaterialCache>()),
      kingPawnCache(std::make_unique<KingPawnCache>()) {}

Evaluator::~Evaluator() = default;

}  // namespace varnek
