// The development term, worked out again square by square from the FEN's rows, on openings with
// pieces taken off, moved out and kings castled by hand or walked aside.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <random>
#include <string>

#include "tests/support/eval_position.h"
#include "tests/support/random_fen.h"

namespace varnek::test {
namespace {

// Board rows from rank 8 down, files a to h.
using Rows = std::array<std::string, 8>;

char at(const Rows& rows, int file, int rank) { return rows[7 - rank][file]; }

int slowDevelopmentOf(const Rows& rows, const std::string& rights, bool white, int phase) {
    const int home = white ? 0 : 7, pawnRank = white ? 1 : 6, pawnFront = white ? 2 : 5;
    auto own = [&](char c) { return white ? static_cast<char>(std::toupper(c)) : c; };
    const bool kingSide = rights.find(own('k')) != std::string::npos;
    const bool queenSide = rights.find(own('q')) != std::string::npos;
    int w = 0;
    if (queenSide && !kingSide) w -= phase / 2;
    if (kingSide && !queenSide) w -= phase / 4;
    if (!kingSide && !queenSide) {
        int kingFile = -1, kingRank = -1;
        for (int f = 0; f < 8; ++f)
            for (int r = 0; r < 8; ++r)
                if (at(rows, f, r) == own('k')) kingFile = f, kingRank = r;
        w += kingFile >= 3 && kingFile <= 5 ? -phase : phase;
        const char rook = own('r');
        bool shutIn = false;
        if (kingRank == home) {
            if (kingFile == 5) shutIn = at(rows, 6, home) == rook || at(rows, 7, home) == rook;
            if (kingFile == 6) shutIn = at(rows, 7, home) == rook;
            if (kingFile == 2) shutIn = at(rows, 0, home) == rook || at(rows, 1, home) == rook;
            if (kingFile == 1) shutIn = at(rows, 0, home) == rook;
        }
        if (shutIn) w -= 25;
    }
    const int knights = (at(rows, 1, home) == own('n')) + (at(rows, 6, home) == own('n'));
    const int bishops = (at(rows, 2, home) == own('b')) + (at(rows, 5, home) == own('b'));
    w -= phase * knights / 2;
    w -= phase * bishops / 3;
    if (at(rows, 3, home) != own('q')) w -= (knights + bishops) * phase / 2;
    for (int file : {3, 4})
        if (at(rows, file, pawnRank) == own('p') && at(rows, file, pawnFront) != '.') w -= 2 * phase;
    return w;
}

std::string toFen(const Rows& rows, const std::string& rights, bool whiteToMove) {
    std::string fen;
    for (int row = 0; row < 8; ++row) {
        int empty = 0;
        for (char c : rows[row]) {
            if (c == '.') {
                ++empty;
                continue;
            }
            if (empty) fen += std::to_string(empty);
            empty = 0;
            fen += c;
        }
        if (empty) fen += std::to_string(empty);
        if (row < 7) fen += '/';
    }
    return fen + (whiteToMove ? " w " : " b ") + (rights.empty() ? "-" : rights) + " - 0 1";
}

// An opening position: some pieces off, some moved to the middle ranks, each king castled
// either way or left at home (with whatever rights its rooks still allow).
Rows randomOpening(std::mt19937& rng, std::string& rights) {
    Rows rows = {"rnbqkbnr", "pppppppp", "........", "........",
                 "........", "........", "PPPPPPPP", "RNBQKBNR"};
    std::uniform_int_distribution<int> percent(0, 99), file(0, 7), middle(2, 5);
    rights.clear();
    for (int side = 0; side < 2; ++side) {
        const int row = side == 0 ? 7 : 0;
        auto piece = [&](char c) { return side == 0 ? static_cast<char>(std::toupper(c)) : c; };
        const int castle = percent(rng);
        if (castle < 25) {  // castled short, or the king walked there
            rows[row][4] = '.';
            rows[row][5] = percent(rng) < 50 ? piece('r') : '.';
            rows[row][6] = piece('k');
            if (percent(rng) < 50) rows[row][7] = '.';
        } else if (castle < 45) {  // long
            rows[row][4] = '.';
            rows[row][0] = percent(rng) < 50 ? '.' : piece('r');
            rows[row][2] = piece('k');
            rows[row][3] = percent(rng) < 50 ? piece('r') : piece('q');
        } else if (castle < 55) {  // the king stepped aside
            rows[row][4] = '.';
            rows[row][percent(rng) < 50 ? 5 : 3] = piece('k');
            if (rows[row][3] == piece('k') && percent(rng) < 50) rows[row][1] = '.';
        } else if (castle < 65) {  // a king on b or f with its rook next to it
            rows[row][4] = '.';
            rows[row][1] = piece('k');
            rows[row][0] = percent(rng) < 60 ? piece('r') : '.';
        }
    }
    // Pieces and pawns off or moved out (kings stay).
    for (int row = 0; row < 8; ++row)
        for (int f = 0; f < 8; ++f) {
            const char c = rows[row][f];
            if (c == '.' || c == 'k' || c == 'K') continue;
            const int roll = percent(rng);
            if (roll < 20) {
                rows[row][f] = '.';
            } else if (roll < 40) {
                const int to = 7 - middle(rng), toFile = file(rng);
                if (rows[to][toFile] == '.') {
                    rows[to][toFile] = c;
                    rows[row][f] = '.';
                }
            }
        }
    // Something in front of the d and e pawns now and then, while its side has room for it (at
    // most 16 men and 8 pawns).
    auto count = [&](auto matches) {
        int n = 0;
        for (const std::string& r : rows)
            for (char c : r) n += matches(c);
        return n;
    };
    for (int f : {3, 4})
        for (int row : {2, 5}) {
            if (percent(rng) >= 25 || rows[row][f] != '.') continue;
            const char c = "nbNBpP"[file(rng) % 6];
            const bool white = std::isupper(static_cast<unsigned char>(c)) != 0;
            const int men = count([&](char x) { return x != '.' && (std::isupper(static_cast<unsigned char>(x)) != 0) == white; });
            const int pawns = count([&](char x) { return x == (white ? 'P' : 'p'); });
            if (men < 16 && (std::tolower(static_cast<unsigned char>(c)) != 'p' || pawns < 8)) rows[row][f] = c;
        }
    // Rights only where king and rook stand at home.
    if (rows[7][4] == 'K' && rows[7][7] == 'R' && percent(rng) < 80) rights += 'K';
    if (rows[7][4] == 'K' && rows[7][0] == 'R' && percent(rng) < 80) rights += 'Q';
    if (rows[0][4] == 'k' && rows[0][7] == 'r' && percent(rng) < 80) rights += 'k';
    if (rows[0][4] == 'k' && rows[0][0] == 'r' && percent(rng) < 80) rights += 'q';
    return rows;
}

TEST(DevelopmentOracle, AgreesWithTheRuleReadFromTheRows) {
    std::mt19937 rng(2718);
    EvalPosition pos;
    for (int i = 0; i < 6000; ++i) {
        std::string rights;
        const Rows rows = randomOpening(rng, rights);
        const std::string fen = toFen(rows, rights, (i & 1) == 0);
        pos.set(fen);
        Evaluator& e = pos.eval;
        e.evalMaterial(e.material);
        const int phase = e.material.materialPhase;
        const int expected = slowDevelopmentOf(rows, rights, true, phase) - slowDevelopmentOf(rows, rights, false, phase);
        ASSERT_EQ(e.evalDevelopment(), static_cast<int16_t>(expected)) << fen;
    }
}

// The same with the minor pieces (and now and then the queen) of one side or both gone from
// their home squares (the term then finds the minor pieces' squares empty in the occupancy and
// reads none of them), or with one of those squares left as it was.
TEST(DevelopmentOracle, AgreesWithTheMinorsAndQueenGoneFromHome) {
    std::mt19937 rng(3141);
    std::uniform_int_distribution<int> percent(0, 99), anyOf(0, 4);
    constexpr int homeFiles[5] = {1, 2, 3, 5, 6};
    EvalPosition pos;
    for (int i = 0; i < 4000; ++i) {
        std::string rights;
        Rows rows = randomOpening(rng, rights);
        for (int row : {0, 7}) {
            if (percent(rng) < 25) continue;  // this side as it came
            const int kept = percent(rng) < 30 ? homeFiles[anyOf(rng)] : -1;
            const bool queenStays = percent(rng) < 50;
            for (int f : homeFiles) {
                const bool king = rows[row][f] == 'k' || rows[row][f] == 'K';
                if (f != kept && !(f == 3 && queenStays) && !king) rows[row][f] = '.';
            }
        }
        const std::string fen = toFen(rows, rights, (i & 1) == 0);
        pos.set(fen);
        Evaluator& e = pos.eval;
        e.evalMaterial(e.material);
        const int phase = e.material.materialPhase;
        const int expected = slowDevelopmentOf(rows, rights, true, phase) - slowDevelopmentOf(rows, rights, false, phase);
        ASSERT_EQ(e.evalDevelopment(), static_cast<int16_t>(expected)) << fen;
    }
}

}  // namespace
}  // namespace varnek::test
