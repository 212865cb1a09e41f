// The pawn record is built from the pawn bitboards: square values by bit, files as bytes, holes
// by shifts. Here every rule is asked again square by square from the board itself, and the whole
// record (but the weak and immobile pawns, which weak_pawns_oracle_test asks) must agree.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/eval/eval_tables.h"
#include "tests/support/fen_writer.h"
#include "tests/support/eval_position.h"
#include "tests/support/random_fen.h"

namespace varnek::test {
namespace {

struct SlowPawns {
    uint64_t passed = 0, holes = 0;
    uint8_t light = 0, dark = 0;
    int score = 0;
    bool passedQueenside = false, passedKingside = false;
};

bool pawnAt(const CVBoard& b, int file, int rank, int colour) {
    return file >= 0 && file < 8 && rank >= 0 && rank < 8 && b.pieceAt[makeSquare(file, rank)] == (colour == WHITE ? WP : BP);
}

int pawnsOnFile(const CVBoard& b, int file, int colour) {
    int n = 0;
    for (int rank = 0; rank < 8; ++rank) n += pawnAt(b, file, rank, colour);
    return n;
}

// Ranks counted from the colour's side.
int rel(int rank, int colour) { return colour == WHITE ? rank : 7 - rank; }

SlowPawns slowPawns(const CVBoard& b, int colour) {
    SlowPawns out;
    for (int file = 0; file < 8; ++file)
        for (int rank = 0; rank < 8; ++rank) {
            if (!pawnAt(b, file, rank, colour)) continue;
            const int s = makeSquare(file, rank);
            out.score += squareValue(pawnSquareValue, relativeSquare(s, colour));
            ((file + rank) % 2 == 0 ? out.dark : out.light) += 1;
            if (pawnsOnFile(b, file, colour) >= 2) out.score -= doubledPenalty[file];
            if ((file == 0 || pawnsOnFile(b, file - 1, colour) == 0) && (file == 7 || pawnsOnFile(b, file + 1, colour) == 0))
                out.score -= isolatedPenalty[file];
            // Passed: no own pawn ahead on the file, no enemy pawn ahead on the file or beside it.
            bool passed = true;
            for (int ahead = rel(rank, colour) + 1; ahead < 8; ++ahead) {
                const int r = rel(ahead, colour);
                if (pawnAt(b, file, r, colour)) passed = false;
                for (int df = -1; df <= 1; ++df)
                    if (pawnAt(b, file + df, r, colour ^ 1)) passed = false;
            }
            if (passed) {
                out.passed |= squareBit[s];
                if (file < 3) out.passedQueenside = true;
                if (file > 4) out.passedKingside = true;
            }
        }
    // A hole: a square of relative ranks 1 to 3 without an own pawn that no own pawn can ever
    // guard; beyond rank 1, a pawn on a neighbour file at least a rank behind it could.
    for (int file = 0; file < 8; ++file)
        for (int r = 1; r <= 3; ++r) {
            if (pawnAt(b, file, rel(r, colour), colour)) continue;
            bool guardable = false;
            if (r > 1)
                for (int df : {-1, 1})
                    for (int behind = 0; behind < r; ++behind) guardable |= pawnAt(b, file + df, rel(behind, colour), colour);
            if (!guardable) out.holes |= squareBit[makeSquare(file, rel(r, colour))];
        }
    return out;
}

std::vector<std::string> positions() {
    std::mt19937 rng(31415);
    std::vector<std::string> fens;
    appendRandomGamePositions(rng, 40, 140, fens);
    RandomMaterial crowded;
    crowded.maxPawns = 8;
    crowded.maxPieces = 1;
    for (int i = 0; i < 3000; ++i) fens.push_back(randomFen(rng, crowded));
    RandomMaterial sparse;
    sparse.maxPawns = 3;
    sparse.maxPieces = 2;
    for (int i = 0; i < 1000; ++i) fens.push_back(randomFen(rng, sparse));
    return fens;
}

TEST(PawnStructureOracle, BitboardRecordAgreesWithTheSquareBySquareRules) {
    EvalPosition pos;
    for (const std::string& fen : positions()) {
        pos.set(fen);
        const PawnInfo p = pos.pawnInfo();
        const SlowPawns white = slowPawns(pos.board, WHITE), black = slowPawns(pos.board, BLACK);
        ASSERT_EQ(p.score, static_cast<int16_t>(white.score - black.score)) << fen;
        ASSERT_EQ(p.passedW, white.passed) << fen;
        ASSERT_EQ(p.passedB, black.passed) << fen;
        ASSERT_EQ(p.holesW(), white.holes) << fen;
        ASSERT_EQ(p.holesB(), black.holes) << fen;
        ASSERT_EQ(p.pawnColours[0], white.light) << fen;
        ASSERT_EQ(p.pawnColours[1], white.dark) << fen;
        ASSERT_EQ(p.pawnColours[2], black.light) << fen;
        ASSERT_EQ(p.pawnColours[3], black.dark) << fen;
        const uint16_t passedFlags = PAWN_FLAG_WHITE_PASSED | PAWN_FLAG_BLACK_PASSED | PAWN_FLAG_WHITE_PASSED_QUEENSIDE |
                                     PAWN_FLAG_WHITE_PASSED_KINGSIDE | PAWN_FLAG_BLACK_PASSED_QUEENSIDE |
                                     PAWN_FLAG_BLACK_PASSED_KINGSIDE;
        uint16_t expected = 0;
        if (white.passed) expected |= PAWN_FLAG_WHITE_PASSED;
        if (black.passed) expected |= PAWN_FLAG_BLACK_PASSED;
        if (white.passedQueenside) expected |= PAWN_FLAG_WHITE_PASSED_QUEENSIDE;
        if (white.passedKingside) expected |= PAWN_FLAG_WHITE_PASSED_KINGSIDE;
        if (black.passedQueenside) expected |= PAWN_FLAG_BLACK_PASSED_QUEENSIDE;
        if (black.passedKingside) expected |= PAWN_FLAG_BLACK_PASSED_KINGSIDE;
        ASSERT_EQ(p.flags & passedFlags, expected) << fen;
    }
}

// The record scores a file's pawns at once by their pattern on the file. Every pattern of the six
// ranks pawns can stand on, on every file, for both colours, alone on the board (isolated) and with
// an own pawn beside them on a neighbour file, against the pawn-by-pawn rules.
TEST(PawnStructureOracle, EveryPatternOfAFileScoresAsItsPawns) {
    EvalPosition pos;
    for (int colour : {WHITE, BLACK})
        for (int file = 0; file < 8; ++file)
            for (unsigned pattern = 0; pattern < 64; ++pattern)
                for (bool neighbour : {false, true}) {
                    const char pawn = colour == WHITE ? 'P' : 'p';
                    const int neighbourFile = file == 0 ? 1 : file - 1;
                    const std::string fen = fenPlacement([&](int f, int r) {
                        if (f == 0 && r == 0) return 'K';
                        if (f == 7 && r == 7) return 'k';
                        if (f == file && r >= 1 && r <= 6 && ((pattern >> (r - 1)) & 1)) return pawn;
                        if (neighbour && f == neighbourFile && r == 3) return pawn;
                        return '.';
                    }) + " w - - 0 1";
                    pos.set(fen);
                    const PawnInfo p = pos.pawnInfo();
                    const int expected = slowPawns(pos.board, WHITE).score - slowPawns(pos.board, BLACK).score;
                    ASSERT_EQ(p.score, static_cast<int16_t>(expected)) << fen;
                }
}

}  // namespace
}  // namespace varnek::test
