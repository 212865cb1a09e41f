// The hash budget: the split of the memory, the tables it creates, its log lines, short memory,
// and the clearing of every table.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <string>
#include <vector>

#include "engine/eval/eval_caches.h"
#include "engine/interface/engine_controller.h"
#include "engine/interface/hash_budget.h"
#include "engine/interface/physical_memory.h"
#include "engine/interface/varnek_api.h"
#include "tests/support/table_request_limit.h"
#include "tests/support/temp_folder.h"

namespace varnek::test {
namespace {

// Checks how a memory budget in megabytes becomes table sizes, first in pure arithmetic and then
// on real tables. A slow reference split confirms the planned one, a controller with its own log
// then creates, fills and clears the tables, and the exports repeat the main results from outside.
// A scoped limit on block size stands in for short memory, so it must exist before the tables are
// set up. The last cases cover the two caps, one on the whole request and one on the helper
// threads' caches.
constexpr uint64_t keyOf(uint32_t high, uint32_t low) { return (uint64_t{high} << 32) | low; }

// The split by its plain definition: for each table, the largest power of two that satisfies
// its condition, found by trying every size from the smallest up.
HashSplit referenceSplit(int64_t megabytes) {
    // Anything below one megabyte counts as one. The value is widened before the shift, since 4096
    // << 20 is already 2^32.
    const uint64_t total = uint64_t(megabytes < 1 ? 1 : megabytes) << 20;
    uint64_t search = 1;
    // The counter is 64 bits wide, so doubling past MAX_TABLE_ENTRIES ends the loop instead of
    // wrapping to 0. The test 20 * c <= total keeps the unsigned subtraction in the body from
    // wrapping. More than a quarter of the total must stay free: for 1 MB, 20 * c must be under
    // 786432, which gives 32768 entries.
    for (uint64_t c = 1; c <= MAX_TABLE_ENTRIES && 20 * c <= total; c *= 2)
        if (total - 20 * c > total / 4) search = c;
    uint64_t rest = total - 20 * search;
    uint64_t eval = 1;
    // The comparison is strict, so something is left over for the remaining tables. For 1 MB the
    // rest is 393216 bytes, exactly 12 * 32768; that size is therefore refused and 16384 is taken.
    for (uint64_t c = 1; c <= MAX_TABLE_ENTRIES && 12 * c < rest; c *= 2) eval = c;
    rest -= 12 * eval;
    uint64_t other = 1;
    // One count serves the pawn, king-pawn and material tables, at 64 + 32 + 16 = 112 bytes for
    // one entry of each. Here an exact fit is allowed. For 1 MB, 196608 bytes are left, enough for
    // 1755 such triples, so the count is 1024.
    for (uint64_t c = 1; c <= MAX_TABLE_ENTRIES && 112 * c <= rest; c *= 2) other = c;
    return {uint32_t(search), uint32_t(eval), uint32_t(other)};
}

// A budget with the entry counts it must give and the kilobytes those tables fill together. That
// total stays below the budget where the powers of two leave a gap: 32 MB is 32768 KB, of which
// 30208 are used.
struct BudgetCase {
    int64_t megabytes;
    uint32_t searchEntries, evalEntries, otherEntries;
    uint64_t kilobytes;
};

// 0 behaves as 1; 4096 and beyond overflow 32-bit byte counts; the largest budget a host can
// pass in kilobytes hits the cap of every table.
const BudgetCase budgetCases[] = {
    {0, 1u << 15, 1u << 14, 1024, 944},
    {1, 1u << 15, 1u << 14, 1024, 944},
    {32, 1u << 20, 1u << 19, 32768, 30208},
    {100, 1u << 21, 1u << 22, 65536, 97280},
    {4096, 1u << 27, 1u << 26, 1u << 22, 3866624},
    {INT32_MAX / 1024, MAX_TABLE_ENTRIES, MAX_TABLE_ENTRIES, MAX_TABLE_ENTRIES, 144ull << 21},
};

TEST(HashSplit, BudgetExamples) {
    for (const BudgetCase& c : budgetCases) {
        const HashSplit s = planHashSplit(c.megabytes);
        EXPECT_EQ(s.searchEntries, c.searchEntries) << c.megabytes << " MB";
        EXPECT_EQ(s.evalEntries, c.evalEntries) << c.megabytes << " MB";
        EXPECT_EQ(s.otherEntries, c.otherEntries) << c.megabytes << " MB";
        // The three small tables share one planned count but are passed separately, because under
        // short memory each may end up with a different one.
        const HashKilobytes kb =
            hashKilobytes(s.searchEntries, s.evalEntries, s.otherEntries, s.otherEntries, s.otherEntries);
        EXPECT_EQ(kb.overall, c.kilobytes) << c.megabytes << " MB";
    }
    // The one-megabyte split broken down: 32768 * 20, 16384 * 12 and 1024 * 112 bytes are 640, 192
    // and 112 KB, together the 944 of the table above.
    const HashKilobytes one = hashKilobytes(1u << 15, 1u << 14, 1024, 1024, 1024);
    EXPECT_EQ(one.search, 640u);
    EXPECT_EQ(one.eval, 192u);
    EXPECT_EQ(one.others, 112u);
    EXPECT_EQ(planHashSplit(-5).searchEntries, 1u << 15) << "a negative budget counts as one megabyte";
}

TEST(HashSplit, AgreesWithThePlainDefinition) {
    std::vector<int64_t> budgets;
    for (int64_t mb = 0; mb <= 3000; ++mb) budgets.push_back(mb);
    // Beyond 3000 MB the budgets grow by about half each step, which reaches the two-terabyte end
    // in few steps while still landing on uneven values.
    for (int64_t mb = 4096; mb <= INT32_MAX / 1024; mb = mb * 3 / 2 + 7) budgets.push_back(mb);
    // Budgets one megabyte short of a power of two, from 4095 up to 2097151, which is also
    // INT32_MAX / 1024.
    for (int shift = 12; shift <= 21; ++shift) budgets.push_back((int64_t{1} << shift) - 1);
    for (int64_t mb : budgets) {
        const HashSplit s = planHashSplit(mb), r = referenceSplit(mb);
        ASSERT_EQ(s.searchEntries, r.searchEntries) << mb << " MB";
        ASSERT_EQ(s.evalEntries, r.evalEntries) << mb << " MB";
        ASSERT_EQ(s.otherEntries, r.otherEntries) << mb << " MB";
        const HashKilobytes kb =
            hashKilobytes(s.searchEntries, s.evalEntries, s.otherEntries, s.otherEntries, s.otherEntries);
        // The tables may never take more than was asked for. Budget 0 is compared as 1 MB because
        // it is split as one.
        ASSERT_LE(kb.overall, uint64_t(std::max<int64_t>(mb, 1)) * 1024) << mb << " MB";
        ASSERT_LE(kb.overall, uint64_t(INT32_MAX)) << "the answer fits its 32-bit result";
    }
}

// A controller with its log in a fresh folder; ShowText lands in `shown`.
std::vector<std::string> shown;
// A plain function, as the callback field needs one, so the texts go into a process-wide vector.
// Each text is copied into a string and does not depend on the pointer staying valid.
void recordText(const char* text) { shown.push_back(text); }

class Budget : public ::testing::Test {
protected:
    Budget() : controller(folder.withSeparator().c_str(), true) {
        // The vector outlives each test, so texts from an earlier one must be dropped here.
        shown.clear();
        controller.callbacks.ShowText = recordText;
    }
    // The folder is new, so the log gets the first number, 000. The file is read while the
    // controller is still alive, so this relies on each line having reached the file by then.
    std::string log() const { return folder.read("merovant.000"); }
    bool logEndsWith(const std::string& tail) const {
        std::string text = log();
        // The length is compared first; with a log shorter than the tail, the unsigned subtraction
        // would wrap.
        return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    }

    // Must be declared before the controller: the folder then exists when the controller opens its
    // log there, and is destroyed only after the controller.
    TempFolder folder;
    EngineController controller;
};

TEST_F(Budget, SetupCreatesTheTablesAndLogsTheSplit) {
    // The log shows whole megabytes rounded down, while the answer is in kilobytes. At 32 MB the
    // small tables take 3584 KB and are logged as 3 MB, and the overall 30208 KB as 29 MB.
    struct Case {
        int32_t megabytes;
        uint32_t searchEntries, evalEntries, otherEntries;
        int32_t kilobytes;
        const char* logLines;
    };
    const Case cases[] = {
        {0, 1u << 15, 1u << 14, 1024, 944,
         "Hashtable settings:\n  0 MB for Searchhash\n  0 MB for Evalhash\n"
         "  0 MB for Pawn/Kingpawn/Materialhash\n  0 MB overall hashtables\n"},
        {1, 1u << 15, 1u << 14, 1024, 944,
         "Hashtable settings:\n  0 MB for Searchhash\n  0 MB for Evalhash\n"
         "  0 MB for Pawn/Kingpawn/Materialhash\n  0 MB overall hashtables\n"},
        {32, 1u << 20, 1u << 19, 32768, 30208,
         "Hashtable settings:\n  20 MB for Searchhash\n  6 MB for Evalhash\n"
         "  3 MB for Pawn/Kingpawn/Materialhash\n  29 MB overall hashtables\n"},
        {100, 1u << 21, 1u << 22, 65536, 97280,
         "Hashtable settings:\n  40 MB for Searchhash\n  48 MB for Evalhash\n"
         "  7 MB for Pawn/Kingpawn/Materialhash\n  95 MB overall hashtables\n"},
    };
    // One controller runs through every case, so each setup must also replace the tables of the
    // one before.
    for (const Case& c : cases) {
        controller.hashMegabytes = c.megabytes;
        // Reset before each setup, so that the 1 expected below can only come from this call.
        controller.timeControl.tablesEmpty = 0;
        EXPECT_EQ(controller.SetupHashTables(), c.kilobytes) << c.megabytes << " MB";
        EXPECT_EQ(controller.table->size, c.searchEntries);
        EXPECT_EQ(controller.evaluator->evalCache->count(), c.evalEntries);
        EXPECT_EQ(controller.evaluator->pawnCache->count(), c.otherEntries);
        EXPECT_EQ(controller.evaluator->kingPawnCache->count(), c.otherEntries);
        EXPECT_EQ(controller.evaluator->materialCache->count(), c.otherEntries);
        EXPECT_EQ(controller.timeControl.tablesEmpty, 1);
        // Setup writes the effective budget back: a request of 0 is stored as 1.
        EXPECT_EQ(controller.hashMegabytes, std::max(c.megabytes, 1));
        EXPECT_TRUE(logEndsWith(c.logLines)) << log();
        TableEntry out;
        EXPECT_FALSE(controller.table->probe(0, out)) << "the search hash starts empty";
    }
    EXPECT_TRUE(shown.empty()) << "the split goes to the log only";
}

TEST_F(Budget, ShortMemoryTakesLessAndSaysSo) {
    // 4096 MB asked for, but no single block above one megabyte to be had.
    controller.hashMegabytes = 4096;
    constexpr size_t ONE_MB = 1 << 20;
    // Stays in force until the end of the test, so it also covers everything done with the tables
    // below.
    TableRequestLimit limit(ONE_MB);
    const int32_t kilobytes = controller.SetupHashTables();

    // Each table shrinks on its own to the largest power of two that fits in one block. 1048576 /
    // 20 is 52428, rounded down to 32768; 1048576 / 12 is 87381, rounded down to 65536. The
    // entries of 64, 32 and 16 bytes divide the block exactly and fill it.
    EXPECT_EQ(controller.table->size, std::bit_floor(ONE_MB / 20));
    EXPECT_EQ(controller.evaluator->evalCache->count(), std::bit_floor(ONE_MB / 12));
    EXPECT_EQ(controller.evaluator->pawnCache->count(), ONE_MB / 64);
    EXPECT_EQ(controller.evaluator->kingPawnCache->count(), ONE_MB / 32);
    EXPECT_EQ(controller.evaluator->materialCache->count(), ONE_MB / 16);
    EXPECT_EQ(kilobytes, 640 + 768 + 3 * 1024) << "the answer counts what was taken";
    const std::string text = log();
    // The second number in each line is the planned count for the full 4096 MB, so these lines
    // expect a request that was not first lowered to a smaller physical memory.
    EXPECT_NE(text.find("Searchhash: only 32768 of 134217728 entries could be allocated\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Evalhash: only 65536 of 67108864 entries could be allocated\n"), std::string::npos);
    EXPECT_NE(text.find("Pawnhash: only 16384 of 4194304 entries could be allocated\n"), std::string::npos);
    EXPECT_NE(text.find("Kingpawnhash: only 32768 of 4194304 entries could be allocated\n"), std::string::npos);
    EXPECT_NE(text.find("Materialhash: only 65536 of 4194304 entries could be allocated\n"), std::string::npos);
    // The overall figure comes from the kilobytes, not from the rounded parts: 640 + 768 + 3072 is
    // 4480 KB, logged as 4 MB although the lines above it add up to 3.
    EXPECT_TRUE(logEndsWith("Hashtable settings:\n  0 MB for Searchhash\n  0 MB for Evalhash\n"
                            "  3 MB for Pawn/Kingpawn/Materialhash\n  4 MB overall hashtables\n"))
        << text;

    // The smaller tables work.
    TableEntry e{};
    e.keyHigh = 0xFFFFFFFF;
    e.keyLow = 5;
    e.move = EMPTY_MOVE;
    TranspositionTable::fill(e, -100, 100, 42, 3, 1, 0);
    controller.table->store(e);
    TableEntry out;
    // The entry holds the key in two halves, while probe takes it whole, so keyOf has to join the
    // same halves that were stored.
    ASSERT_TRUE(controller.table->probe(keyOf(0xFFFFFFFF, 5), out));
    EXPECT_EQ(out.score, 42);
}

TEST_F(Budget, NoMemoryAtAllLeavesEmptyTablesThatNeverHit) {
    controller.hashMegabytes = 64;
    // Eight bytes are less than a single entry of any of the tables, the smallest being 12, so
    // even one entry cannot be had.
    TableRequestLimit limit(8);
    EXPECT_EQ(controller.SetupHashTables(), 0);
    EXPECT_EQ(controller.table->size, 0u);
    TableEntry e{};
    e.flags = EXACT;
    // Storing into a table without entries must be harmless and leave nothing to find. The same
    // holds for clearing such tables further down.
    controller.table->store(e);
    TableEntry out;
    EXPECT_FALSE(controller.table->probe(0, out));
    EvalScore score;
    EXPECT_FALSE(controller.evaluator->evalCache->probe(0, score));
    controller.ClearHashTables();
    EXPECT_TRUE(logEndsWith("  0 MB overall hashtables\nHashtables cleared\n")) << log();
}

TEST_F(Budget, ClearEmptiesEveryTableAndKeepsTheSizes) {
    controller.hashMegabytes = 1;
    controller.SetupHashTables();
    CVBoard& board = *controller.board;
    const uint64_t key = keyOf(0x5A5A5A5B, 0x77);

    // 1. Something in every table.
    TableEntry e{};
    e.keyHigh = 0x5A5A5A5B;
    e.keyLow = 0x77;
    e.move = EMPTY_MOVE;
    TranspositionTable::fill(e, -100, 100, 10, 4, 1, 0);
    controller.table->store(e);
    // Moves the age on from its starting value, so that finding FIRST_AGE after the clearing
    // proves a reset.
    controller.table->nextAge();
    board.pawnSummaryCache->store(key, PawnFileSummary{});
    board.history[1234] = 99;
    board.moveLists[5].killer = Move{makeSquare(1, 0), WN, makeSquare(2, 2), EMPTY};
    controller.searcher->quiesceTable->store(key, 7, 1, 3);
    controller.evaluator->evalCache->store(key, {5});
    controller.evaluator->pawnCache->store(key, PawnInfo{});
    controller.evaluator->kingPawnCache->store(key, KingPawnInfo{});
    // The material cache is addressed through materialCacheKey rather than the position key, so
    // the later probe has to build its key in the same way.
    controller.evaluator->materialCache->store(materialCacheKey(0x77), MaterialInfo{});
    controller.timeControl.tablesEmpty = 0;
    // These values carry over from move to move and must be zeroed with the tables. They are set
    // to nonzero here so that the zeros checked below mean something.
    controller.timeControl.nLastMovesleft = controller.timeControl.nLastMovesTC = controller.timeControl.nLastSecondsTC = 3;
    controller.timeControl.nUsedMovesAtBeginOfCurrentTC = controller.timeControl.nUsedSecondsAtBeginOfCurrentTC = 4;
    controller.timeControl.nMovesleft = 17;

    // 2. Cleared through the export's path.
    controller.ClearHashTables();

    TableEntry out;
    EXPECT_FALSE(controller.table->probe(key, out));
    EXPECT_FALSE(controller.table->probe(0, out));
    EXPECT_EQ(controller.table->age, FIRST_AGE);
    PawnFileSummary summary;
    EXPECT_FALSE(board.pawnSummaryCache->probe(key, summary));
    EXPECT_EQ(board.history[1234], 0u);
    EXPECT_EQ(board.moveLists[5].killer, NO_MOVE);
    Score score;
    int16_t n;
    uint8_t square;
    EXPECT_FALSE(controller.searcher->quiesceTable->probe(key, score, n, square));
    EvalScore evalScore;
    PawnInfo pawns;
    KingPawnInfo kingPawns;
    MaterialInfo material;
    EXPECT_FALSE(controller.evaluator->evalCache->probe(key, evalScore));
    EXPECT_FALSE(controller.evaluator->pawnCache->probe(key, pawns));
    EXPECT_FALSE(controller.evaluator->kingPawnCache->probe(key, kingPawns));
    EXPECT_FALSE(controller.evaluator->materialCache->probe(materialCacheKey(0x77), material));

    // Clearing empties the tables without reallocating them to another size: these are still the
    // counts of the 1 MB split.
    EXPECT_EQ(controller.table->size, 1u << 15);
    EXPECT_EQ(controller.evaluator->evalCache->count(), 1u << 14);
    EXPECT_EQ(controller.timeControl.tablesEmpty, 1);
    EXPECT_EQ(controller.timeControl.nLastMovesleft, 0);
    EXPECT_EQ(controller.timeControl.nLastMovesTC, 0);
    EXPECT_EQ(controller.timeControl.nLastSecondsTC, 0);
    EXPECT_EQ(controller.timeControl.nUsedMovesAtBeginOfCurrentTC, 0);
    EXPECT_EQ(controller.timeControl.nUsedSecondsAtBeginOfCurrentTC, 0);
    EXPECT_EQ(controller.timeControl.nMovesleft, 17) << "the clock of the current move is not touched";
    EXPECT_TRUE(logEndsWith("Hashtables cleared\n"));
    // Exactly one text arrives, without the line break that the log adds; the setup before it sent
    // none.
    EXPECT_EQ(shown, (std::vector<std::string>{"Hashtables cleared"}));

    // 3. The tables still work after clearing.
    controller.table->store(e);
    EXPECT_TRUE(controller.table->probe(key, out));
}

class BudgetExports : public ::testing::Test {
protected:
    // Runs even when an assertion has ended the test early, and before the folder is destroyed, so
    // the engine is gone by the time its folder is removed. After a test that has already quit,
    // this is a second quit.
    void TearDown() override { VarnekQuit(); }
    TempFolder folder;
};

TEST_F(BudgetExports, InitAnswersTheKilobytesTaken) {
    // The export takes kilobytes, unlike hashMegabytes. 32 * 1024 is 32 MB; 1023 comes to no whole
    // megabyte and is raised to the minimum of one.
    EXPECT_EQ(VarnekInit(32 * 1024, nullptr, folder.withSeparator().c_str(), 0, 0, 1), 30208);
    VarnekQuit();
    EXPECT_EQ(VarnekInit(1023, nullptr, folder.withSeparator().c_str(), 0, 0, 1), 944) << "under a megabyte";
    VarnekQuit();
    EXPECT_EQ(VarnekInit(0, nullptr, folder.withSeparator().c_str(), 0, 0, 1), 944);
}

TEST_F(BudgetExports, TheLargestBudgetWorksWithTheMemoryThereIs) {
    TableRequestLimit limit(1 << 20);
    EXPECT_EQ(VarnekInit(INT32_MAX, nullptr, folder.withSeparator().c_str(), 0, 1, 1), 640 + 768 + 3 * 1024);
    VarnekClearHashtable();
    VarnekQuit();
    const std::string text = folder.read("merovant.000");
    // The request is first held to the machine's memory, then the tables take what they get.
    const uint64_t physical = physicalMemoryBytes();
    // The expected texts depend on the machine, so the test works out the cap itself from the same
    // memory figure.
    const int32_t capped = capToPhysicalMemory(INT32_MAX / 1024, physical);
    if (physical != 0) {
        ASSERT_LT(capped, INT32_MAX / 1024) << "the test machine has less than two terabytes";
        const std::string capLine = "Hash request of " + std::to_string(INT32_MAX / 1024) +
                                    " MB capped at the physical memory: " + std::to_string(capped) + " MB\n";
        EXPECT_NE(text.find(capLine), std::string::npos) << text;
    }
    // The planned count is that of the capped request, not of the original one. The count taken is
    // 32768 whatever the machine, as the block limit decides it.
    const std::string shortLine = "Searchhash: only 32768 of " + std::to_string(planHashSplit(capped).searchEntries) +
                                  " entries could be allocated\n";
    EXPECT_NE(text.find(shortLine), std::string::npos) << text;
    EXPECT_NE(text.find("  4 MB overall hashtables\nHashtables cleared\n"), std::string::npos) << text;
}

TEST(HashCap, RequestsAreHeldToThePhysicalMemory) {
    // 64 bits wide, so that 8192 * MB, which is 2^33, does not wrap.
    constexpr uint64_t MB = uint64_t{1} << 20;
    // The cap is the physical memory in whole megabytes, at least one, and only ever lowers a
    // request. In the last row 2^40 bytes are 2^20 MB, which replaces the far larger request.
    struct Case {
        int32_t megabytes;
        uint64_t physicalBytes;
        int32_t expected;
    } cases[] = {
        {64, 8192 * MB, 64},                          // well within
        {8192, 8192 * MB, 8192},                      // exactly all of it
        {8193, 8192 * MB, 8192},                      // one above
        {INT32_MAX / 1024, 8192 * MB + MB / 2, 8192}, // whole megabytes only
        {INT32_MAX / 1024, 0, INT32_MAX / 1024},      // the system does not say: no cap
        {100, MB / 2, 1},                             // less than a megabyte: the floor of one
        {0, 8192 * MB, 0},                            // small requests are the split's business
        {-3, 8192 * MB, -3},
        {INT32_MAX, uint64_t{1} << 40, 1 << 20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(capToPhysicalMemory(c.megabytes, c.physicalBytes), c.expected) << c.megabytes << " " << c.physicalBytes;
}

TEST_F(Budget, RequestsWithinThePhysicalMemoryAreNotCapped) {
    controller.hashMegabytes = 32;
    controller.SetupHashTables();
    // A cap would show here, as the lowered request is what setup leaves in this field.
    EXPECT_EQ(controller.hashMegabytes, 32);
    EXPECT_EQ(log().find("capped"), std::string::npos) << log();
}

// Helper threads copy the main search's cache sizes while all of them fit in half the memory
// beside the hash; otherwise every helper's caches are halved together until they do.
TEST(HelperCaches, KeepTheMainSizesWhileTheyFitAndHalveOtherwise) {
    constexpr uint64_t GB = uint64_t{1} << 30;
    const HelperCacheSizes main{1u << 20, 1u << 18};
    // What one helper needs at the main sizes. With entries of 12 and 112 bytes, as in the split
    // above, it is 12 + 28 = 40 MB.
    const uint64_t perHelper = main.evalEntries * EVAL_CACHE_ENTRY_BYTES + main.otherEntries * OTHER_CACHES_ENTRY_BYTES;
    struct Case {
        int helpers;
        int32_t hashMegabytes;
        uint64_t physical;
        // A 0 here means that no exact count is given and the result is checked against the
        // available room instead.
        uint32_t evalEntries;  // expected
    } cases[] = {
        {0, 64, 1 * GB, 1u << 20},                                   // no helpers
        {3, 64, 0, 1u << 20},                                        // memory unknown: no cap
        {3, 64, 64 * GB, 1u << 20},                                  // plenty
        {255, 1024, 16 * GB, 0},                                     // halved until they fit
        {255, 9000, 16 * GB, 1},                                     // no room at all: one entry each
    };
    for (const Case& c : cases) {
        const HelperCacheSizes s = planHelperCaches(main, c.helpers, c.hashMegabytes, c.physical);
        const uint64_t bytes = s.evalEntries * EVAL_CACHE_ENTRY_BYTES + s.otherEntries * OTHER_CACHES_ENTRY_BYTES;
        if (c.evalEntries != 0) {
            EXPECT_EQ(s.evalEntries, c.evalEntries) << c.helpers << " helpers";
            // Leaves before the room is computed. In the last case the hash of 9000 MB exceeds
            // half of 16 GB, so the unsigned subtraction below would wrap.
            continue;
        }
        // For 255 helpers this is 8192 - 1024 = 7168 MB. At 40 MB each they would need 10200 MB,
        // and after one halving 5100 MB, which fits.
        const uint64_t room = c.physical / 2 - (uint64_t{static_cast<uint32_t>(c.hashMegabytes)} << 20);
        EXPECT_LE(c.helpers * bytes, room);
        EXPECT_GT(c.helpers * bytes * 2, room) << "halved no further than needed";
        EXPECT_LT(bytes, perHelper);
        // Compares the two ratios by cross-multiplying, which avoids division. The products are 64
        // bits wide, since 2^19 * 2^18 would not fit in 32.
        EXPECT_EQ(s.evalEntries * uint64_t{main.otherEntries}, s.otherEntries * uint64_t{main.evalEntries})
            << "both kinds halved together";
    }
}

}  // namespace
}  // namespace varnek::test
