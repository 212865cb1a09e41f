// The triangular PV table: lines built bottom-up, cut at the last column, saved and restored.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/search/pv_table.h"

namespace varnek::test {
namespace {

// Distinct valid moves for i = 0..63.
Move moveNumber(int i) {
    return Move{static_cast<uint8_t>(makeSquare(i % 8, 1)), WN, static_cast<uint8_t>(makeSquare(i / 8 % 8, 2)), EMPTY};
}

// The moves of row `ply` from column `ply` up to the first invalid one.
std::vector<Move> lineOf(const PvTable& pv, int ply) {
    std::vector<Move> line;
    for (int j = ply; j < PV_COLUMNS && pv.rows[ply][j].isValid(); ++j) line.push_back(pv.rows[ply][j]);
    return line;
}

TEST(PvTable, ConstructedEmptyWithTheSavedLineUnset) {
    PvTable pv;
    for (int p = 0; p < PV_COLUMNS; ++p) {
        for (int j = 0; j < PV_COLUMNS; ++j) ASSERT_EQ(pv.rows[p][j], NO_MOVE);
        ASSERT_EQ(pv.saved[p], EMPTY_MOVE);
    }
}

TEST(PvTable, StoreOverAnEmptyChildLineEndsTheLine) {
    PvTable pv;
    pv.storePv(3, moveNumber(1));
    EXPECT_EQ(pv.rows[3][3], moveNumber(1));
    EXPECT_EQ(pv.rows[3][4], NO_MOVE);
}

TEST(PvTable, LinesGrowFromTheLeavesUp) {
    // Nodes at plies 2, 1, 0 each find their best move after the child returned.
    PvTable pv;
    pv.storePv(2, moveNumber(12));
    pv.storePv(1, moveNumber(11));
    pv.storePv(0, moveNumber(10));
    EXPECT_EQ(lineOf(pv, 0), (std::vector<Move>{moveNumber(10), moveNumber(11), moveNumber(12)}));
    EXPECT_EQ(pv.pvLine()[3], NO_MOVE);
    // A new, shorter child line at ply 1 shortens the main line at the next store.
    pv.rows[2][2] = NO_MOVE;
    pv.storePv(1, moveNumber(21));
    pv.storePv(0, moveNumber(20));
    EXPECT_EQ(lineOf(pv, 0), (std::vector<Move>{moveNumber(20), moveNumber(21)}));
    EXPECT_EQ(pv.rows[0][2], NO_MOVE) << "the old tail is cut off";
}

TEST(PvTable, InvalidMovesChangeNothing) {
    PvTable pv;
    pv.storePv(1, moveNumber(5));
    pv.storePv(0, moveNumber(4));
    PvTable before = pv;
    for (Move m : {NO_MOVE, EMPTY_MOVE}) {
        pv.storePv(0, m);
        pv.storePv(1, m);
        EXPECT_EQ(std::memcmp(&pv, &before, sizeof pv), 0);
    }
}

TEST(PvTable, ALineOfSixtyOneMovesIsCutBeforeTheLastColumn) {
    PvTable pv;
    for (int j = 1; j < PV_COLUMNS; ++j) pv.rows[1][j] = moveNumber(j);  // a child line overflowing its row
    pv.storePv(0, moveNumber(0));
    for (int j = 0; j <= PV_LAST_MOVE_COLUMN; ++j) ASSERT_EQ(pv.rows[0][j], moveNumber(j)) << j;
    EXPECT_EQ(pv.rows[0][PV_COLUMNS - 1], NO_MOVE);
    // The deepest node stores into the last move column and still ends its line.
    pv.storePv(PV_LAST_MOVE_COLUMN, moveNumber(7));
    EXPECT_EQ(pv.rows[PV_LAST_MOVE_COLUMN][PV_LAST_MOVE_COLUMN], moveNumber(7));
    EXPECT_EQ(pv.rows[PV_LAST_MOVE_COLUMN][PV_COLUMNS - 1], NO_MOVE);
}

TEST(PvTable, RestoreGoesBackToTheLastSavedLine) {
    PvTable pv;
    pv.storePv(1, moveNumber(2));
    pv.storePv(0, moveNumber(1));
    pv.savePv();
    // A tentative new main line from a root re-search ...
    pv.storePv(2, moveNumber(33));
    pv.storePv(1, moveNumber(32));
    pv.storePv(0, moveNumber(31));
    // ... that is not confirmed.
    pv.restorePv();
    EXPECT_EQ(lineOf(pv, 0), (std::vector<Move>{moveNumber(1), moveNumber(2)}));
    for (int j = 0; j < PV_COLUMNS; ++j) {
        ASSERT_EQ(pv.rows[0][j], pv.saved[j]);
        ASSERT_EQ(pv.rows[1][j], NO_MOVE) << j;
    }
    EXPECT_EQ(pv.rows[2][2], moveNumber(33)) << "deeper rows are left alone";
}

}  // namespace
}  // namespace varnek::test
