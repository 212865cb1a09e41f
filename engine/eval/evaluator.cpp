#include "engine/eval/evaluator.h"

namespace varnek {

// The caches are created later, by the hash budget (allocateCaches).
Evaluator::Evaluator(CVBoard* b) : board(b) {}

Evaluator::~Evaluator() = default;

}  // namespace varnek
