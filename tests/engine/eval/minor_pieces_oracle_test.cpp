// The knight and bishop terms walk each colour's pieces by their slots and look at the trap rules
// only on the few squares where they can apply. Here both terms are computed again square by
// square over the whole board, every rule tried on every piece, and must agree, together with
// the opposite-bishops flag the bishop term leaves behind.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/eval/eval_tables.h"
#include "engine/eval/piece_tables.h"
#include "tests/support/eval_position.h"
#include "tests/support/random_fen.h"

namespace varnek::test {
namespace {

using piece_terms::bishopSquareValue;
using piece_terms::knightSquareValue;
using piece_terms::materialScale;

bool hole(const PawnInfo& pawns, int colour, int sq) {
    const uint64_t bit = 1ull << (fileOf(sq) * 8 + rankOf(sq));
    return ((colour == WHITE ? pawns.holesW() : pawns.holesB()) & bit) != 0;
}

bool pawnAt(const CVBoard& b, int file, int rank, int colour) {
    return b.pieceAt[makeSquare(file, rank)] == (colour == WHITE ? WP : BP);
}

int slowKnights(const Evaluator& e) {
    const CVBoard& b = *e.board;
    const int phase = e.material.materialPhase;
    int sum = 0;
    for (int sq = 0; sq < 128; ++sq) {
        if (!onBoard(sq) || typeOf(b.pieceAt[sq]) != KNIGHT) continue;
        const int colour = colourOf(b.pieceAt[sq]), sign = colour == WHITE ? 1 : -1;
        const int enemyBack = colour == WHITE ? 7 : 0, enemyPawnRank = colour == WHITE ? 6 : 1;
        int v = squareValue(knightSquareValue, sq);
        if (hole(e.pawns, colour ^ 1, sq)) v += phase;
        for (int file : {0, 7})
            if (sq == makeSquare(file, enemyBack) && pawnAt(b, file, enemyPawnRank, colour ^ 1)) v -= 130;
        sum += sign * v;
    }
    return sum;
}

struct SlowBishops {
    int sum = 0;
    bool opposite = false;
};

SlowBishops slowBishops(const Evaluator& e) {
    const CVBoard& b = *e.board;
    const int phase = e.material.materialPhase;
    SlowBishops out;
    bool on[2][2] = {};  // [colour][square colour]
    for (int sq = 0; sq < 128; ++sq) {
        if (!onBoard(sq) || typeOf(b.pieceAt[sq]) != BISHOP) continue;
        const int colour = colourOf(b.pieceAt[sq]), sign = colour == WHITE ? 1 : -1;
        const auto rank = [&](int r) { return colour == WHITE ? r : 7 - r; };
        on[colour][(fileOf(sq) + rankOf(sq)) % 2 == 0 ? DARK : LIGHT] = true;
        int v = squareValue(bishopSquareValue, sq);
        if (hole(e.pawns, colour ^ 1, sq)) v += phase / 2;
        // On a7/h7 (a2/h2) behind an enemy pawn on b6/g6 (b3/g3) that cannot be won.
        for (const auto& [file, pawnFile] : {std::pair{0, 1}, std::pair{7, 6}}) {
            const int pawn = makeSquare(pawnFile, rank(5));
            if (sq == makeSquare(file, rank(6)) && pawnAt(b, pawnFile, rank(5), colour ^ 1) &&
                const_cast<CVBoard&>(b).seeOfSquare(pawn) == 0)
                v -= 130;
        }
        // In the own corner a1/h1 (a8/h8) behind an enemy pawn on c3/f3 (c6/f6).
        for (const auto& [file, pawnFile] : {std::pair{0, 2}, std::pair{7, 5}})
            if (sq == makeSquare(file, rank(0)) && pawnAt(b, pawnFile, rank(2), colour ^ 1)) v -= 50;
        out.sum += sign * v;
    }
    for (int colour : {WHITE, BLACK}) {
        const int sign = colour == WHITE ? 1 : -1;
        const bool light = on[colour][LIGHT], dark = on[colour][DARK];
        const bool enemyLight = on[colour ^ 1][LIGHT], enemyDark = on[colour ^ 1][DARK];
        if (light && dark) out.sum += sign * 11;
        if (light == dark) continue;  // none, or both colours
        const int own = dark ? DARK : LIGHT;
        const bool enemyOnOther = own == DARK ? enemyLight : enemyDark;
        if (!enemyOnOther)
            out.sum -= sign * (materialScale[e.material.pieceUnits[colour]] * e.pawns.pawnColours[2 * colour + own] / 2);
        if (phase == 1) out.sum += sign * 3 * e.pawns.pawnColours[2 * (colour ^ 1) + own];
    }
    const bool whiteOne = on[WHITE][LIGHT] != on[WHITE][DARK], blackOne = on[BLACK][LIGHT] != on[BLACK][DARK];
    out.opposite = whiteOne && blackOne && on[WHITE][DARK] != on[BLACK][DARK];
    return out;
}

std::vector<std::string> positions() {
    std::mt19937 rng(4471);
    std::vector<std::string> fens;
    appendRandomGamePositions(rng, 20, 120, fens);
    RandomMaterial minors;
    minors.maxPawns = 8;
    minors.maxPieces = 4;
    minors.pieceKinds = "NNBBBR";
    for (int i = 0; i < 4000; ++i) fens.push_back(randomFen(rng, minors));
    RandomMaterial endings;  // the bare endgame counts the pawns on the bishop's colour
    endings.maxPawns = 5;
    endings.maxPieces = 1;
    endings.pieceKinds = "BN";
    for (int i = 0; i < 2000; ++i) fens.push_back(randomFen(rng, endings));
    return fens;
}

// The trap rules on positions made for them: a random game rarely puts a piece in a corner.
const char* const trapPositions[] = {
    "N6k/p7/8/8/8/8/8/4K3 w - - 0 1",          // knight a8, pawn a7
    "4k2N/7p/8/8/8/8/8/4K3 b - - 0 1",         // knight h8, pawn h7
    "4k3/8/8/8/8/8/P7/n3K3 w - - 0 1",         // black knight a1, pawn a2
    "4k3/B7/1p6/8/8/8/8/4K3 w - - 0 1",        // bishop a7, pawn b6 not won
    "4k3/B7/1p6/8/8/8/8/1R2K3 w - - 0 1",      // the rook wins b6 after the bishop takes it
    "4k3/7B/6p1/5p2/8/8/8/4K3 w - - 0 1",      // bishop h7, g6 guarded
    "4k3/8/8/8/8/2p5/8/B3K3 w - - 0 1",        // bishop a1 behind c3
    "b3k3/8/2P5/8/8/8/8/4K3 b - - 0 1",        // black bishop a8 behind c6
    "4k3/8/8/8/8/6P1/7b/4K3 b - - 0 1",        // black bishop h2, pawn g3
    "4k2b/8/5P2/8/8/2p5/8/B3K2B w - - 0 1",    // both sides hemmed in
};

TEST(MinorPiecesOracle, SlotWalksAgreeWithTheSquareBySquareRules) {
    EvalPosition pos;
    std::vector<std::string> fens = positions();
    for (const char* fen : trapPositions) fens.push_back(fen);
    int trapped = 0;
    for (const std::string& fen : fens) {
        Evaluator& e = pos.setForTerms(fen);
        ASSERT_EQ(e.evalKnights(), slowKnights(e)) << fen;
        const SlowBishops expected = slowBishops(e);
        e.oppositeBishops = 0;
        ASSERT_EQ(e.evalBishops(), expected.sum) << fen;
        ASSERT_EQ(e.oppositeBishops != 0, expected.opposite) << fen;
        for (int sq : {makeSquare(0, 6), makeSquare(7, 6), makeSquare(0, 0), makeSquare(7, 0), makeSquare(0, 7)})
            trapped += typeOf(e.board->pieceAt[sq]) == BISHOP || typeOf(e.board->pieceAt[sq]) == KNIGHT;
    }
    EXPECT_GT(trapped, 10);  // the corner rules were tried
}

}  // namespace
}  // namespace varnek::test
