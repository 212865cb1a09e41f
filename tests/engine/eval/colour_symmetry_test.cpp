// Every term of material, pawn structure and kings-and-pawns is written for White and mirrored
// for Black: the colour-flipped position must give the mirrored record, on random positions
// and on a few real ones.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/eval_position.h"
#include "tests/support/mirror.h"

namespace varnek::test {
namespace {

#ifdef __SANITIZE_ADDRESS__
constexpr int RANDOM_POSITIONS = 300;
#else
constexpr int RANDOM_POSITIONS = 3000;
#endif

// Kings apart, up to eight pawns and four pieces a side, castling rights where king and rook
// stand at home, either side to move.
std::string randomFen(std::mt19937& rng) {
    char board[8][8];  // [rank][file], rank 0 = rank 1
    for (auto& rank : board)
        for (char& c : rank) c = '.';
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const auto free = [&](int rankLo, int rankHi, char piece) {
        for (;;) {
            const int r = pick(rankLo, rankHi), f = pick(0, 7);
            if (board[r][f] == '.') {
                board[r][f] = piece;
                return;
            }
        }
    };
    const bool homeKings = pick(0, 2) == 0;
    int wk[2], bk[2];
    do {
        wk[0] = homeKings ? 0 : pick(0, 7), wk[1] = homeKings ? 4 : pick(0, 7);
        bk[0] = homeKings ? 7 : pick(0, 7), bk[1] = homeKings ? 4 : pick(0, 7);
    } while (std::abs(wk[0] - bk[0]) < 2 && std::abs(wk[1] - bk[1]) < 2);
    board[wk[0]][wk[1]] = 'K';
    board[bk[0]][bk[1]] = 'k';
    if (homeKings) {
        board[0][0] = board[0][7] = 'R';
        board[7][0] = board[7][7] = 'r';
    }
    for (int n = pick(0, 8); n > 0; --n) free(1, 6, 'P');
    for (int n = pick(0, 8); n > 0; --n) free(1, 6, 'p');
    const char pieces[] = "NBRQ";
    for (int n = pick(0, 4); n > 0; --n) free(0, 7, pieces[pick(0, 3)]);
    for (int n = pick(0, 4); n > 0; --n) free(0, 7, static_cast<char>(std::tolower(pieces[pick(0, 3)])));

    std::string fen;
    for (int r = 7; r >= 0; --r) {
        int empty = 0;
        for (int f = 0; f < 8; ++f) {
            if (board[r][f] == '.') {
                ++empty;
                continue;
            }
            if (empty) fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += board[r][f];
        }
        if (empty) fen += static_cast<char>('0' + empty);
        if (r) fen += '/';
    }
    return fen + (pick(0, 1) ? " w" : " b") + " KQkq - 0 1";
}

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
    EXPECT_EQ(a.pawns.holesW, mirrorBits(m.pawns.holesB)) << fen;
    EXPECT_EQ(a.pawns.holesB, mirrorBits(m.pawns.holesW)) << fen;
    // Turning the board over turns light squares dark.
    EXPECT_EQ(a.pawns.pawnColours[0], m.pawns.pawnColours[3]) << fen;
    EXPECT_EQ(a.pawns.pawnColours[1], m.pawns.pawnColours[2]) << fen;
    EXPECT_EQ(a.pawns.flags, swapColourFlags(m.pawns.flags)) << fen;

    const KingPawnInfo &k = a.kingPawns, &n = m.kingPawns;
    EXPECT_EQ(k.kingMiddlegame, -n.kingMiddlegame) << fen;
    EXPECT_EQ(k.kingEndgame, -n.kingEndgame) << fen;
    EXPECT_EQ(k.shelterW, -n.shelterB) << fen;
    EXPECT_EQ(k.shelterB, -n.shelterW) << fen;
    for (int f = 0; f < 8; ++f)
        EXPECT_EQ(k.fileFlags[f], ((n.fileFlags[f] & 1) << 1) | ((n.fileFlags[f] & 2) >> 1)) << fen;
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
