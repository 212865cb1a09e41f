// The engine's search threads: how many, the helpers' evaluation caches, and their start beside
// the main search.
#include <algorithm>

#include "engine/interface/engine_controller.h"
#include "engine/interface/hash_budget.h"
#include "engine/interface/physical_memory.h"

namespace varnek {

namespace {

constexpr uint64_t BYTES_PER_MEGABYTE = uint64_t{1} << 20;

uint64_t cacheBytes(const HelperCacheSizes& s) {
    return s.evalEntries * EVAL_CACHE_ENTRY_BYTES + s.otherEntries * OTHER_CACHES_ENTRY_BYTES;
}

}  // namespace

HelperCacheSizes planHelperCaches(HelperCacheSizes main, int helpers, int32_t hashMegabytes, uint64_t physicalBytes) {
    HelperCacheSizes s = main;
    if (helpers == 0 || physicalBytes == 0) return s;
    const uint64_t hash = static_cast<uint64_t>(std::max(hashMegabytes, 0)) * BYTES_PER_MEGABYTE;
    const uint64_t room = physicalBytes / 2 > hash ? physicalBytes / 2 - hash : 0;
    while (static_cast<uint64_t>(helpers) * cacheBytes(s) > room && (s.evalEntries > 1 || s.otherEntries > 1)) {
        s.evalEntries = std::max<uint32_t>(s.evalEntries / 2, 1);
        s.otherEntries = std::max<uint32_t>(s.otherEntries / 2, 1);
    }
    return s;
}

void EngineController::SetThreads(int threads) {
    const int wanted = std::clamp(threads, 1, MAX_SEARCH_THREADS);
    if (wanted == Threads()) return;
    helpers->resize(wanted - 1);
    AllocateHelperCaches();
    logFile.printf("Search threads: %d\n", wanted);
}

// Each helper gets caches as large as the main search's, unless the helpers together would take
// more than half the machine's memory beside the hash tables.
void EngineController::AllocateHelperCaches() {
    if (helpers->count() == 0) return;
    const HelperCacheSizes main{evaluator->evalCache->count(), evaluator->pawnCache->count()};
    const HelperCacheSizes s = planHelperCaches(main, helpers->count(), hashMegabytes, physicalMemoryBytes());
    helpers->allocateCaches(s.evalEntries, s.otherEntries);
    if (s.evalEntries < main.evalEntries)
        logFile.printf("Helper caches: %u evaluation entries each, to fit the memory\n", s.evalEntries);
}

void EngineController::StartHelpers() {
    if (helpers->count() == 0) return;
    helpers->start(*this);
}

}  // namespace varnek
