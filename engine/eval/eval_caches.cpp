// Creation and clearing of the evaluator's caches; the evaluation itself probes and stores.
#include "engine/eval/eval_caches.h"

namespace varnek {

namespace {

// The table (which always exists) frees its old entries before it takes the new ones, so a
// reallocation never needs both at once.
template <typename Table>
bool recreate(std::unique_ptr<Table>& table, uint32_t count) {
    return table->create(count);
}

}  // namespace

bool Evaluator::allocateCaches(uint32_t evalCount, uint32_t otherCount) {
    bool complete = recreate(pawnCache, otherCount);
    complete &= recreate(evalCache, evalCount);
    complete &= recreate(materialCache, otherCount);
    complete &= recreate(kingPawnCache, otherCount);
    return complete;
}

void Evaluator::clearCaches() {
    if (pawnCache) pawnCache->clear();
    if (evalCache) evalCache->clear();
    if (materialCache) materialCache->clear();
    if (kingPawnCache) kingPawnCache->clear();
}

}  // namespace varnek
