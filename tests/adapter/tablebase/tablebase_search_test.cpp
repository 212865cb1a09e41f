// The tables in use: the adapter's probes on real files (settings, en-passant refusal, six
// men, value conversions), the engine's score conversion, and whole searches through the
// engine's exports with the adapter's TBProbeList as the callback: mates announced from the
// tables, and never a worse result with them than without.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "adapter/tablebase/probing/tb_probe.h"
#include "adapter/tablebase/tablebase_access.h"
#include "engine/interface/varnek_api.h"
#include "tests/adapter/tablebase/test_tables.h"
#include "tests/support/search_setup.h"
#include "tests/support/temp_folder.h"

namespace varnek::test {
namespace {
namespace tb = tablebase;

// The host's ini folder, pointed at a temporary one for the test's lifetime.
class HostIni {
public:
    explicit HostIni(const std::string& tablebaseSection) {
        const char* old = std::getenv("VARNEK_INI_DIR");
        if (old) saved = old, hadOld = true;
        setenv("VARNEK_INI_DIR", folder.withSeparator().c_str(), 1);
        std::ofstream(folder.file("Dravolis.ini")) << "[Tablebase]\n" << tablebaseSection;
    }
    ~HostIni() {
        if (hadOld) setenv("VARNEK_INI_DIR", saved.c_str(), 1);
        else unsetenv("VARNEK_INI_DIR");
    }
    TempFolder folder;

private:
    std::string saved;
    bool hadOld = false;
};

// The 64-square board of the host's probe: 1..6 White pawn, knight, bishop, rook, queen, king; +8 Black.
struct HostBoard {
    uint8_t squares[64] = {};
    HostBoard& put(const char* sq, uint8_t code) {
        squares[(sq[1] - '1') * 8 + (sq[0] - 'a')] = code;
        return *this;
    }
};

TEST(TablebaseAccess, SettingsFromTheHostIniAndTheCacheFloor) {
    HostIni ini("Path=" + testTableFolder() + "\nCacheSizeKB=512\n");
    const adapter::TablebaseSettings s = adapter::readTablebaseSettings("");
    EXPECT_EQ(s.cacheKilobytes, 1024);
    EXPECT_EQ(s.path, testTableFolder());
    EXPECT_EQ(adapter::TablebaseInit(""), 4);
    EXPECT_EQ(adapter::TablebaseInit(""), 4) << "a second user only counts";
    adapter::TablebaseShutdown();
    EXPECT_EQ(adapter::TablebasePieceLimit(), 4);
    adapter::TablebaseShutdown();
    EXPECT_EQ(adapter::TablebasePieceLimit(), 0);
}

TEST(TablebaseAccess, BoardProbesConvertValuesAndRefuseSixMen) {
    HostIni ini("Path=" + testTableFolder() + "\n");
    ASSERT_EQ(adapter::TablebaseInit(""), 4);
    int32_t result = 99;
    // Mate in one for White (Qh1#), and the same position with Black to move mated in zero.
    HostBoard mateInOne;
    mateInOne.put("f7", 6).put("b1", 5).put("h8", 14);
    EXPECT_EQ(adapter::TBProbeBoard(mateInOne.squares, 0, 0, &result), 1);
    EXPECT_EQ(result, 1);
    HostBoard mated;
    mated.put("f7", 6).put("g7", 5).put("h8", 14);
    EXPECT_EQ(adapter::TBProbeBoard(mated.squares, 1, 0, &result), 1);
    EXPECT_EQ(result, -32767);
    // Black to move against king and rook loses.
    HostBoard krk;
    krk.put("e6", 6).put("a1", 4).put("e8", 14);
    EXPECT_EQ(adapter::TBProbeBoard(krk.squares, 1, 0, &result), 1);
    EXPECT_LT(result, 0);
    // Colour-exchanged: Black's queen against White's rook, either side to move.
    HostBoard krkq;
    krkq.put("e1", 6).put("h1", 4).put("e8", 14).put("d8", 13);
    int32_t white = 0, black = 0;
    EXPECT_EQ(adapter::TBProbeBoard(krkq.squares, 0, 0, &white), 1);
    EXPECT_EQ(adapter::TBProbeBoard(krkq.squares, 1, 0, &black), 1);
    EXPECT_GT(black, 0) << "Black to move wins";
    // Six men: answered 0 without a look at the tables.
    HostBoard six;
    six.put("a1", 6).put("h8", 14).put("b2", 1).put("c3", 1).put("f6", 9).put("g6", 9);
    EXPECT_EQ(adapter::TBProbeBoard(six.squares, 0, 0, &result), 0);
    // No table for two queens against one.
    HostBoard kqqkq;
    kqqkq.put("a1", 6).put("h8", 14).put("b2", 5).put("c3", 5).put("f6", 13);
    EXPECT_EQ(adapter::TBProbeBoard(kqqkq.squares, 0, 0, &result), 0);
    adapter::TablebaseShutdown();
}

// e3 (square 20) with Black to move but no Black pawn on d4 or f4: probed as without it.
TEST(TablebaseAccess, AnEnPassantSquareNoPawnCanUseIsDropped) {
    HostIni ini("Path=" + testTableFolder() + "\n");
    ASSERT_EQ(adapter::TablebaseInit(""), 4);
    int32_t counts[10] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    int32_t white[24] = {}, black[24] = {};
    white[0] = 6;        // g1
    white[4] = 28;       // e4
    black[0] = 62;       // g8
    int32_t withEp = 0, without = 1;
    EXPECT_EQ(adapter::TBProbeList(counts, white, black, 1, 20, &withEp), 1);
    EXPECT_EQ(adapter::TBProbeList(counts, white, black, 1, 0, &without), 1);
    EXPECT_EQ(withEp, without);
    EXPECT_EQ(adapter::probeEpSquare(20, 1, black + 4, 0), adapter::TB_NO_EP);
    const int32_t pawns[1] = {29};  // f4
    EXPECT_EQ(adapter::probeEpSquare(20, 1, pawns, 1), 20);
    adapter::TablebaseShutdown();
}

TEST(TablebaseAccess, ValueConversions) {
    EXPECT_EQ(adapter::probeValue(32766), 1);
    EXPECT_EQ(adapter::probeValue(-32766), -1);
    EXPECT_EQ(adapter::probeValue(0), 0);
    EXPECT_EQ(adapter::probeValue(32767), 0);
    EXPECT_EQ(adapter::probeValue(32767 - 35), 35);
    EXPECT_EQ(adapter::probeValue(-32767), -32767);
    EXPECT_EQ(adapter::probeValue(-32768), 32767);
}

// The engine's side: moves to mate become scores, a draw leans to the side ahead by a knight.
int32_t fixedAnswer = 0;
int32_t answerFixed(int32_t*, int32_t*, int32_t*, int32_t, int32_t, int32_t* result) {
    *result = fixedAnswer;
    return 1;
}

TEST(TablebaseAccess, EngineScoresOfMatesAndShadedDraws) {
    SearchSetup setup("4k3/8/8/8/8/8/8/2N1K3 w - - 0 1");
    setup.engine->callbacks.TBProbeList = answerFixed;
    Score s = 0;
    fixedAnswer = 1;
    ASSERT_TRUE(setup.searcher().ProbeTablebase(s));
    EXPECT_EQ(s, 31997);
    fixedAnswer = -1;
    ASSERT_TRUE(setup.searcher().ProbeTablebase(s));
    EXPECT_EQ(s, -32000);
    fixedAnswer = 0;
    ASSERT_TRUE(setup.searcher().ProbeTablebase(s));
    EXPECT_EQ(s, 1) << "White to move, a knight ahead";
    setup.set("4k3/8/8/8/8/8/8/2N1K3 b - - 0 1");
    setup.engine->callbacks.TBProbeList = answerFixed;
    ASSERT_TRUE(setup.searcher().ProbeTablebase(s));
    EXPECT_EQ(s, -1);
}

// ---- Whole searches through the exports ----

int lastShown = 0;
int lines = 0;
void onMainline(const char*, int32_t score) {
    lastShown = score;
    ++lines;
}

// The last main line's score of a fixed-depth search, with or without tables.
int searchScore(const std::string& fen, int depth, bool tables) {
    CallbackRecord callbacks{};
    callbacks.size = sizeof callbacks;
    callbacks.ShowMainline = onMainline;
    callbacks.TBProbeList = adapter::TBProbeList;
    VarnekInit(4096, &callbacks, "", tables ? adapter::TablebasePieceLimit() : 0, 0, 1);
    VarnekSetPosition(fen.c_str());
    VarnekSetDepth(depth);
    lastShown = 0, lines = 0;
    VarnekAnalyse(0, 1);
    VarnekQuit();
    EXPECT_GT(lines, 0) << fen;
    return lastShown;
}

// Reported mate scores are moved toward zero; the plies to mate of a shown score (0 for none).
constexpr int SHOWN_MATE = 30000;
int matePlies(int shown) { return std::abs(shown) > SHOWN_MATE - 200 ? SHOWN_MATE - std::abs(shown) : 0; }

std::string fenOf(const tb::Position& p) {
    char board[64];
    std::fill(board, board + 64, '.');
    for (int i = 0; i < p.men; ++i) {
        const char c = tb::PIECE_LETTERS[p.type[i]];
        board[p.square[i]] = p.colour[i] == tb::WHITE ? c : static_cast<char>(c + 32);
    }
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const char c = board[rank * 8 + file];
            if (c == '.') {
                ++empty;
                continue;
            }
            if (empty) fen += std::to_string(empty), empty = 0;
            fen += c;
        }
        if (empty) fen += std::to_string(empty);
        if (rank) fen += '/';
    }
    return fen + (p.side == tb::WHITE ? " w - - 0 1" : " b - - 0 1");
}

// Positions of KQKR with White to move and a given distance to mate, not in check.
std::vector<tb::Position> kqkrWins(int moves, int wanted) {
    const tb::GeneratedTable t = loadTestTable("KQKR");
    std::vector<tb::Position> found;
    for (uint64_t i = 12345; i < t.material.positions() && static_cast<int>(found.size()) < wanted; i += 7919) {
        const tb::Position p = tb::positionOf(t.material, i, tb::WHITE);
        if (t.values[0][i] == tb::MATE_VALUE - moves && tb::isLegalPlacement(p) && !tb::inCheck(p)) found.push_back(p);
    }
    return found;
}

TEST(TablebaseSearch, MatesAreAnnouncedFromTablebasePositions) {
    HostIni ini("Path=" + testTableFolder() + "\n");
    ASSERT_EQ(adapter::TablebaseInit(""), 4);
    for (const tb::Position& p : kqkrWins(20, 3)) {
        const std::string fen = fenOf(p);
        EXPECT_EQ(matePlies(searchScore(fen, 5, false)), 0) << fen << ": too far for a plain search";
        const int shown = searchScore(fen, 5, true);
        ASSERT_GT(shown, 0) << fen;
        const int plies = matePlies(shown);
        ASSERT_GT(plies, 0) << fen << " shown " << shown;
        EXPECT_LE(std::abs((plies + 1) / 2 - 20), 1) << fen << " shown " << shown;
    }
    // KRK with Black to move: the defender's view is a mate against it.
    tb::Position krk;
    krk.men = 3;
    krk.type[0] = tb::KING, krk.colour[0] = tb::WHITE, krk.square[0] = 18;      // c3
    krk.type[1] = tb::KING, krk.colour[1] = tb::BLACK, krk.square[1] = 36;      // e5
    krk.type[2] = tb::ROOK, krk.colour[2] = tb::WHITE, krk.square[2] = 0;       // a1
    krk.side = tb::BLACK;
    const int shown = searchScore(fenOf(krk), 5, true);
    EXPECT_LT(shown, 0);
    EXPECT_GT(matePlies(shown), 0);
    adapter::TablebaseShutdown();
}

TEST(TablebaseSearch, SearchesWithTablesAreNeverWorse) {
    HostIni ini("Path=" + testTableFolder() + "\n");
    ASSERT_EQ(adapter::TablebaseInit(""), 4);
    for (int moves : {3, 4}) {
        for (const tb::Position& p : kqkrWins(moves, 2)) {
            const std::string fen = fenOf(p);
            const int without = searchScore(fen, 8, false), with = searchScore(fen, 8, true);
            ASSERT_GT(matePlies(with), 0) << fen;
            if (matePlies(without) > 0) {
                EXPECT_LE(matePlies(with), matePlies(without)) << fen;
            } else {
                EXPECT_GE(with, without) << fen;
            }
        }
    }
    adapter::TablebaseShutdown();
}

}  // namespace
}  // namespace varnek::test
