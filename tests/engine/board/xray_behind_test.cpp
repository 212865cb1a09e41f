// The piece the exchange evaluation finds behind a capturer, against the plain form: a walk away
// from the target square through the capturer's square to the first piece, which counts when
// the step table lets it attack the target along that line. Every pair of squares of sample
// positions, occupied or not.
#include <gtest/gtest.h>

#include "engine/board/exchange.h"
#include "tests/support/position_samples.h"

namespace varnek::test {
namespace {

int plainXrayBehind(const CVBoard& b, int sq, int to) {
    const int away = lineStep(to - sq);
    if (away == 0) return -1;
    int t = sq + away;
    while (onBoard(t) && b.pieceAt[t] == EMPTY) t += away;
    if (!onBoard(t) || attackStep(b.pieceAt[t], t - to) == 0) return -1;
    return t;
}

TEST(XrayBehind, SameSquareAsAWalkAndTheStepTable) {
    CVBoard board;
    int found = 0;
    for (const RefPosition& p : samplePositions(SANITIZED_BUILD ? 40 : 300, 4711)) {
        setUpBoard(board, p);
        for (int sq = 0; sq < 128; ++sq) {
            if (!onBoard(sq)) continue;
            for (int to = 0; to < 128; ++to) {
                if (!onBoard(to) || to == sq) continue;
                const int want = plainXrayBehind(board, sq, to);
                ASSERT_EQ(xrayBehind(board, sq, to), want) << p.fen() << " squares " << sq << " " << to;
                found += want >= 0;
            }
        }
    }
    EXPECT_GT(found, 1000);
}

}  // namespace
}  // namespace varnek::test
