// The hash budget: the split of the memory, the (re)creation of every table with it, and the
// clearing of every table between searches.
#include "engine/interface/hash_budget.h"

#include <algorithm>
#include <bit>

#include "engine/interface/engine_controller.h"
#include "engine/interface/physical_memory.h"

namespace varnek {

namespace {

constexpr uint64_t BYTES_PER_MEGABYTE = uint64_t{1} << 20;
constexpr uint64_t BYTES_PER_KILOBYTE = 1024;
constexpr int MAX_TABLE_ENTRIES_LOG2 = std::countr_zero(MAX_TABLE_ENTRIES);

int floorLog2(uint64_t x) { return std::bit_width(x) - 1; }

uint64_t entriesOf(int log2) { return uint64_t{1} << log2; }

// Whole megabytes for the log; the added kilobyte makes up for the kilobytes rounded down.
int megabytesShown(uint64_t kilobytes) { return static_cast<int>((kilobytes + 1) / BYTES_PER_KILOBYTE); }

}  // namespace

HashSplit planHashSplit(int64_t megabytes) {
    // 1. The budget in bytes.
    const uint64_t total = static_cast<uint64_t>(std::max<int64_t>(megabytes, 1)) * BYTES_PER_MEGABYTE;

    // 2. Search hash: the largest table that leaves more than the caches' share.
    int n = floorLog2(total / SEARCH_HASH_ENTRY_BYTES);
    while (total - SEARCH_HASH_ENTRY_BYTES * entriesOf(n) <= total / CACHES_SHARE_DIVISOR) --n;
    n = std::min(n, MAX_TABLE_ENTRIES_LOG2);

    // 3.-4. Evaluation cache: the largest power of two of the rest that leaves something over.
    uint64_t rest = total - SEARCH_HASH_ENTRY_BYTES * entriesOf(n);
    int m = floorLog2(rest / EVAL_CACHE_ENTRY_BYTES);
    if (EVAL_CACHE_ENTRY_BYTES * entriesOf(m) == rest) --m;
    m = std::min(m, MAX_TABLE_ENTRIES_LOG2);
    rest -= EVAL_CACHE_ENTRY_BYTES * entriesOf(m);

    // 5. The three other caches, one count for all.
    const uint64_t fit = rest / OTHER_CACHES_ENTRY_BYTES;
    const uint64_t k = fit < 2 ? 1 : std::min<uint64_t>(std::bit_floor(fit), MAX_TABLE_ENTRIES);

    return {static_cast<uint32_t>(entriesOf(n)), static_cast<uint32_t>(entriesOf(m)), static_cast<uint32_t>(k)};
}

int32_t capToPhysicalMemory(int32_t megabytes, uint64_t physicalBytes) {
    const uint64_t physical = physicalBytes / BYTES_PER_MEGABYTE;
    if (physicalBytes == 0 || megabytes <= 0 || static_cast<uint64_t>(megabytes) <= physical) return megabytes;
    return static_cast<int32_t>(std::max<uint64_t>(physical, 1));
}

HashKilobytes hashKilobytes(uint64_t searchEntries, uint64_t evalEntries, uint64_t pawnEntries,
                            uint64_t kingPawnEntries, uint64_t materialEntries) {
    HashKilobytes kb;
    kb.search = searchEntries * SEARCH_HASH_ENTRY_BYTES / BYTES_PER_KILOBYTE;
    kb.eval = evalEntries * EVAL_CACHE_ENTRY_BYTES / BYTES_PER_KILOBYTE;
    kb.others = (pawnEntries * PAWN_CACHE_ENTRY_BYTES + kingPawnEntries * KING_PAWN_CACHE_ENTRY_BYTES +
                 materialEntries * MATERIAL_CACHE_ENTRY_BYTES) /
                BYTES_PER_KILOBYTE;
    kb.overall = kb.search + kb.eval + kb.others;
    return kb;
}

// The tables are made anew with the split of hashMegabytes. A table the machine cannot grant in
// full takes half, a quarter, ... of its entries; the log and the answer tell what was taken.
int32_t EngineController::SetupHashTables() {
    // 0. No more than the machine has: a request far beyond it would be granted by the system
    //    on credit and then fail, or page, when the tables are cleared.
    if (const int32_t capped = capToPhysicalMemory(hashMegabytes, physicalMemoryBytes()); capped != hashMegabytes) {
        logFile.printf("Hash request of %d MB capped at the physical memory: %d MB\n", hashMegabytes, capped);
        hashMegabytes = capped;
    }

    // 1.-6. The split, of at least one megabyte.
    if (hashMegabytes < 1) hashMegabytes = 1;
    const HashSplit plan = planHashSplit(hashMegabytes);

    // 7. Every table created anew, which also empties it.
    evaluator->allocateCaches(plan.evalEntries, plan.otherEntries);
    AllocateHelperCaches();
    table->allocate(plan.searchEntries);
    logShortTable("Searchhash", table->size, plan.searchEntries);
    logShortTable("Evalhash", evaluator->evalCache->count(), plan.evalEntries);
    logShortTable("Pawnhash", evaluator->pawnCache->count(), plan.otherEntries);
    logShortTable("Kingpawnhash", evaluator->kingPawnCache->count(), plan.otherEntries);
    logShortTable("Materialhash", evaluator->materialCache->count(), plan.otherEntries);
    const HashKilobytes kb = hashKilobytes(table->size, evaluator->evalCache->count(), evaluator->pawnCache->count(),
                                           evaluator->kingPawnCache->count(), evaluator->materialCache->count());

    // 8. The first timed search may take more time to fill them.
    timeControl.tablesEmpty = 1;

    // 9. The split, in megabytes.
    WriteLog("Hashtable settings:\n");
    logFile.printf("  %d MB for Searchhash\n", megabytesShown(kb.search));
    logFile.printf("  %d MB for Evalhash\n", megabytesShown(kb.eval));
    logFile.printf("  %d MB for Pawn/Kingpawn/Materialhash\n", megabytesShown(kb.others));
    logFile.printf("  %d MB overall hashtables\n", megabytesShown(kb.overall));

    // 10. Capped tables keep the sum far below the range of the answer.
    return static_cast<int32_t>(kb.overall);
}

void EngineController::logShortTable(const char* name, uint32_t taken, uint32_t wanted) {
    if (taken < wanted) logFile.printf("%s: only %u of %u entries could be allocated\n", name, taken, wanted);
}

// Between searches, when the host asks for it or a new game begins: every table empty, the
// sizes kept, and the time-control memory of the old game forgotten.
void EngineController::ClearHashTables() {
    table->clear();
    board->clearTables();
    searcher->ClearTables();
    evaluator->clearCaches();
    helpers->clearTables();
    timeControl.tablesEmpty = 1;
    timeControl.ForgetTimeControls();
    WriteLog("Hashtables cleared\n");
    showText("Hashtables cleared");
}

}  // namespace varnek
