// The probing code on generated files: finding tables (and their colour-exchanged form),
// reading values with and without a cache, opening files on demand, and refusing damaged,
// truncated and foreign files with a log line instead of reading them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "adapter/tablebase/probing/tb_file.h"
#include "adapter/tablebase/probing/tb_probe.h"
#include "tests/adapter/tablebase/test_tables.h"
#include "tests/support/temp_folder.h"

namespace varnek::test {
namespace {
namespace tb = tablebase;

std::vector<std::string> logged;
void keepLine(const char* line) { logged.push_back(line); }

tb::Position position(std::initializer_list<std::tuple<char, int>> men, int side) {
    tb::Position p;
    for (auto [letter, sq] : men) {
        const bool black = letter >= 'a';
        const char upper = black ? static_cast<char>(letter - 32) : letter;
        p.type[p.men] = static_cast<uint8_t>(std::string_view(tb::PIECE_LETTERS).find(upper));
        p.colour[p.men] = black ? tb::BLACK : tb::WHITE;
        p.square[p.men++] = static_cast<uint8_t>(sq);
    }
    p.side = side;
    return p;
}
int sq(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

class ProbingCode : public ::testing::Test {
protected:
    void SetUp() override {
        logged.clear();
        tb::setLogger(keepLine);
    }
    void TearDown() override {
        tb::setCache(nullptr, 0);
        tb::freeAll();
        tb::setLogger(nullptr);
    }
    // A folder with copies of some of the test tables.
    void copy(const std::string& name, const std::string& as = "") {
        std::filesystem::copy_file(testTableFolder() + "/" + name, folder.file(as.empty() ? name : as),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    TempFolder folder;
};

TEST_F(ProbingCode, FindsTablesAndTheirColourExchangedForm) {
    EXPECT_EQ(tb::initialise(testTableFolder().c_str()), 4);
    const int32_t kqkr[10] = {0, 0, 0, 0, 1, 0, 0, 0, 1, 0};
    const int32_t krkq[10] = {0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    const int32_t kqkq[10] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const int32_t six[10] = {1, 1, 0, 0, 0, 1, 1, 0, 0, 0};
    const int table = tb::findTable(kqkr);
    EXPECT_GT(table, 0);
    EXPECT_EQ(tb::findTable(krkq), -table);
    EXPECT_EQ(tb::findTable(kqkq), 0) << "not generated";
    EXPECT_EQ(tb::findTable(six), 0);
    EXPECT_TRUE(tb::present(table, 0));
    EXPECT_TRUE(tb::present(table, 1));
    EXPECT_TRUE(logged.empty());
}

TEST_F(ProbingCode, KnownValuesAndTheirColourExchangedTwins) {
    tb::initialise(testTableFolder().c_str());
    // White mates at once (Qh1, the king on f7 guards g7 and g8).
    const tb::Position mateInOne = position({{'K', sq("f7")}, {'Q', sq("b1")}, {'k', sq("h8")}}, tb::WHITE);
    EXPECT_EQ(tb::probePosition(mateInOne), tb::MATE_VALUE - 1);
    const tb::Position mated = position({{'K', sq("f7")}, {'Q', sq("g7")}, {'k', sq("h8")}}, tb::BLACK);
    EXPECT_EQ(tb::probePosition(mated), -tb::MATE_VALUE);
    const tb::Position stalemate = position({{'K', sq("f7")}, {'Q', sq("g6")}, {'k', sq("h8")}}, tb::BLACK);
    EXPECT_EQ(tb::probePosition(stalemate), 0);
    // The same with the colours exchanged and the board mirrored.
    const tb::Position twin = position({{'k', sq("f2")}, {'q', sq("b8")}, {'K', sq("h1")}}, tb::BLACK);
    EXPECT_EQ(tb::probePosition(twin), tb::MATE_VALUE - 1);
    // KQKR: whatever the tables say must hold for both colour orders.
    const tb::Position kqkr = position({{'K', sq("e1")}, {'Q', sq("d1")}, {'k', sq("e8")}, {'r', sq("h8")}}, tb::WHITE);
    const tb::Position krkq = position({{'k', sq("e8")}, {'q', sq("d8")}, {'K', sq("e1")}, {'R', sq("h1")}}, tb::BLACK);
    EXPECT_GT(tb::probePosition(kqkr), 0);
    EXPECT_EQ(tb::probePosition(kqkr), tb::probePosition(krkq));
}

TEST_F(ProbingCode, CacheSizesDoNotChangeValuesAndFilesReopenAfterClosing) {
    tb::initialise(testTableFolder().c_str());
    const tb::GeneratedTable kqkr = loadTestTable("KQKR");
    std::vector<char> small(3 * tb::CACHE_BLOCK_BYTES + 100), large(64 * tb::CACHE_BLOCK_BYTES);
    struct Setting {
        void* block;
        size_t bytes;
    } settings[] = {{nullptr, 0}, {small.data(), 31}, {small.data(), small.size()}, {large.data(), large.size()}};
    for (const Setting& s : settings) {
        tb::setCache(s.block, s.bytes);
        for (uint64_t i = 7; i < kqkr.material.positions(); i += 9973) {
            for (int side = 0; side < 2; ++side) {
                const tb::Position p = tb::positionOf(kqkr.material, i, side);
                if (!tb::isLegalPlacement(p)) continue;
                ASSERT_EQ(tb::probePosition(p), kqkr.values[side][i]) << "cache " << s.bytes << " index " << i;
            }
            if (i % 7 == 0) tb::closeFiles();
        }
    }
    EXPECT_TRUE(logged.empty());
}

// Each damaged copy is refused when first used: a log line naming the file, and no value.
TEST_F(ProbingCode, DamagedTruncatedAndForeignFilesAreRefused) {
    const std::string name = "KRK.w.vtb";
    const tb::Position p = position({{'K', sq("c3")}, {'R', sq("d4")}, {'k', sq("a8")}}, tb::WHITE);
    auto damage = [&](auto change) {
        copy(name);
        std::string bytes;
        {
            std::ifstream in(folder.file(name), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        change(bytes);
        std::ofstream(folder.file(name), std::ios::binary | std::ios::trunc) << bytes;
        logged.clear();
        const int limit = tb::initialise(folder.withSeparator().c_str());
        const int value = limit ? tb::probePosition(p) : tb::VALUE_NONE;
        EXPECT_EQ(value, tb::VALUE_NONE);
        EXPECT_EQ(logged.size(), 1u);
        if (!logged.empty()) {
            EXPECT_NE(logged[0].find(name), std::string::npos) << logged[0];
        }
        tb::freeAll();
    };
    damage([](std::string& b) { b.resize(b.size() / 2); });                 // truncated data
    damage([](std::string& b) { b.resize(40); });                           // truncated header
    damage([](std::string& b) { b[b.size() - 5] ^= 0x40; });                // one bit of the data
    damage([](std::string& b) { b[tb::HEADER_SIZE + 9] ^= 0x01; });         // an offset
    damage([](std::string& b) { b.append("tail"); });                       // bytes beyond the data
    damage([](std::string& b) { b[8] = 9; });                               // another format version
    damage([](std::string& b) { b = std::string(5000, 'x'); });             // not a table file
    // A table of another material under this name.
    copy("KQK.w.vtb", name);
    logged.clear();
    EXPECT_EQ(tb::initialise(folder.withSeparator().c_str()), 0);
    EXPECT_EQ(logged.size(), 1u);
    // An intact copy answers.
    copy(name);
    logged.clear();
    EXPECT_EQ(tb::initialise(folder.withSeparator().c_str()), 3);
    EXPECT_GT(tb::probePosition(p), 0);
    EXPECT_TRUE(logged.empty());
}

// A file damaged after it was opened (its checksum passed) is refused at the block that fails,
// and from then on answers nothing, the blocks of it already in the cache included.
TEST_F(ProbingCode, AFileRefusedLaterLeavesNoValueInTheCache) {
    copy("KRK.w.vtb");
    std::vector<char> cache(64 * 8260);
    tb::setCache(cache.data(), cache.size());
    ASSERT_EQ(tb::initialise(folder.withSeparator().c_str()), 3);
    const int32_t krk[10] = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    const int table = tb::findTable(krk);
    ASSERT_GT(table, 0);
    tb::Material material;
    ASSERT_TRUE(tb::parseSignature("KRK", material));
    const uint64_t last = material.positions() - 1;
    ASSERT_NE(tb::readValue(table, 0, 0), tb::VALUE_NONE);
    {
        // The last block's compressed bytes overwritten in place, the file kept open.
        std::fstream file(folder.file("KRK.w.vtb"), std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(-64, std::ios::end);
        file << std::string(64, '\x5a');
    }
    EXPECT_EQ(tb::readValue(table, 0, last), tb::VALUE_NONE);
    EXPECT_EQ(logged.size(), 1u);
    EXPECT_EQ(tb::readValue(table, 0, 0), tb::VALUE_NONE) << "a cached block of the refused file answered";
}

TEST_F(ProbingCode, PathListsAndStrayFiles) {
    copy("KQK.w.vtb");
    folder.touch("notes.txt");
    folder.touch("KQK.x.vtb");
    folder.touch("KKQ.w.vtb");  // the exchanged name is never a stored one
    copy("KQK.w.vtb", "KK.w.vtb");  // kings alone have no table
    const std::string list = "/nonexistent-folder;" + folder.withSeparator() + "," + testTableFolder();
    EXPECT_EQ(tb::initialise(list.c_str()), 4);
    EXPECT_TRUE(logged.empty());
    EXPECT_EQ(tb::initialise(""), 0);
    EXPECT_EQ(tb::initialise(nullptr), 0);
    EXPECT_EQ(tb::initialise(folder.withSeparator().c_str()), 3);
    const int32_t kqk[10] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
    const int table = tb::findTable(kqk);
    EXPECT_TRUE(tb::present(table, 0));
    EXPECT_FALSE(tb::present(table, 1)) << "only White's file is there";
    EXPECT_FALSE(tb::present(table + 5, 0));
    EXPECT_EQ(tb::readValue(table + 5, 0, 0), tb::VALUE_NONE);
    EXPECT_EQ(tb::readValue(table, 0, ~0ULL >> 1), tb::VALUE_NONE);
}

}  // namespace
}  // namespace varnek::test
