// The mate-in-one test: what it must find, what it must never claim, that it leaves the board
// as it was, and the checks it collects. The oracle of a mate is the reference position (every
// legal move played, the reply list empty while in check) or, for bulk counts, the engine board
// (every legal move made, the evasion generator finding no reply).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/support/mirror.h"
#include "tests/support/position_samples.h"
#include "tests/support/random_fen.h"
#include "tests/support/search_setup.h"

namespace varnek::test {
namespace {

bool referenceHasMateInOne(const RefPosition& p) {
    for (const RefMove& m : p.legalMoves()) {
        RefPosition next = p;
        next.play(m);
        if (next.inCheck() && next.legalMoves().empty()) return true;
    }
    return false;
}

bool enemyKingAttacked(const CVBoard& b) { return b.attacksBy(b.sideToMove)[b.kingSquare[b.opponent]] != 0; }

// Runs MateInOne on the setup's position and checks what every call must satisfy: the board is
// untouched, and the check list holds at most MAX_CHECKS distinct legal checking moves.
bool mateInOneChecked(SearchSetup& setup) {
    CVBoard& b = setup.board();
    Untouched untouched(setup);
    const bool mate = setup.searcher().MateInOne(b.sideToMove);
    EXPECT_EQ(untouched.difference(), "");
    const MoveList& l = *b.list;
    EXPECT_LE(l.checkCount, MAX_CHECKS);
    const int count = l.checkCount;
    for (int i = 0; i < count; ++i) {
        const Move m = l.checks[i];
        for (int j = 0; j < i; ++j) EXPECT_NE(l.checks[j], m) << "duplicate " << moveText(m);
        EXPECT_TRUE(b.isLegal(m)) << moveText(m);
        b.makeMove(m);
        EXPECT_FALSE(enemyKingAttacked(b)) << "collected an illegal move " << moveText(m);
        EXPECT_TRUE(b.list->inCheck) << "collected a move that does not check: " << moveText(m);
        b.unmakeMove();
    }
    return mate;
}

// ---- Positions that decide ----

struct Case {
    const char* name;
    const char* fen;  // White to move; each case is also run mirrored, with Black to move
    bool found;       // the test must find the mate (false: no mate exists, it must answer false)
};

const Case mates[] = {
    {"back rank, rook", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", true},
    {"back rank, queen", "6k1/5ppp/8/8/8/8/5PPP/3Q2K1 w - - 0 1", true},
    {"back rank, rook onto a square only the king defends", "6k1/4P1pp/8/8/8/1B6/8/5RK1 w - - 0 1", true},
    {"back rank, rook in the corner's file", "k7/pp6/8/8/8/8/8/3R2K1 w - - 0 1", true},
    {"smothered", "6rk/6pp/8/6N1/8/8/8/6K1 w - - 0 1", true},
    {"smothered, knight from h6", "r5rk/6pp/7N/8/8/8/8/6K1 w - - 0 1", true},
    {"discovered by a bishop", "RB5k/6pp/8/8/8/8/8/6K1 w - - 0 1", true},
    {"discovered by a knight", "RN5k/6pp/8/8/8/8/8/6K1 w - - 0 1", true},
    {"discovered by the king", "R1K3k1/5ppp/8/8/8/8/8/8 w - - 0 1", true},
    {"discovered by a pawn capture", "6rk/6p1/8/6p1/7P/8/8/K6R w - - 0 1", true},
    {"double check, knight and rook", "3rkr2/3p1p2/4N3/8/8/8/8/4R1K1 w - - 0 1", true},
    {"promotion to a queen", "7k/P5pp/8/8/8/8/8/6K1 w - - 0 1", true},
    {"promotion to a knight", "6bn/5Ppk/7p/5P2/8/8/8/K7 w - - 0 1", true},
    {"pawn push covered by a bishop", "6nk/7p/6P1/8/3B4/8/8/K7 w - - 0 1", true},
    {"pawn capture that the king answers", "7k/6pp/5P1P/8/8/8/8/K7 w - - 0 1", false},
    {"back rank, queen beside a pawn", "6k1/5ppp/4P3/8/8/8/8/K2Q4 w - - 0 1", true},
    {"diagonal queen mate", "6bk/7p/8/8/8/8/8/2Q1K3 w - - 0 1", true},
    {"back rank, queen up the file", "7k/6pp/8/8/8/8/1Q6/K7 w - - 0 1", true},
    {"queen checks answered by a rook and the king", "r6k/6pp/8/8/8/8/1Q6/7K w - - 0 1", false},
    // No mate: a block, a capture, a flight, or the mover itself in check.
    {"back rank answered by the rook on the rank", "r5k1/5ppp/8/8/8/8/8/3R2K1 w - - 0 1", false},
    {"back rank answered by a knight", "6k1/5ppp/4n3/8/8/8/8/3R2K1 w - - 0 1", false},
    {"back rank with a flight square", "6k1/5pp1/8/8/8/8/8/R5K1 w - - 0 1", false},
    {"smothered knight square attacked", "5rrk/6pp/8/6N1/8/8/8/6K1 w - - 0 1", false},
    {"block revealed through the checker's origin", "6k1/5ppp/8/2R5/8/b7/8/7K w - - 0 1", false},
    {"pinned checker", "6k1/5ppp/8/8/8/8/8/r2R3K w - - 0 1", false},
    {"side to move in check", "6k1/5ppp/8/8/8/8/3R4/r5K1 w - - 0 1", false},
};

TEST(MateInOne, DecidesTheConstructedPositions) {
    SearchSetup setup;
    for (const Case& c : mates)
        for (bool mirrored : {false, true}) {
            const std::string fen = mirrored ? mirrorFen(c.fen) : c.fen;
            SCOPED_TRACE(std::string(c.name) + ": " + fen);
            const bool exists = referenceHasMateInOne(RefPosition(fen));
            setup.set(fen);
            const bool claimed = mateInOneChecked(setup);
            if (claimed) {
                EXPECT_TRUE(exists) << "false mate";
            }
            if (c.found) {
                EXPECT_TRUE(exists) << "the case needs a mate";
                EXPECT_TRUE(claimed) << "missed";
            } else {
                EXPECT_FALSE(claimed);
            }
        }
}

TEST(MateInOne, QuickAnswersWhenAKingIsAttacked) {
    SearchSetup setup("6k1/5ppp/8/8/8/8/3R4/r5K1 w - - 0 1");
    EXPECT_FALSE(setup.searcher().MateInOne(WHITE)) << "the side to move is in check";
    setup.set("R5k1/5ppp/8/8/8/8/8/6K1 w - - 0 1");
    EXPECT_TRUE(setup.searcher().MateInOne(WHITE)) << "the enemy king is attacked: the last move was illegal";
}

// ---- The check list ----

bool listed(const CVBoard& b, const char* text) {
    for (int i = 0; i < b.list->checkCount; ++i)
        if (moveText(b.list->checks[i]) == text) return true;
    return false;
}

TEST(MateInOne, CollectsAQueenCheckThatAlsoHitsALooseRook) {
    // Qe5+ checks along the long diagonal and sees the undefended rook on b8 along another.
    for (bool mirrored : {false, true}) {
        const std::string fen = "1r5k/7p/8/8/8/8/8/K3Q3 w - - 0 1";
        SearchSetup setup(mirrored ? mirrorFen(fen) : fen);
        EXPECT_FALSE(mateInOneChecked(setup));
        EXPECT_TRUE(listed(setup.board(), mirrored ? "e8e4" : "e1e5")) << mirrored;
    }
}

TEST(MateInOne, KnightCheckOntoAnAttackedSquareIsNeitherMateNorCollected) {
    // Ne7+ would fork king and queen, but the rook on e2 covers e7.
    SearchSetup setup("2q3k1/8/8/3N4/8/8/4r3/K7 w - - 0 1");
    EXPECT_FALSE(mateInOneChecked(setup));
    EXPECT_FALSE(listed(setup.board(), "d5e7"));
    // Without the rook the same check is collected: it hits the queen.
    setup.set("2q3k1/8/8/3N4/8/8/8/K7 w - - 0 1");
    EXPECT_FALSE(mateInOneChecked(setup));
    EXPECT_TRUE(listed(setup.board(), "d5e7"));
}

TEST(MateInOne, CheckListKeepsAtMostTwelveMoves) {
    // Black's queens and knights around a king among loose White pieces: more candidates than
    // the list holds.
    SearchSetup setup("2q4N/2P1b1Q1/2N1r3/4bk2/qn6/3nK1Q1/8/Q3n3 b - - 0 1");
    EXPECT_FALSE(mateInOneChecked(setup));
    EXPECT_EQ(setup.board().list->checkCount, MAX_CHECKS);
    // Crowded random positions: the list never overflows.
    std::mt19937 rng(7);
    for (int i = 0; i < (SANITIZED_BUILD ? 1000 : 5000); ++i) {
        setup.set(randomFen(rng, {3, 8, "QQRBNN", false}));
        if (!enemyKingAttacked(setup.board())) mateInOneChecked(setup);
    }
}

// The answer alone (for the perpetual-check search, which tries its own checks): the same answer
// as the full test on game positions and crowded random ones, the board untouched, no checks kept.
TEST(MateInOne, AnswerAloneAgreesWithTheFullTestAndKeepsNoChecks) {
    std::vector<RefPosition> positions = samplePositions(SANITIZED_BUILD ? 300 : 1500, 23);
    std::mt19937 rng(24);
    for (int i = 0; i < (SANITIZED_BUILD ? 1000 : 6000); ++i)
        positions.emplace_back(randomFen(rng, {3, 8, i % 3 == 0 ? "QQRBNN" : "QRRBN", i % 2 == 0}));
    SearchSetup setup;
    int mates = 0, withChecks = 0;
    for (const RefPosition& p : positions) {
        setup.set(p.fen());
        CVBoard& b = setup.board();
        const bool full = setup.searcher().MateInOne(b.sideToMove);
        withChecks += b.list->checkCount > 0;
        b.list->checkCount = 3;  // the answer alone must empty the list as well
        Untouched untouched(setup);
        const bool alone = setup.searcher().MateInOneAnswer(b.sideToMove);
        ASSERT_EQ(alone, full) << p.fen();
        ASSERT_EQ(untouched.difference(), "") << p.fen();
        ASSERT_EQ(b.list->checkCount, 0) << p.fen();
        mates += full;
    }
    // The sanitizer build samples fewer positions: the floors go with the sample's size.
    EXPECT_GT(mates, static_cast<int>(positions.size()) / 150);
    EXPECT_GT(withChecks, static_cast<int>(positions.size()) / 50);
}

// ---- Soundness and misses over many positions ----

// What kind of mate a mating move gives, for the miss figures.
std::string kindOf(CVBoard& b, Move m) {
    if (m.flags & PROMOTION) return "promotion";
    if (m.flags & EN_PASSANT) return "en passant";
    if (m.flags & CASTLE) return "castling";
    const int k = b.kingSquare[b.opponent];
    const int rankHome = b.sideToMove == WHITE ? 7 : 0;
    const bool direct = b.givesCheck(m);
    const bool discovered = b.givesDiscoveredCheck(m);
    if (direct && discovered) return "double check";
    if (!direct) return "discovered";
    switch (typeOf(m.piece)) {
        case KNIGHT: {
            bool smothered = true;
            for (int d : kingSteps)
                if (onBoard(k + d) && (b.pieceAt[k + d] == EMPTY || colourOf(b.pieceAt[k + d]) == b.sideToMove))
                    smothered = false;
            return smothered ? "smothered" : "knight";
        }
        case PAWN: return "pawn";
        case BISHOP: return "diagonal";
        case ROOK:
        case QUEEN:
            if (lineStep(m.to - k) == 16 || lineStep(m.to - k) == -16 || lineStep(m.to - k) == 0)
                return rankOf(k) == rankHome && rankOf(m.to) == rankHome ? "back rank" : "line";
            return lineStep(m.to - k) == 1 || lineStep(m.to - k) == -1 ? "line" : "diagonal";
        default: return "other";
    }
}

// The kinds of all mates in one of the position, found by making every legal move.
std::set<std::string> engineMates(CVBoard& b) {
    std::set<std::string> kinds;
    b.prepareMoves(false);
    std::vector<Move> moves;
    for (Move m = b.getNextMove(); m.isValid(); m = b.getNextMove()) moves.push_back(m);
    for (Move m : moves) {
        const std::string kind = kindOf(b, m);
        b.makeMove(m);
        bool mate = false;
        if (!enemyKingAttacked(b) && b.list->inCheck) {
            b.prepareMoves(false);
            mate = b.list->evasionCount == 0;
        }
        b.unmakeMove();
        if (mate) kinds.insert(kind);
    }
    return kinds;
}

struct Tally {
    int mates = 0, found = 0;
};

// Positions with a mate in one are rare in games, so besides positions of random games the
// sample has random positions with heavy pieces near the kings.
TEST(MateInOne, NeverClaimsAFalseMateAndCountsItsMisses) {
    const int games = SANITIZED_BUILD ? 800 : 4000;
    const int scattered = SANITIZED_BUILD ? 1500 : 12000;
    std::vector<RefPosition> positions = samplePositions(games, 11);
    std::mt19937 rng(12);
    for (int i = 0; i < scattered; ++i) positions.emplace_back(randomFen(rng, {4, 4, "QRRBN", i % 2 == 0}));

    SearchSetup setup;
    std::map<std::string, Tally> byKind;
    Tally all;
    int claims = 0;
    for (const RefPosition& p : positions) {
        setup.set(p.fen());
        CVBoard& b = setup.board();
        if (enemyKingAttacked(b)) continue;  // answered true by design
        const bool claimed = mateInOneChecked(setup);
        const std::set<std::string> kinds = engineMates(b);
        if (claimed) {
            ++claims;
            ASSERT_FALSE(kinds.empty()) << "false mate claimed in " << p.fen();
            ASSERT_TRUE(referenceHasMateInOne(p)) << "false mate claimed in " << p.fen();
        }
        if (kinds.empty()) continue;
        const bool inCheck = b.list->inCheck;
        ++all.mates;
        all.found += claimed;
        for (const std::string& k : kinds) {
            Tally& t = byKind[inCheck ? "(side to move in check)" : k];
            ++t.mates;
            t.found += claimed;
        }
    }
    EXPECT_GT(claims, static_cast<int>(positions.size() / 200)) << "too few mates in the sample to judge";
    std::printf("MateInOne over %zu positions: %d with a mate in one, %d found (%.1f%% missed)\n", positions.size(),
                all.mates, all.found, all.mates ? 100.0 * (all.mates - all.found) / all.mates : 0.0);
    for (const auto& [kind, t] : byKind)
        std::printf("  %-26s %5d mates, %5d found, %5.1f%% missed\n", kind.c_str(), t.mates, t.found,
                    100.0 * (t.mates - t.found) / t.mates);
}

}  // namespace
}  // namespace varnek::test
