// Positions for tests of move generation and attack queries: reached by seeded random games from
// starting points rich in checks, pins, en-passant chances, castling and promotions, with the
// rarer move kinds preferred so that short games still reach them. And setting up an engine
// board from a position text or a reference position.
#pragma once

#include <string>
#include <vector>

#include "engine/board/cv_board.h"
#include "tests/support/reference_position.h"

namespace varnek::test {

// Positions rich in checks, pins, en-passant chances, castling rights and promotions.
inline constexpr int RICH_STARTING_POINTS = 9;
extern const char* const richStartingPoints[RICH_STARTING_POINTS];

// Captures, special moves and checks: what leads to pins, e.p. chances and double checks.
bool isRareMove(const RefPosition& p, const RefMove& m);

// `count` positions, each with at least one legal move, about a fifth of them in check.
std::vector<RefPosition> samplePositions(int count, unsigned seed);

void setUpBoard(CVBoard& board, const RefPosition& position);
void setUpBoard(CVBoard& board, const std::string& fen);

// Whether the tests run in a sanitizer build, where heavy loops are scaled down.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool SANITIZED_BUILD = true;
#else
inline constexpr bool SANITIZED_BUILD = false;
#endif

}  // namespace varnek::test
