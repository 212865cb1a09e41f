// The Windows adapter in this process, run under Wine: its texts before initialisation, the
// "\engines\" rule for its folder with Engines.ini read there, a search with a stop from a second
// thread, and its logo handle.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

#include "adapter/host/host_records.h"
#include "adapter/resources/logo.h"
#include "host/pellix32/pellix32.h"
#include "tests/windows/windows_test_support.h"

namespace varnek::test {
namespace {

using namespace varnek::adapter;

// Eng1 takes pointers to these records and the tests read them afterwards, so they must outlive
// the adapter's use of them: the search test finds a main line here although Eng9 is given only
// the request.
struct Records {
    MainLineRecord mainLine{};
    MoveRecord move{};
    DepthRecord depth{};
    NodesRecord nodes{};
    HashRecord hash{};
};

// The adapter loaded from a path, with the entries these tests call.
class LoadedAdapter {
public:
    // A failed load leaves module_ null, so a test asserts loaded() before it asks for an entry.
    explicit LoadedAdapter(const std::string& path) : module_(LoadLibraryA(path.c_str())) {}
    // Function pointers taken from entry() are invalid once this has run.
    ~LoadedAdapter() {
        if (module_) FreeLibrary(module_);
    }
    bool loaded() const { return module_ != nullptr; }
    // The caller names the signature and nothing checks it against the export, so the Fn types
    // below must match the adapter's entries exactly. A name that is not exported gives a null
    // pointer.
    template <typename Function>
    Function entry(const char* name) const {
        return reinterpret_cast<Function>(GetProcAddress(module_, name));
    }

private:
    HMODULE module_;
};

using Eng1Fn = int32_t (*)(MainLineRecord*, MoveRecord*, DepthRecord*, NodesRecord*, HashRecord*, int32_t, int32_t,
                           int32_t);
using Eng2Fn = int32_t (*)();
using Eng3Fn = void (*)();
using Eng4Fn = int32_t (*)();
using TextFn = const char* (*)();
using Eng9Fn = void (*)(ThinkRequest*);
using Eng19Fn = void* (*)();

TEST(AdapterWin32, TextsBeforeInitialisationLeaveNoLibraryLoaded) {
    const std::string engine = programFolder() + "engines\\Varnek.dll";
    LoadedAdapter adapter(programFolder() + "engines\\Varnek.eng");
    ASSERT_TRUE(adapter.loaded()) << GetLastError();
    EXPECT_STREQ(adapter.entry<TextFn>("Eng7")(), "Merovant 1.6.2");
    EXPECT_STREQ(adapter.entry<TextFn>("Eng6")(), "Ilse Varnek + Tomas Brenner");
    // GetModuleHandleA finds only modules already in the process and loads none, so null shows
    // that the two text calls above did not bring in the engine library. The calls below come
    // after this check and are not covered by it.
    EXPECT_EQ(GetModuleHandleA(engine.c_str()), nullptr);
    EXPECT_EQ(adapter.entry<int32_t (*)()>("Eng12")(), 0x04002010);
    EXPECT_EQ(adapter.entry<int32_t (*)()>("Eng8")(), 2400);
}

// In <tmp>\Engines\Varnek\ the module name is "varnek\varnek.eng" and the engine folder
// <tmp>\engines\ (lower-cased): Engines.ini is read there and the engine's log written there.
TEST(AdapterWin32, TheEnginesFolderRuleFindsEnginesIniAndTheLogFolder) {
    WindowsTempFolder temp;
    const std::string enginesFolder = temp.file("Engines\\");
    const std::string own = enginesFolder + "Varnek\\";
    copyEngineFiles(own);
    temp.write("Engines\\Engines.ini", "[Varnek]\nLogFile=ON\n");

    {
        // The block ends before the log is looked for, so by then Eng2 has run and the adapter is
        // unloaded.
        LoadedAdapter adapter(own + "Varnek.eng");
        ASSERT_TRUE(adapter.loaded()) << GetLastError();
        auto records = std::make_unique<Records>();
        ASSERT_EQ(adapter.entry<Eng1Fn>("Eng1")(&records->mainLine, &records->move, &records->depth, &records->nodes,
                                                &records->hash, 2048, 0, 0),
                  0);
        EXPECT_GT(records->hash.allocatedKilobytes, 0);
        // Eng1 again without an Eng2 between answers 1 instead of 0. It adds no further hold on
        // the engine library, as the single Eng2 below is enough to unload it.
        EXPECT_EQ(adapter.entry<Eng1Fn>("Eng1")(&records->mainLine, &records->move, &records->depth, &records->nodes,
                                                &records->hash, 2048, 0, 0),
                  1);
        // The engine library beside the adapter is the one bound.
        EXPECT_NE(GetModuleHandleA((own + "Varnek.dll").c_str()), nullptr);
        EXPECT_EQ(adapter.entry<Eng2Fn>("Eng2")(), 1);
        // The library must go with Eng2 itself, while the adapter is still loaded.
        EXPECT_EQ(GetModuleHandleA((own + "Varnek.dll").c_str()), nullptr);
    }
    // The rule lower-cases the folder, yet this path with its capital E finds the same file, since
    // Windows file names ignore case.
    EXPECT_TRUE(std::filesystem::exists(enginesFolder + "merovant.000")) << "no log in " << enginesFolder;
    EXPECT_FALSE(std::filesystem::exists(own + "merovant.000"));
}

TEST(AdapterWin32, WithoutTheSwitchNoLog) {
    WindowsTempFolder temp;
    const std::string folder = temp.file("engines\\");
    copyEngineFiles(folder);
    temp.write("engines\\Engines.ini", "[Varnek]\nLogFile=off\n");
    {
        LoadedAdapter adapter(folder + "Varnek.eng");
        ASSERT_TRUE(adapter.loaded());
        auto records = std::make_unique<Records>();
        ASSERT_EQ(adapter.entry<Eng1Fn>("Eng1")(&records->mainLine, &records->move, &records->depth, &records->nodes,
                                                &records->hash, 1024, 0, 0),
                  0);
        // Shutting down before the check means that even a log written only at the end would be
        // noticed.
        adapter.entry<Eng2Fn>("Eng2")();
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "merovant.000"));
}

// The messages Func3 delivers during a search.
struct Received {
    // Atomic because the search may deliver messages on its own thread while the test thread polls
    // mainLines.
    std::atomic<int> starts{0}, depths{0}, mainLines{0};
};

// The context is the pointer registered with Pellix32SetReceiver. Codes other than these three are
// ignored, as are the remaining arguments.
void receive(void* context, int32_t code, int32_t, int32_t, void*) {
    auto& r = *static_cast<Received*>(context);
    if (code == MESSAGE_SEARCH_STARTS) ++r.starts;
    if (code == MESSAGE_DEPTH) ++r.depths;
    if (code == MESSAGE_MAINLINE) ++r.mainLines;
}

TEST(AdapterWin32, AnInfiniteSearchEndsWhenAnotherThreadStopsIt) {
    LoadedAdapter adapter(programFolder() + "engines\\Varnek.eng");
    ASSERT_TRUE(adapter.loaded());
    auto records = std::make_unique<Records>();
    Received received;
    // Registered before Eng1 so that no message is missed. The address of a local is handed over,
    // which is why the receiver is taken back at the end of the test.
    Pellix32SetReceiver(receive, &received);
    ASSERT_EQ(adapter.entry<Eng1Fn>("Eng1")(&records->mainLine, &records->move, &records->depth, &records->nodes,
                                            &records->hash, 4096, 0, 0),
              0);
    auto request = std::make_unique<ThinkRequest>();
    request->startPosition = 1;
    request->whiteToMove = 1;
    request->clockMode = 0;  // infinite
    const auto thinking = adapter.entry<Eng4Fn>("Eng4");
    // Eng9 gets a thread of its own because this one must stay free to poll and to call Eng3. The
    // request stays owned here and lives until after the join.
    std::thread search([&] { adapter.entry<Eng9Fn>("Eng9")(request.get()); });
    // Stop once the search has reported a main line; it then ends by the stop alone.
    while (received.mainLines == 0) Sleep(10);
    // Asked before the stop: 1 shows that the search goes on after its first main line.
    EXPECT_EQ(thinking(), 1);
    adapter.entry<Eng3Fn>("Eng3")();
    // The join comes before the records are read, so the search thread can no longer be writing to
    // them.
    search.join();
    EXPECT_EQ(thinking(), 0);
    EXPECT_EQ(received.starts, 1);
    EXPECT_GT(received.depths, 0);
    EXPECT_GT(records->mainLine.pvLength, 0);
    EXPECT_EQ(adapter.entry<Eng2Fn>("Eng2")(), 1);
    Pellix32SetReceiver(nullptr, nullptr);
}

TEST(AdapterWin32, TheLogoHandleOnEveryCall) {
    LoadedAdapter adapter(programFolder() + "engines\\Varnek.eng");
    ASSERT_TRUE(adapter.loaded());
    // Each handle is deleted before the next call, so an adapter that kept one handle and returned
    // it again would fail at GetObjectA in the second round.
    for (int call = 0; call < 2; ++call) {
        HBITMAP logo = static_cast<HBITMAP>(adapter.entry<Eng19Fn>("Eng19")());
        ASSERT_NE(logo, nullptr);
        BITMAP info{};
        ASSERT_NE(GetObjectA(logo, sizeof info, &info), 0);
        EXPECT_EQ(info.bmWidth, LOGO_WIDTH);
        EXPECT_EQ(info.bmHeight, LOGO_HEIGHT);
        DeleteObject(logo);
    }
}

}  // namespace
}  // namespace varnek::test
