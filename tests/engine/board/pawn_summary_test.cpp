// The pawn summary against a square-by-square reading of the board: every file scanned rank by
// rank for its highest and lowest pawn of each colour, and a pawn called passed by looking at
// every square ahead of it on its own and the neighbour files. Over positions from games, positions
// rich in promotions and scattered pawns with few pieces, where passed pawns abound.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/board/move_text.h"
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
        // The file-by-file form of builds without SSE2 gives the same passed files.
        ASSERT_EQ(passedFilesFileByFile(fast), unsigned(slow.passedFiles[WHITE]) | unsigned(slow.passedFiles[BLACK]) << 8)
            << fen;
    }
    EXPECT_GT(passers, 1000);  // the sample is rich in passed pawns
}

// The summary reads the highest and lowest pawn of all eight files at once, each file's byte a
// lane of its own: every byte value on every file, beside random neighbours, against a scan of the
// byte's bits.
TEST(PawnSummary, FileLanesMatchABitScanOfEachFile) {
    std::mt19937_64 rng(5511);
    for (int f = 0; f < 8; ++f)
        for (unsigned v = 0; v < 256; ++v)
            for (int round = 0; round < 4; ++round) {
                const uint64_t lane = uint64_t{0xFF} << (8 * f);
                const uint64_t bits = (rng() & ~lane) | (uint64_t{v} << (8 * f));
                for (const uint8_t none : {NO_WHITE_PAWN_SQUARE, NO_BLACK_PAWN_SQUARE}) {
                    const uint64_t highest = highestSquares(bits, none), lowest = lowestSquares(bits, none);
                    for (int g = 0; g < 8; ++g) {
                        const unsigned byte = static_cast<uint8_t>(bits >> (8 * g));
                        const int high = byte ? std::bit_width(byte) - 1 : -1, low = byte ? std::countr_zero(byte) : -1;
                        ASSERT_EQ(static_cast<uint8_t>(highest >> (8 * g)), high < 0 ? none : makeSquare(g, high)) << std::hex << bits;
                        ASSERT_EQ(static_cast<uint8_t>(lowest >> (8 * g)), low < 0 ? none : makeSquare(g, low)) << std::hex << bits;
                    }
                }
            }
}

// Bit file * 8 + rank of a pawn set is the square of that file and rank, read as an unsigned
// index (so that the terms index their tables with it directly).
TEST(PawnSummary, BitsNameTheirSquares) {
    for (int file = 0; file < 8; ++file)
        for (int rank = 0; rank < 8; ++rank) {
            const unsigned bit = static_cast<unsigned>(file * 8 + rank);
            ASSERT_EQ(squareOfBit(bit), static_cast<unsigned>(makeSquare(file, rank))) << bit;
        }
}

::testing::AssertionResult sameSummary(const PawnFileSummary& a, const PawnFileSummary& b) {
    for (int c = 0; c < 2; ++c) {
        if (a.pawnBits[c] != b.pawnBits[c] || a.pawnCount[c] != b.pawnCount[c] || a.passedFiles[c] != b.passedFiles[c] ||
            a.seventhRankFiles[c] != b.seventhRankFiles[c] || std::memcmp(a.mostAdvanced[c], b.mostAdvanced[c], 8) != 0 ||
            std::memcmp(a.rearmost[c], b.rearmost[c], 8) != 0)
            return ::testing::AssertionFailure() << "colour " << c << " differs";
    }
    return ::testing::AssertionSuccess();
}

// Make updates the summary of a move that moves, takes or promotes a pawn from the previous ply's
// summary (on a miss of the board's cache, nearly always with a work board's few entries): after
// every such move of the sample, both the update from the summary before the move and the board's
// own summary against one computed afresh from the board.
TEST(PawnSummary, UpdateAfterAMoveMatchesAFreshSummary) {
    CVBoard board(WORK_BOARD_PAWN_SUMMARIES);
    int updates = 0, captures = 0, promotions = 0, enPassant = 0;
    const std::vector<std::string> sample = positions();
    for (const std::string& fen : sample) {
        setUpBoard(board, fen);
        PawnFileSummary before;
        computePawnSummary(board, before);
        std::vector<Move> moves;
        board.prepareMoves(false);
        for (Move m = board.getNextMove(); onBoard(m.from); m = board.getNextMove()) moves.push_back(m);
        for (Move m : moves) {
            board.makeMove(m);
            PawnFileSummary fresh, updated;
            computePawnSummary(board, fresh);
            if (fresh.pawnBits[WHITE] != before.pawnBits[WHITE] || fresh.pawnBits[BLACK] != before.pawnBits[BLACK]) {
                updatePawnSummary(before, fresh.pawnBits[WHITE], fresh.pawnBits[BLACK], updated);
                ASSERT_TRUE(sameSummary(updated, fresh)) << fen << " " << longMoveText(m);
                ++updates;
                captures += (m.flags & CAPTURE) != 0;
                promotions += (m.flags & PROMOTION) != 0;
                enPassant += (m.flags & EN_PASSANT) != 0;
            }
            ASSERT_TRUE(sameSummary(board.list->pawnSummary, fresh)) << fen << " " << longMoveText(m);
            board.unmakeMove();
        }
    }
    // The sanitizer build samples fewer positions: the floors go with the sample's size.
    const int n = static_cast<int>(sample.size());
    EXPECT_GT(updates, n);
    EXPECT_GT(captures, n / 10);
    EXPECT_GT(promotions, n / 100);
    EXPECT_GT(enPassant, 0);
}

}  // namespace
}  // namespace varnek::test
