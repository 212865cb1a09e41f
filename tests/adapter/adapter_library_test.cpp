// The plug-in as the host loads it, with the real engine library beside it: the texts before
// initialisation, loading and unloading many times, whole searches, and a stop from another
// thread.
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <random>
#include <thread>

#include "adapter/host/host_records.h"
#include "host/pellix32/pellix32.h"
#include "platform/dynamic_library.h"
#include "tests/support/temp_folder.h"

namespace varnek::adapter {
namespace {

// The plug-in's entries as bare function pointers, resolved by name. They are valid only after
// load answers true and while library stays open; closing the library or destroying the Plugin
// leaves them dangling.
struct Plugin {
    platform::DynamicLibrary library;
    int32_t (*Eng1)(MainLineRecord*, MoveRecord*, DepthRecord*, NodesRecord*, HashRecord*, int32_t, int32_t, int32_t);
    int32_t (*Eng2)();
    void (*Eng3)();
    int32_t (*Eng4)();
    const char* (*Eng6)();
    const char* (*Eng7)();
    int32_t (*Eng8)();
    void (*Eng9)(ThinkRequest*);
    void (*Eng10)();
    void* (*Eng19)();
    int32_t (*TBProbeBoard)(const uint8_t*, int32_t, int32_t, int32_t*);

    bool load() {
        if (!library.open(VARNEK_ADAPTER_LIBRARY)) return false;
        auto bind = [&](const char* name, auto& f) {
            // decltype of the auto& parameter is a reference, and the cast must name the pointer
            // type itself.
            f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(library.symbol(name));
            return f != nullptr;
        };
        return bind("Eng1", Eng1) && bind("Eng2", Eng2) && bind("Eng3", Eng3) && bind("Eng4", Eng4) &&
               bind("Eng6", Eng6) && bind("Eng7", Eng7) && bind("Eng8", Eng8) && bind("Eng9", Eng9) &&
               bind("Eng10", Eng10) && bind("Eng19", Eng19) && bind("TBProbeBoard", TBProbeBoard);
    }
};

struct Records {
    MainLineRecord mainLine{};
    MoveRecord move{};
    DepthRecord depth{};
    NodesRecord nodes{};
    HashRecord hash{};
};

// RTLD_NOLOAD asks whether the library is already in the process and loads nothing. A non-null
// answer still adds a reference, so it is closed at once; otherwise this check would itself keep
// the engine loaded and spoil the later ones.
bool engineLibraryLoaded() {
    void* handle = dlopen(VARNEK_ENGINE_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

class AdapterLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the plug-in is loaded, so that ini lookups go to a temporary folder and not
        // to the user's own configuration.
        setenv("VARNEK_INI_DIR", iniFolder.file("").string().c_str(), 1);
        ASSERT_TRUE(plugin.load()) << plugin.library.error();
    }
    void TearDown() override {
        // The tests pass a Seen on their own stack as the context, which is gone by now, so the
        // receiver must not stay set.
        Pellix32SetReceiver(nullptr, nullptr);
        unsetenv("VARNEK_INI_DIR");
    }
    int32_t init() {
        Records& r = *records;
        return plugin.Eng1(&r.mainLine, &r.move, &r.depth, &r.nodes, &r.hash, 1024, 0, 0);
    }
    test::TempFolder iniFolder;
    Plugin plugin;
    std::unique_ptr<Records> records = std::make_unique<Records>();
};

// The texts must leave no engine library behind once the call returns; from Eng1 until Eng2 the
// library stays loaded.
TEST_F(AdapterLibrary, VersionBeforeEng1LeavesNoLibraryLoaded) {
    ASSERT_FALSE(engineLibraryLoaded());
    EXPECT_STREQ(plugin.Eng7(), "Merovant 1.6.2");
    EXPECT_FALSE(engineLibraryLoaded());
    EXPECT_NE(std::string(plugin.Eng6()).find(" + "), std::string::npos);
    EXPECT_FALSE(engineLibraryLoaded());
    EXPECT_EQ(plugin.Eng8(), 2400);
    ASSERT_EQ(init(), 0);
    EXPECT_TRUE(engineLibraryLoaded());
    EXPECT_EQ(plugin.Eng8(), 2400);  // the engine has no strength entry
    EXPECT_GT(records->hash.allocatedKilobytes, 0);
    EXPECT_EQ(plugin.Eng2(), 1);
    EXPECT_FALSE(engineLibraryLoaded());
}

TEST_F(AdapterLibrary, LogoIsA130By73ImageOf24BitPixels) {
    const auto* words = static_cast<const int32_t*>(plugin.Eng19());
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words[0], 130);
    EXPECT_EQ(words[1], 73);
    EXPECT_EQ(words[2], 24);
}

TEST_F(AdapterLibrary, TablebaseProbesAnswerNoTablesYet) {
    uint8_t board[64] = {};
    // Squares count rank by rank from a1 = 0: 4 is e1, 60 is e8 and 12 is e2.
    board[4] = HOST_KING, board[60] = HOST_KING | HOST_BLACK, board[12] = HOST_QUEEN;
    // A marker value, to show that result stays untouched when no table answers.
    int32_t result = 99;
    EXPECT_EQ(plugin.TBProbeBoard(board, 0, 0, &result), 0);
    EXPECT_EQ(plugin.TBProbeBoard(nullptr, 0, 0, &result), 0);
    EXPECT_EQ(result, 99);
}

TEST_F(AdapterLibrary, LoadsAndUnloadsAHundredTimes) {
    // The fixture's copy is closed first: while it held the plug-in, closing fresh would not
    // unload it, and the hundred rounds would share one load.
    plugin.library.close();
    for (int i = 0; i < 100; ++i) {
        Plugin fresh;
        ASSERT_TRUE(fresh.load()) << i;
        Records& r = *records;
        ASSERT_EQ(fresh.Eng1(&r.mainLine, &r.move, &r.depth, &r.nodes, &r.hash, 1024, 0, 0), 0) << i;
        ASSERT_EQ(fresh.Eng2(), 1) << i;
        fresh.library.close();
        ASSERT_FALSE(engineLibraryLoaded()) << i;
    }
}

// The counters are atomic because the test thread polls them while a search on another thread is
// reporting.
struct Seen {
    std::atomic<int> depthMessages{0}, mainLines{0}, starts{0};
};
void count(void* context, int32_t code, int32_t, int32_t, void*) {
    auto* seen = static_cast<Seen*>(context);
    if (code == MESSAGE_DEPTH) ++seen->depthMessages;
    if (code == MESSAGE_MAINLINE) ++seen->mainLines;
    if (code == MESSAGE_SEARCH_STARTS) ++seen->starts;
}

TEST_F(AdapterLibrary, StopFromASecondThreadEndsAnInfiniteSearch) {
    Seen seen;
    Pellix32SetReceiver(count, &seen);
    ASSERT_EQ(init(), 0);
    auto request = std::make_unique<ThinkRequest>();
    request->startPosition = 1;  // infinite analysis: only a stop ends it
    // Eng9 returns only when the search is over, so it runs on its own thread and leaves this one
    // free to stop it.
    std::thread searching([&] { plugin.Eng9(request.get()); });
    // The stop is sent once the search has shown a line, while Eng9 still runs.
    while (seen.mainLines.load() == 0) std::this_thread::yield();
    EXPECT_EQ(plugin.Eng4(), 1);
    plugin.Eng3();
    // Joined before the records are read, since the search may write to them until Eng9 returns.
    searching.join();
    EXPECT_EQ(plugin.Eng4(), 0);
    EXPECT_EQ(seen.starts.load(), 1);
    EXPECT_EQ(records->mainLine.mode, ONE_LINE_MODE);
    EXPECT_GT(records->mainLine.pvLength, 0);
    EXPECT_EQ(plugin.Eng2(), 1);
}

// Stops and ends of pondering from the host's other thread at random moments of a search, ponder
// searches and infinite ones alternating: every search ends, and the adapter takes the next one.
TEST_F(AdapterLibrary, StopsAndPonderOffsAtRandomMomentsFromASecondThread) {
    Seen seen;
    Pellix32SetReceiver(count, &seen);
    ASSERT_EQ(init(), 0);
    std::mt19937 rng(5);
    for (int round = 0; round < 12; ++round) {
        auto request = std::make_unique<ThinkRequest>();
        request->startPosition = 1;
        if (round % 2) {
            request->clockMode = CLOCK_INCREMENT;
            // An hour on the clock, so that running out of time does not end the search before the
            // stop does.
            request->secondsLeft = 3600;
            request->ponder = 1;
        }
        // Read before the thread starts; read later, it could already include this round's start,
        // and the wait below would not end.
        const int startsBefore = seen.starts.load();
        std::thread searching([&] { plugin.Eng9(request.get()); });
        while (seen.starts.load() == startsBefore) std::this_thread::yield();
        // Between 0 and 19999 microseconds, so the stop may fall at the very start of the search
        // or well inside it.
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 20000));
        if (round % 2) plugin.Eng10();
        plugin.Eng3();
        searching.join();
        EXPECT_EQ(plugin.Eng4(), 0) << "round " << round;
    }
    EXPECT_EQ(plugin.Eng2(), 1);
}

TEST_F(AdapterLibrary, PonderSearchEndsAfterPonderOffAndStop) {
    Seen seen;
    Pellix32SetReceiver(count, &seen);
    ASSERT_EQ(init(), 0);
    auto request = std::make_unique<ThinkRequest>();
    request->startPosition = 1;
    request->clockMode = CLOCK_INCREMENT;
    request->secondsLeft = 3600;
    request->ponder = 1;
    std::thread searching([&] { plugin.Eng9(request.get()); });
    while (seen.mainLines.load() == 0) std::this_thread::yield();
    // Ending the pondering leaves a normal search with an hour on its clock; the stop is what ends
    // it soon.
    plugin.Eng10();
    plugin.Eng3();
    searching.join();
    EXPECT_EQ(plugin.Eng4(), 0);
    EXPECT_EQ(plugin.Eng2(), 1);
}

}  // namespace
}  // namespace varnek::adapter
