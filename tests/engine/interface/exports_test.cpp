// The exported functions: the log file, the static texts, the flags, and loading the library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

#include "engine/interface/varnek_api.h"
#include "platform/dynamic_library.h"
#include "tests/support/temp_folder.h"

namespace varnek::test {
namespace {

class Exports : public ::testing::Test {
protected:
    void TearDown() override { VarnekQuit(); }
    TempFolder folder;
};

TEST_F(Exports, LogTakesTheFirstFreeNumberAndWelcomes) {
    folder.touch("merovant.000");
    folder.touch("merovant.001");
    VarnekInit(1024, nullptr, folder.withSeparator().c_str(), 0, 1, 2);
    VarnekQuit();
    ASSERT_EQ(folder.names(), (std::vector<std::string>{"merovant.000", "merovant.001", "merovant.002"}));
    std::string log = folder.read("merovant.002");
    EXPECT_EQ(log.substr(0, log.find('\n') + 1), "Welcome to Merovant 1.6.2 by Ilse Varnek + Tomas Brenner\n");
    EXPECT_NE(log.find("2 threads possible\n"), std::string::npos);
    EXPECT_EQ(folder.read("merovant.000"), "old\n");
}

TEST_F(Exports, LogSwitchOffTouchesNothing) {
    VarnekInit(1024, nullptr, folder.withSeparator().c_str(), 0, 0, 1);
    VarnekSetParam("King Safety", "120");
    VarnekQuit();
    EXPECT_TRUE(folder.names().empty());
}

TEST_F(Exports, FolderTooLongForTheNameMeansNoLog) {
    std::string longFolder = folder.withSeparator() + std::string(200, 'x') + "/";
    VarnekInit(1024, nullptr, longFolder.c_str(), 0, 1, 1);
    VarnekSetParam("a", "b");  // must not crash without a log
    VarnekQuit();
    EXPECT_TRUE(folder.names().empty());
}

TEST_F(Exports, SetParamWritesOneLine) {
    VarnekInit(1024, nullptr, folder.withSeparator().c_str(), 0, 1, 1);
    VarnekSetParam("King Safety", "120");
    VarnekQuit();
    std::string log = folder.read("merovant.000");
    EXPECT_NE(log.find("\nSetParam(Name=King Safety, Value=120)\n"), std::string::npos);
}

TEST_F(Exports, StaticTextsAnswerWithoutInit) {
    EXPECT_STREQ(VarnekGetVersion(), "Merovant 1.6.2");
    std::string author = VarnekGetAuthor();
    EXPECT_NE(author.find(" + "), std::string::npos);
    const char* const* list = VarnekGetParamList();
    EXPECT_STREQ(list[0], "option name King Safety type spin min 50 max 150 default 100");
    EXPECT_STREQ(list[1], "option name Threads type spin min 1 max 256 default 1");
    EXPECT_STREQ(list[2], "");
}

TEST_F(Exports, CallsWithoutInitDoNothing) {
    VarnekSetStartPosition();
    VarnekEnterMove("e2e4");
    VarnekStopAnalyse();
    VarnekPonderingOff();
    VarnekNextBest();
    VarnekClearHashtable();
    VarnekSetParam("x", "y");
}

int textsShown = 0;
void countText(const char*) { ++textsShown; }

// The record is read no further than its size word says, and a callback is taken only when its
// whole address lies within that size. Each record is a heap block of exactly the stated size
// (at least the size word), so the address sanitizer catches a read beyond it.
TEST_F(Exports, CallbackRecordIsReadNoFurtherThanItsSize) {
    constexpr int32_t full = sizeof(CallbackRecord);
    constexpr int32_t showTextEnd = offsetof(CallbackRecord, ShowText) + sizeof(ShowTextFn);
    const int32_t sizes[] = {full, showTextEnd, showTextEnd - 1, 28, 8, 4, 0, -1, INT32_MAX};
    for (const int32_t size : sizes) {
        const size_t bytes = std::clamp<int64_t>(size, 4, full);
        std::unique_ptr<char[]> block(new char[bytes]);
        std::memset(block.get(), 0x5A, bytes);  // garbage wherever no address is written
        std::memcpy(block.get(), &size, sizeof size);
        const ShowTextFn show = countText;
        if (offsetof(CallbackRecord, ShowText) + sizeof show <= bytes)
            std::memcpy(block.get() + offsetof(CallbackRecord, ShowText), &show, sizeof show);
        // Every other callback's address is garbage: a read of one would be called and crash.
        const bool taken = size >= showTextEnd;
        textsShown = 0;
        VarnekInit(1024, reinterpret_cast<const CallbackRecord*>(block.get()), folder.withSeparator().c_str(), 0, 0, 1);
        VarnekClearHashtable();  // reports "Hashtables cleared" through ShowText
        EXPECT_EQ(textsShown, taken ? 1 : 0) << "size " << size;
        VarnekQuit();
    }
    textsShown = 0;
    VarnekInit(1024, nullptr, folder.withSeparator().c_str(), 0, 0, 1);
    VarnekClearHashtable();
    EXPECT_EQ(textsShown, 0);
}

TEST(EngineLibrary, LoadsAndExportsEveryFunctionByPlainName) {
    platform::DynamicLibrary library;
    ASSERT_TRUE(library.open(VARNEK_ENGINE_LIBRARY)) << library.error();
    const char* names[] = {"VarnekInit",        "VarnekQuit",          "VarnekSetPosition",  "VarnekSetStartPosition",
                           "VarnekEnterMove",   "VarnekSetTime",       "VarnekSetInfinite",  "VarnekSetDepth",
                           "VarnekSetBlitz",    "VarnekSetUsed",       "VarnekAnalyse",      "VarnekStopAnalyse",
                           "VarnekPonderingOff", "VarnekNextBest",     "VarnekClearHashtable", "VarnekGetVersion",
                           "VarnekGetAuthor",   "VarnekSetParam",      "VarnekGetParamList"};
    for (const char* name : names) EXPECT_NE(library.symbol(name), nullptr) << name;
    EXPECT_EQ(library.symbol("_ZN6varnek7CVBoardC1Ev"), nullptr) << "internals must stay hidden";
    auto version = reinterpret_cast<const char* (*)()>(library.symbol("VarnekGetVersion"));
    EXPECT_STREQ(version(), "Merovant 1.6.2");
}

}  // namespace
}  // namespace varnek::test
