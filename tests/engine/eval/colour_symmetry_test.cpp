// Every term of material, pawn structure and kings-and-pawns is written for White and mirrored
// for Black: the colour-flipped position must give the mirrored record, on random positions
// and on a few real ones.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/eval_position.h"
#include "tests/support/mirror.h"
#include "tests/support/random_fen.h"

namespace varnek::test {
namespace {

#ifdef __SANITIZE_ADDRESS__
constexpr int RANDOM_POSITIONS = 300;
#else
constexpr int RANDOM_POSITIONS = 3000;
#endif

uint16_t swapColourFlags(uint16_t flags) {
    uint16_t out = 0;
    const int pairs[4][2] = {{0, 1}, {2, 3}, {4, 6}, {5, 7}};
    for (const auto& p : pairs) {
        if (flags >> p[0] & 1) out |= uint16_t(1u << p[1]);
        if (flags >> p[1] & 1) out |= uint16_t(1u << p[0]);
    }
    return out;
}

struct Records {
    MaterialInfo material;
    PawnInfo pawns;
    KingPawnInfo kingPawns;
};

Records recordsOf(EvalPosition& pos, const std::string& fen) {
    pos.set(fen);
    return {pos.material(), pos.pawnInfo(), pos.kingPawns()};
}

void expectMirrored(const Records& a, const Records& m, const std::string& fen) {
    EXPECT_EQ(a.material.score, -m.material.score) << fen;
    EXPECT_EQ(a.material.pieceUnits[WHITE], m.material.pieceUnits[BLACK]) << fen;

    EXPECT_EQ(a.pawns.score, -m.pawns.score) << fen;
    EXPECT_EQ(a.pawns.passedW, mirrorBits(m.pawns.passedB)) << fen;
    EXPECT_EQ(a.pawns.passedB, mirrorBits(m.pawns.passedW)) << fen;
    EXPECT_EQ(a.pawns.weakW, mirrorBits(m.pawns.weakB)) << fen;
    EXPECT_EQ(a.pawns.weakB, mirrorBits(m.pawns.weakW)) << fen;
    EXPECT_EQ(a.pawns.holesW(), mirrorBits(m.pawns.holesB())) << fen;
    EXPECT_EQ(a.pawns.holesB(), mirrorBits(m.pawns.holesW())) << fen;
    // Turning the board over turns light squares dark.
    EXPECT_EQ(a.pawns.pawnColours[0], m.pawns.pawnColours[3]) << fen;
    EXPECT_EQ(a.pawns.pawnColours[1], m.pawns.pawnColours[2]) << fen;
    EXPECT_EQ(a.pawns.flags, swapColourFlags(m.pawns.flags)) << fen;
    EXPECT_EQ(a.pawns.centrePawns, -m.pawns.centrePawns) << fen;

    const KingPawnInfo &k = a.kingPawns, &n = m.kingPawns;
    EXPECT_EQ(k.kingMiddlegame, -n.kingMiddlegame) << fen;
    EXPECT_EQ(k.kingEndgame, -n.kingEndgame) << fen;
    EXPECT_EQ(k.shelterW, -n.shelterB) << fen;
    EXPECT_EQ(k.shelterB, -n.shelterW) << fen;
    // Flag pairs that trade places: no White / no Black pawn, and the exposed weak pawns (White's
    // on ranks 2 and 3 in bits 2 and 3, Black's on ranks 7 and 6 in bits 5 and 4).
    const auto swapColours = [](int flags) {
        int swapped = 0;
        for (const auto& [from, to] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{2, 5}, std::pair{5, 2}, std::pair{3, 4},
                                       std::pair{4, 3}})
            if (flags & (1 << from)) swapped |= 1 << to;
        return swapped;
    };
    for (int f = 0; f < 8; ++f) EXPECT_EQ(k.fileFlags[f], swapColours(n.fileFlags[f])) << fen;
    EXPECT_EQ(k.passedValueW, -n.passedValueB) << fen;
    EXPECT_EQ(k.passedValueB, -n.passedValueW) << fen;
    // The draw mark is not a score and stays as it is.
    if (k.pawnEnding == PAWN_ENDING_DRAW)
        EXPECT_EQ(n.pawnEnding, PAWN_ENDING_DRAW) << fen;
    else
        EXPECT_EQ(k.pawnEnding, -n.pawnEnding) << fen;
}

TEST(ColourSymmetry, RandomPositions) {
    std::mt19937 rng(20240605);
    EvalPosition pos;
    int withPassers = 0;
    for (int i = 0; i < RANDOM_POSITIONS; ++i) {
        const std::string fen = randomFen(rng);
        const Records a = recordsOf(pos, fen);
        const Records m = recordsOf(pos, mirrorFen(fen));
        expectMirrored(a, m, fen);
        withPassers += (a.pawns.flags & (PAWN_FLAG_WHITE_PASSED | PAWN_FLAG_BLACK_PASSED)) != 0;
        if (HasFailure()) break;
    }
    EXPECT_GT(withPassers, RANDOM_POSITIONS / 4);
}

TEST(ColourSymmetry, TestPositions) {
    std::ifstream in(std::string(VARNEK_SOURCE_DIR) + "/tests/data/perft.epd");
    std::vector<std::string> fens;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) fens.push_back(line.substr(0, line.find(';')));
    ASSERT_FALSE(fens.empty());
    // Pawn endings with the rook-pawn draw mark, and the two castling corners.
    fens.insert(fens.end(), {"1k6/8/8/8/8/8/P7/K7 w - - 0 1", "8/6k1/8/8/8/7P/7P/7K b - - 0 1",
                             "8/8/8/P6k/8/8/8/K7 b - - 0 1", "K7/8/8/7p/1p6/8/7P/6k1 w - - 0 1",
                             "r3k3/p7/8/8/8/8/5PPP/4K2R w Kq - 0 1"});
    EvalPosition pos;
    for (const std::string& fen : fens) expectMirrored(recordsOf(pos, fen), recordsOf(pos, mirrorFen(fen)), fen);
}

}  // namespace
}  // namespace varnek::test
