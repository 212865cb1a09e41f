// The order and scores in which the picker hands out captures, against a slow restatement: every
// capture scored by see() and stably sorted by that score, the ties left in the generator's
// documented order (victims from the most valuable down along the piece list, each victim's
// attackers by ascending slot, promotion pieces queen, rook, bishop, knight; then push promotions
// file by file; then en-passant captures). The picker scores captures only when they could come
// next, so this checks that the order and the scores it hands out are those of scoring them all.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/board/move_text.h"
#include "tests/support/position_samples.h"

namespace varnek::test {
namespace {

bool isCaptureKind(Move m) { return (m.flags & (CAPTURE | PROMOTION | EN_PASSANT)) != 0; }

int promotionRank(Move m) {
    if (!(m.flags & PROMOTION)) return 0;
    switch (typeOf(m.piece)) {
        case QUEEN: return 0;
        case ROOK: return 1;
        case BISHOP: return 2;
        default: return 3;
    }
}

// Where the generator puts m among the captures, as a sortable key.
std::array<int, 4> generationKey(const CVBoard& b, Move m) {
    const int us = colourOf(m.piece), them = us ^ 1;
    if (m.flags & EN_PASSANT) {
        const int firstCapturer = b.state->epSquare + (us == WHITE ? -17 : -15);
        return {2, m.from == firstCapturer ? 0 : 1, 0, 0};
    }
    if (!(m.flags & CAPTURE)) return {1, fileOf(m.from), 0, promotionRank(m)};
    int victimPlace = 0;
    for (const PieceEntry* v = b.kingEntry[them]->prev; v && v->square != m.to; v = v->prev) ++victimPlace;
    return {0, victimPlace, b.slotAt[m.from], promotionRank(m)};
}

struct Handed {
    Move move;
    Score score;
};

std::vector<Handed> drain(CVBoard& b, bool capturesOnly, Move killer, Move hashMove) {
    b.list->killer = killer;
    b.prepareMoves(capturesOnly);
    b.list->hashMove = hashMove;
    std::vector<Handed> out;
    for (;;) {
        Score score = 0;
        const Move m = b.getNextMove(score);
        if (!onBoard(m.from)) break;
        out.push_back({m, score});
    }
    return out;
}

// The captures of `handed`, scored by see() and sorted as the picker must hand them out.
std::vector<Handed> expectedCaptureOrder(const CVBoard& b, const std::vector<Handed>& handed) {
    std::vector<Handed> captures;
    for (const Handed& h : handed)
        if (isCaptureKind(h.move)) captures.push_back({h.move, b.see(h.move)});
    std::sort(captures.begin(), captures.end(),
              [&](const Handed& x, const Handed& y) { return generationKey(b, x.move) < generationKey(b, y.move); });
    std::stable_sort(captures.begin(), captures.end(), [](const Handed& x, const Handed& y) { return x.score > y.score; });
    return captures;
}

std::string describe(const std::vector<Handed>& moves) {
    std::string s;
    for (const Handed& h : moves) s += moveText(h.move) + "=" + std::to_string(h.score) + " ";
    return s;
}

TEST(CaptureOrder, CapturesComeOutAsAStableSortByExchangeValue) {
    CVBoard board;
    int positions = 0, withTies = 0;
    for (const RefPosition& p : samplePositions(SANITIZED_BUILD ? 150 : 600, 20261216)) {
        setUpBoard(board, p);
        if (board.list->inCheck) continue;
        ++positions;
        for (const bool capturesOnly : {true, false}) {
            const std::vector<Handed> handed = drain(board, capturesOnly, NO_MOVE, NO_MOVE);
            const std::vector<Handed> expected = expectedCaptureOrder(board, handed);
            std::vector<Handed> captures;
            for (const Handed& h : handed)
                if (isCaptureKind(h.move)) captures.push_back(h);
            const std::string where = p.fen() + (capturesOnly ? " captures only" : " all moves");
            ASSERT_EQ(describe(captures), describe(expected)) << where;
            // The captures come before every quiet move.
            for (size_t i = 0; i < captures.size(); ++i) ASSERT_TRUE(isCaptureKind(handed[i].move)) << where;
            for (size_t i = 1; i < expected.size(); ++i)
                if (expected[i].score == expected[i - 1].score) ++withTies;
        }
    }
    EXPECT_GT(positions, 0);
    EXPECT_GT(withTies, 0) << "no position tested the order among equal exchange values";
}

// With a killer the winning captures come first, then the killer, then the other captures; the
// hash move is left out without moving anything else.
TEST(CaptureOrder, KillerAndHashMoveKeepTheCaptureOrder) {
    CVBoard board;
    int killersPlaced = 0, hashCapturesSkipped = 0;
    for (const RefPosition& p : samplePositions(SANITIZED_BUILD ? 100 : 400, 7203)) {
        setUpBoard(board, p);
        if (board.list->inCheck) continue;
        const std::vector<Handed> plain = drain(board, false, NO_MOVE, NO_MOVE);
        const std::vector<Handed> expected = expectedCaptureOrder(board, plain);
        const std::string where = p.fen();

        // The killer: the last quiet move of the plain list (legal, and not a capture).
        if (!plain.empty() && !isCaptureKind(plain.back().move)) {
            const Move killer = plain.back().move;
            std::vector<Handed> want;
            for (const Handed& h : expected)
                if (h.score > 0) want.push_back(h);
            want.push_back({killer, 30000});
            for (const Handed& h : expected)
                if (h.score <= 0) want.push_back(h);
            std::vector<Handed> got = drain(board, false, killer, NO_MOVE);
            got.resize(std::min(got.size(), want.size()));
            ASSERT_EQ(describe(got), describe(want)) << where;
            ++killersPlaced;
        }

        // The hash move: each capture in turn, the others keep their order and scores.
        for (size_t skip = 0; skip < expected.size() && skip < 3; ++skip) {
            std::vector<Handed> want;
            for (size_t i = 0; i < expected.size(); ++i)
                if (i != skip) want.push_back(expected[i]);
            std::vector<Handed> got = drain(board, true, NO_MOVE, expected[skip].move);
            std::vector<Handed> wantCapturesOnly;
            for (const Handed& h : want)
                if (!(h.move.flags & PROMOTION) || typeOf(h.move.piece) == QUEEN || typeOf(h.move.piece) == KNIGHT)
                    wantCapturesOnly.push_back(h);
            ASSERT_EQ(describe(got), describe(wantCapturesOnly)) << where << " hash move " << moveText(expected[skip].move);
            ++hashCapturesSkipped;
        }
    }
    EXPECT_GT(killersPlaced, 0);
    EXPECT_GT(hashCapturesSkipped, 0);
}

}  // namespace
}  // namespace varnek::test
