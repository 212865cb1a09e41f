// Pins, checks, the king-safety test of pseudo-legal moves and the mobility questions, checked
// against the position after the move (whose attack masks the make/unmake tests vouch for) and
// against the reference generator.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/board/move_text.h"
#include "tests/support/fen_writer.h"
#include "tests/support/position_samples.h"

namespace varnek::test {
namespace {

int sq(const char* name) { return makeSquare(name[0] - 'a', name[1] - '1'); }

Move moveOn(const CVBoard& b, const char* from, const char* to) {
    const int victim = b.pieceAt[sq(to)];
    return Move{uint8_t(sq(from)), b.pieceAt[sq(from)], uint8_t(sq(to)),
                uint8_t(victim == EMPTY ? EMPTY : CAPTURE | victim)};
}

std::vector<Move> pseudoLegalMoves(CVBoard& board) {
    std::vector<Move> out;
    board.prepareMoves(false);
    for (Move m = board.getNextMove(); onBoard(m.from); m = board.getNextMove()) out.push_back(m);
    return out;
}

const std::vector<RefPosition>& positions() {
    static const std::vector<RefPosition> p = samplePositions(2500, 4242);
    return p;
}

TEST(AttackQueries, MoveIsLegalAgreesWithMakingTheMove) {
    CVBoard board;
    int illegal = 0;
    for (const RefPosition& p : positions()) {
        setUpBoard(board, p);
        if (board.list->inCheck) continue;
        for (Move m : pseudoLegalMoves(board)) {
            const bool answer = board.moveIsLegal(m);
            board.makeMove(m);
            const bool safe = board.attacksBy(board.sideToMove)[board.kingSquare[board.opponent]] == 0;
            board.unmakeMove();
            illegal += !safe;
            // An e.p. capture is judged by the pin of the capturing pawn alone (see below).
            if (m.flags & EN_PASSANT) continue;
            ASSERT_EQ(answer, safe) << longMoveText(m);
        }
    }
    EXPECT_GT(illegal, 100);
}

TEST(AttackQueries, MoveIsLegalKnowsPinsAlongTheirLine) {
    CVBoard board;
    // The d2 bishop is pinned by the b4 bishop.
    setUpBoard(board, "4k3/8/8/8/1b6/8/3B4/4K3 w - - 0 1");
    EXPECT_FALSE(board.moveIsLegal(moveOn(board, "d2", "e3")));  // leaves the diagonal
    EXPECT_TRUE(board.moveIsLegal(moveOn(board, "d2", "c3")));   // along it
    EXPECT_TRUE(board.moveIsLegal(moveOn(board, "d2", "b4")));   // takes the pinner
}

// The capturing pawn is not pinned, but the two pawns leaving the rank expose the king: the
// make-and-test filter after the move catches it, moveIsLegal by design does not.
TEST(AttackQueries, EnPassantIsJudgedByTheCapturingPawnAlone) {
    CVBoard board;
    setUpBoard(board, "3k4/8/8/K1Pp3r/8/8/8/8 w - d6 0 1");
    const Move ep{uint8_t(sq("c5")), WP, uint8_t(sq("d6")), CAPTURE | EN_PASSANT | BP};
    EXPECT_TRUE(board.isLegal(ep));
    EXPECT_TRUE(board.moveIsLegal(ep));
    board.makeMove(ep);
    EXPECT_NE(board.blackAttacks[board.kingSquare[WHITE]], 0);
    board.unmakeMove();
}

// givesCheck asks about the moved piece, givesDiscoveredCheck about a slider behind `from`; the
// position after the move says which pieces attack the king.
TEST(AttackQueries, ChecksAgreeWithThePositionAfterTheMove) {
    CVBoard board;
    int direct = 0, discovered = 0;
    for (const RefPosition& p : positions()) {
        setUpBoard(board, p);
        for (Move m : pseudoLegalMoves(board)) {
            // Castling's rook and the e.p. victim are not looked at; a promotion's walk sees the pawn
            // still on from.
            if (m.flags & (CASTLE | EN_PASSANT | PROMOTION)) continue;
            const bool givesCheck = board.givesCheck(m);
            const bool givesDiscovered = board.givesDiscoveredCheck(m);
            const int slot = board.slotAt[m.from];
            const int k = board.kingSquare[board.opponent];
            board.makeMove(m);
            const unsigned attackers = board.attacksBy(board.opponent)[k];
            const unsigned moved = CVBoard::slotBit(slot);
            bool behind = false;  // another slider attacks the king through the square left
            for (unsigned a = attackers & ~moved; a; a &= a - 1) {
                const int s = board.pieces[lowBit16[a] + board.opponent * 16].square;
                const int step = lineStep(s - k);
                if (step != 0 && step == lineStep(m.from - k) && (s - m.from) * (m.from - k) > 0) behind = true;
            }
            board.unmakeMove();
            ASSERT_EQ(givesCheck, (attackers & moved) != 0) << longMoveText(m);
            ASSERT_EQ(givesDiscovered, behind) << longMoveText(m);
            direct += givesCheck;
            discovered += givesDiscovered;
        }
    }
    EXPECT_GT(direct, 100);
    EXPECT_GT(discovered, 10);
}

TEST(AttackQueries, DiscoveredCheckNeedsThePieceToLeaveTheLine) {
    CVBoard board;
    // The e3 pawn shields the Black king on e8 from the e1 queen.
    setUpBoard(board, "4k3/8/8/8/3p4/4P3/R7/K3Q3 w - - 0 1");
    EXPECT_TRUE(board.givesDiscoveredCheck(moveOn(board, "e3", "d4")));
    EXPECT_FALSE(board.givesDiscoveredCheck(moveOn(board, "e3", "e4")));
    EXPECT_FALSE(board.givesCheck(moveOn(board, "e3", "d4")));
    EXPECT_TRUE(board.givesCheck(moveOn(board, "a2", "a8")));
    EXPECT_FALSE(board.givesDiscoveredCheck(moveOn(board, "a2", "a8")));
    EXPECT_FALSE(board.givesCheck(moveOn(board, "a2", "a7")));
}

TEST(AttackQueries, PinsAndSlidersBehindASquare) {
    CVBoard board;
    setUpBoard(board, "4k3/4r3/8/8/1b6/8/3N4/4K2r w - - 0 1");
    EXPECT_TRUE(board.pinnedByBlack(sq("d2"), sq("e1")));   // knight on the b4-e1 diagonal
    EXPECT_FALSE(board.pinnedByWhite(sq("d2"), sq("e1")));
    EXPECT_TRUE(board.blackSliderAlong(sq("e1"), 1));        // the e7 rook up the file
    EXPECT_TRUE(board.blackSliderAlong(sq("e1"), 16));       // the h1 rook along the rank
    EXPECT_FALSE(board.blackSliderAlong(sq("e1"), -15));     // the knight stands in between
    EXPECT_FALSE(board.blackSliderAlong(sq("e1"), -16));     // nothing towards a1
    setUpBoard(board, "4k3/8/8/8/1r6/8/3N4/4K3 w - - 0 1");
    EXPECT_FALSE(board.pinnedByBlack(sq("d2"), sq("e1")));  // a rook does not pin along a diagonal
}

std::string placement(const RefPosition& p) {
    std::string s;
    for (int r = 7; r >= 0; --r) {
        for (int f = 0; f < 8; ++f) s += p.at(f * 8 + r);
        s += '/';
    }
    return s + (p.side ? " b" : " w");
}

// Random sparse positions, where having no move at all is common enough to test: the side to
// move has its king and at most two men, the other side up to four pieces.
std::vector<RefPosition> sparsePositions(int count, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<RefPosition> out;
    const char strong[] = "QRBNP";
    const char weak[] = "PPPNBRQ";
    while (static_cast<int>(out.size()) < count) {
        const int side = static_cast<int>(rng() % 2);
        auto ofColour = [&](char letter, int colour) {
            return colour == 0 ? letter : static_cast<char>(letter - 'A' + 'a');
        };
        char board[64];
        for (char& c : board) c = '.';
        auto place = [&](char piece) {
            for (;;) {
                const int s = static_cast<int>(rng() % 64);
                const bool pawnRankBad = (piece == 'P' || piece == 'p') && (s % 8 == 0 || s % 8 == 7);
                if (board[s] == '.' && !pawnRankBad) {
                    board[s] = piece;
                    return;
                }
            }
        };
        place('K');
        place('k');
        const int men = static_cast<int>(rng() % 3), pieces = 1 + static_cast<int>(rng() % 4);
        for (int i = 0; i < men; ++i) place(ofColour(weak[rng() % (sizeof weak - 1)], side));
        for (int i = 0; i < pieces; ++i) place(ofColour(strong[rng() % (sizeof strong - 1)], side ^ 1));
        std::string fen = fenPlacement([&](int f, int r) { return board[f * 8 + r]; });
        fen += side ? " b - - 0 1" : " w - - 0 1";
        RefPosition p(fen);
        // The side not to move must not be in check.
        if (p.attacked(p.kingSquare(p.side ^ 1), p.side)) continue;
        out.push_back(p);
    }
    return out;
}

TEST(AttackQueries, StalemateAgreesWithTheReference) {
    CVBoard board;
    int stalemates = 0, mates = 0;
    for (const RefPosition& p : sparsePositions(50000, 777)) {
        setUpBoard(board, p);
        const bool noMoves = p.legalMoves().empty();
        ASSERT_EQ(board.isStalemate(), noMoves && !p.inCheck()) << placement(p);
        stalemates += noMoves && !p.inCheck();
        mates += noMoves && p.inCheck();
    }
    EXPECT_GT(stalemates, 60);
    EXPECT_GT(mates, 250);
}

TEST(AttackQueries, FewMovesCountsMobileUnits) {
    struct Case {
        const char* fen;
        int colour;
        bool expected;
    };
    const Case cases[] = {
        {"7k/8/8/8/8/8/P7/K7 w - - 0 1", WHITE, true},           // king and pawn: two units
        {"7k/8/8/8/8/P7/P7/K7 w - - 0 1", WHITE, true},          // the a2 pawn is stuck
        {"7k/8/8/8/8/8/PP6/K7 w - - 0 1", WHITE, false},         // king and two pawns move
        {"7k/8/8/8/8/8/8/4K3 w - - 0 1", WHITE, false},          // five safe king steps
        {"7k/8/8/8/8/8/8/K6Q w - - 0 1", WHITE, false},          // with a queen one unit is the limit
        {"kq6/p7/P7/8/8/8/8/7K b - - 0 1", BLACK, true},         // the queen is the one mobile unit
        {"k7/8/8/8/8/8/8/KNBR4 w - - 0 1", WHITE, false},        // four pieces are too many
        {"k7/p7/P7/8/8/8/8/7K b - - 0 1", BLACK, true},          // only the king moves
    };
    CVBoard board;
    for (const Case& c : cases) {
        setUpBoard(board, c.fen);
        EXPECT_EQ(board.fewMoves(c.colour), c.expected) << c.fen;
    }
}

}  // namespace
}  // namespace varnek::test
