// The platform layer: ini files in the host's folder, the module path, the clock and the atomics.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/ini_file.h"
#include "platform/module_path.h"
#include "platform/system.h"
#include "tests/support/temp_folder.h"

namespace varnek::test {
namespace {

TEST(Platform, IniValuesBySectionAndKeyWithoutRegardToCase) {
    TempFolder folder;
    // [Other] comes first with its own LogFile, so a lookup that ignored sections would answer
    // "off" for Varnek. Blanks around key and value are dropped while the one inside "On please"
    // stays, and the semicolon in Path does not start a comment.
    std::ofstream(folder.file("Engines.ini")) << "; comment\n[Other]\nLogFile=off\n[Varnek]\n logfile = On please \n"
                                              << "Empty=\n[Tablebase]\nPath=/tb;/more\n";
    const std::string file = folder.file("Engines.ini").string();
    // A key that is present but empty answers "", not the default; a missing key or section
    // answers the default.
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Varnek", "LogFile", "On please"}, {"VARNEK", "LOGFILE", "On please"}, {"Other", "LogFile", "off"},
        {"Varnek", "Empty", ""},            {"Varnek", "Missing", "dflt"},      {"Tablebase", "Path", "/tb;/more"},
        {"Nothing", "LogFile", "dflt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::readIniString(file, c.section, c.key, "dflt", 510), c.expected) << c.section << c.key;
    // The last argument limits the length of the answer: 2 cuts "On please" to "On".
    EXPECT_EQ(platform::readIniString(file, "Varnek", "LogFile", "", 2), "On");
    EXPECT_EQ(platform::readIniString(folder.file("none.ini").string(), "Varnek", "LogFile", "x", 510), "x");
}

TEST(Platform, IniFilesWithoutFolderLiveInTheHostsIniFolder) {
    TempFolder folder;
    setenv("VARNEK_INI_DIR", folder.file("").string().c_str(), 1);
    std::ofstream(folder.file("Dravolis.ini")) << "[Tablebase]\nCacheSizeKB=2048\n";
    EXPECT_EQ(platform::readIniString("Dravolis.ini", "Tablebase", "CacheSizeKB", "", 510), "2048");
    // The variable holds for the whole process, so it has to go before the default folder under
    // HOME can be checked.
    unsetenv("VARNEK_INI_DIR");
    const char* home = std::getenv("HOME");
    EXPECT_EQ(platform::iniFolder(), std::string(home ? home : ".") + "/.config/varnek");
}

// Its address lies in the test program itself, which gives modulePathOf a place whose module is
// known.
void markerFunction() {}

TEST(Platform, ModulePathOfThisProgram) {
    const std::string path = platform::modulePathOf(reinterpret_cast<const void*>(&markerFunction));
    EXPECT_NE(path.find("varnek_tests"), std::string::npos) << path;
    EXPECT_EQ(path[0], '/');
}

TEST(Platform, ClockCountsAndAtomicsExchange) {
    const uint32_t first = platform::tickCount();
    EXPECT_GE(platform::tickCount() - first, 0u);
    EXPECT_GE(platform::processorCount(), 1);
    volatile int32_t word = 0;
    // An exchange answers the value it replaced: the first taker sees 0, the second sees 1, and
    // writing 0 back answers 1 and leaves the word free again.
    EXPECT_EQ(platform::atomicExchange(&word, 1), 0);
    EXPECT_EQ(platform::atomicExchange(&word, 1), 1);
    EXPECT_EQ(platform::atomicExchange(&word, 0), 1);
    EXPECT_EQ(word, 0);
    platform::yieldProcessor();
}

}  // namespace
}  // namespace varnek::test
