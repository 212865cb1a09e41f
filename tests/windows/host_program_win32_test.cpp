// The Windows stand-in host program under Wine, as the host runs the engine: it loads
// engines\Varnek.eng, which loads Varnek.dll beside it, and searches once in each clock mode,
// stopped from the host's other thread where the mode needs it. The adapter reads Engines.ini
// in its folder and the host's Dravolis.ini in the Windows folder through the system's profile
// functions; the tablebase folder named there holds tables generated here.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <stdexcept>

#include "adapter/tablebase/probing/tb_file.h"
#include "adapter/tablebase/probing/tb_generate.h"
#include "platform/ini_file.h"
#include "tests/windows/windows_test_support.h"

namespace varnek::test {
namespace {

namespace tb = tablebase;

// Every 3-man table, written into folder.
void writeThreeManTables(const std::string& folder) {
    std::map<std::string, std::unique_ptr<tb::GeneratedTable>> kept;
    const tb::TableFinder find = [&](const tb::Material& m) -> const tb::GeneratedTable* {
        const auto it = kept.find(m.name());
        return it == kept.end() ? nullptr : it->second.get();
    };
    for (const tb::Material& m : tb::allMaterials(3)) {
        tb::GenerationCounts counts;
        std::string missing, error;
        auto table = tb::generateTable(m, find, nullptr, counts, missing);
        if (!table) throw std::runtime_error(m.name() + " needs " + missing);
        for (int side = 0; side < 2; ++side)
            if (!tb::writeTableFile(folder + tb::tableFileName(m, side), m, side, table->values[side].data(), error))
                throw std::runtime_error(error);
        kept[m.name()] = std::move(table);
    }
}

// One engine folder, tablebase folder and Dravolis.ini for all runs of the host.
class HostProgramWin32 : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        temp_ = new WindowsTempFolder;
        copyEngineFiles(enginesFolder());
        temp_->write("engines\\Engines.ini", "[Varnek]\nLogFile=on\n");
        std::filesystem::create_directories(temp_->file("tables"));
        writeThreeManTables(temp_->file("tables\\"));
        hostIni_ = platform::iniFolder() + "\\Dravolis.ini";
        std::ofstream(hostIni_) << "[Tablebase]\nPath=" << temp_->file("nothing-here") << ";" << temp_->file("tables")
                                << "\nCacheSizeKB=512\n";
        SetEnvironmentVariableA("VARNEK_ADAPTER", (enginesFolder() + "Varnek.eng").c_str());
    }
    static void TearDownTestSuite() {
        SetEnvironmentVariableA("VARNEK_ADAPTER", nullptr);
        DeleteFileA(hostIni_.c_str());
        delete temp_;
        temp_ = nullptr;
    }
    static std::string enginesFolder() { return temp_->file("engines\\"); }

    static ProgramRun runHost(const std::string& arguments) {
        return runProgram("\"" + programFolder() + "varnek_host.exe\" " + arguments);
    }

    static WindowsTempFolder* temp_;
    static std::string hostIni_;
};
WindowsTempFolder* HostProgramWin32::temp_ = nullptr;
std::string HostProgramWin32::hostIni_;

TEST_F(HostProgramWin32, AWholeSearchInEveryClockMode) {
    struct Case {
        const char* arguments;
        const char* expected;  // a line the user sees
    } cases[] = {
        {"--depth 4", "depth 4/"},
        {"--blitz 2 0 --fen \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"", "pv +"},
        {"--moves-to-go 40 --seconds 20 --moves \"e2e4 e7e5\"", "pv "},
        {"--infinite --for 0.3", "stop"},
        {"--depth 3 --lines 3", "line 3: "},
        {"--ponder --for 0.4 --blitz 60 1", "ponder hit"},
        {"--depth 3 --option \"King Safety=120\" --verbose --hash 4", "text: "},
    };
    for (const Case& c : cases) {
        const ProgramRun run = runHost(c.arguments);
        EXPECT_EQ(run.exitCode, 0) << c.arguments << "\n" << run.output;
        EXPECT_TRUE(contains(run.output, "engine Merovant 1.6.2")) << c.arguments << "\n" << run.output;
        EXPECT_TRUE(contains(run.output, "search starts")) << c.arguments << "\n" << run.output;
        EXPECT_TRUE(contains(run.output, c.expected)) << c.arguments << "\n" << run.output;
        EXPECT_TRUE(contains(run.output, "best ")) << c.arguments;
        EXPECT_FALSE(contains(run.output, "best (none)")) << c.arguments << "\n" << run.output;
    }
    // Engines.ini beside the adapter switched the engine's log on.
    EXPECT_TRUE(std::filesystem::exists(enginesFolder() + "merovant.000"));
}

// Dravolis.ini names the tables: the search probes them and announces the mate they hold; with
// only an empty folder named there it finds no tables.
TEST_F(HostProgramWin32, TheTablesNamedInTheHostsIniAnswerProbes) {
    const std::string kqk = "--depth 6 --fen \"8/8/8/4k3/8/8/8/KQ6 w - - 0 1\"";
    const ProgramRun run = runHost(kqk);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(std::regex_search(run.output, std::regex("tb [1-9][0-9]*"))) << run.output;
    EXPECT_TRUE(std::regex_search(run.output, std::regex("pv #[1-9]"))) << run.output;

    WritePrivateProfileStringA("Tablebase", "Path", temp_->file("nothing-here").c_str(), "Dravolis.ini");
    const ProgramRun without = runHost(kqk);
    WritePrivateProfileStringA("Tablebase", "Path", temp_->file("tables").c_str(), "Dravolis.ini");
    ASSERT_EQ(without.exitCode, 0) << without.output;
    EXPECT_TRUE(contains(without.output, "tb 0")) << without.output;
    EXPECT_FALSE(std::regex_search(without.output, std::regex("tb [1-9]"))) << without.output;
}

TEST_F(HostProgramWin32, BadInputIsRefusedBeforeTheEngine) {
    const ProgramRun run = runHost("--depth 3 --fen \"8/8/8/8/8/8/8/8 w - - 0 1\"");
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_FALSE(contains(run.output, "search starts")) << run.output;
}

}  // namespace
}  // namespace varnek::test
