// The pawn summary against a square-by-square reading of the board: every file scanned rank by
// rank for its highest and lowest pawn of each colour, and a pawn called passed by looking at
// every square ahead of it on its own and the neighbour files. Over positions from games, positions
// rich in promotions and scattered pawns with few pieces, where passed pawns abound.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/position_samples.h"
#include "tests/support/random_fen.h"

namespace varnek::test {
namespace {

// A pawn of `colour` on (file, rank) is passed when no enemy pawn stands on a square ahead of it
// on its own or a neighbour file.
bool passedBySquares(const CVBoard& b, int colour, int file, int rank) {
    const int enemyPawn = colour == WHITE ? BP : WP;
    const int forward = colour == WHITE ? 1 : -1;
    for (int f = file - 1; f <= file + 1; ++f) {
        if (f < 0 || f > 7) continue;
        for (int r = rank + forward; r >= 0 && r <= 7; r += forward)
            if (b.pieceAt[makeSquare(f, r)] == enemyPawn) return false;
    }
    return true;
}

PawnFileSummary slowSummary(const CVBoard& b) {
    PawnFileSummary s{};
    for (int colour = 0; colour < 2; ++colour) {
        const int pawn = colour == WHITE ? WP : BP;
        const uint8_t none = colour == WHITE ? NO_WHITE_PAWN_SQUARE : NO_BLACK_PAWN_SQUARE;
        for (int f = 0; f < 8; ++f) {
            int lowest = -1, highest = -1;
            for (int r = 0; r < 8; ++r) {
                if (b.pieceAt[makeSquare(f, r)] != pawn) continue;
                if (lowest < 0) lowest = r;
                highest = r;
                s.pawnBits[colour] |= uint64_t{1} << (f * 8 + r);
                ++s.pawnCount[colour];
                if (r == (colour == WHITE ? 6 : 1)) s.seventhRankFiles[colour] |= uint8_t(1u << f);
            }
            const int advanced = colour == WHITE ? highest : lowest, rear = colour == WHITE ? lowest : highest;
            s.mostAdvanced[colour][f] = advanced < 0 ? none : uint8_t(makeSquare(f, advanced));
            s.rearmost[colour][f] = rear < 0 ? none : uint8_t(makeSquare(f, rear));
            if (advanced >= 0 && passedBySquares(b, colour, f, advanced)) s.passedFiles[colour] |= uint8_t(1u << f);
        }
    }
    return s;
}

std::vector<std::string> positions() {
    std::vector<std::string> fens;
    for (const RefPosition& p : samplePositions(SANITIZED_BUILD ? 300 : 2000, 5511)) fens.push_back(p.fen());
    std::mt19937 rng(5511);
    appendRandomGamePositions(rng, SANITIZED_BUILD ? 5 : 30, 120, fens);
    for (int i = 0; i < (SANITIZED_BUILD ? 500 : 5000); ++i)
        fens.push_back(randomFen(rng, {1 + i % 8, i % 3, "NBRQ", false}));
    return fens;
}

TEST(PawnSummary, MatchesSquareBySquareReading) {
    CVBoard board(WORK_BOARD_PAWN_SUMMARIES);
    int passers = 0;
    for (const std::string& fen : positions()) {
        setUpBoard(board, fen);
        PawnFileSummary fast;
        computePawnSummary(board, fast);
        const PawnFileSummary slow = slowSummary(board);
        for (int c = 0; c < 2; ++c) {
            ASSERT_EQ(fast.pawnBits[c], slow.pawnBits[c]) << fen;
            ASSERT_EQ(fast.pawnCount[c], slow.pawnCount[c]) << fen;
            ASSERT_EQ(fast.passedFiles[c], slow.passedFiles[c]) << fen << " colour " << c;
            ASSERT_EQ(fast.seventhRankFiles[c], slow.seventhRankFiles[c]) << fen;
            for (int f = 0; f < 8; ++f) {
                ASSERT_EQ(fast.mostAdvanced[c][f], slow.mostAdvanced[c][f]) << fen << " colour " << c << " file " << f;
                ASSERT_EQ(fast.rearmost[c][f], slow.rearmost[c][f]) << fen << " colour " << c << " file " << f;
            }
            passers += std::popcount(unsigned(slow.passedFiles[c]));
        }
    }
    EXPECT_GT(passers, 1000);  // the sample is rich in passed pawns
}

}  // namespace
}  // namespace varnek::test
