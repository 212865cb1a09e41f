// Creation and clearing of the evaluator's caches; the evaluation itself probes and stores.
#include "engine/eval/eval_caches.h"

namespace varnek {

namespace {

// The old table goes before the new one is made, so a reallocation never needs both at once.
template <typename Table>
bool recreate(std::unique_ptr<Table>& table, uint32_t count) {
    table.reset();
    table = std::make_unique<Table>();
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
