// Creation and clearing of the evaluator's caches; the evaluation itself probes and stores.
#include "engine/eval/eval_caches.h"

namespace varnek {

// Each cache (which always exists) frees its old entries before it takes the new ones, so a
// reallocation never needs both at once.
bool Evaluator::allocateCaches(uint32_t evalCount, uint32_t otherCount) {
    bool complete = pawnCache->create(otherCount);
    complete &= evalCache->create(evalCount);
    complete &= materialCache->create(otherCount);
    complete &= kingPawnCache->create(otherCount);
    return complete;
}

void Evaluator::clearCaches() {
    pawnCache->clear();
    evalCache->clear();
    materialCache->clear();
    kingPawnCache->clear();
}

}  // namespace varnek
