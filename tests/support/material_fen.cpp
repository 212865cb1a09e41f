/*
 * Puts each letter on the first empty square of the ranks chosen for its side and kind, in a grid
 * whose row 0 is rank 8, then has fenPlacement turn the grid into text.
 */
#include "tests/support/material_fen.h"

#include <cctype>
#include <vector>

#include "tests/support/fen_writer.h"

namespace varnek::test {

namespace {

using Grid = std::vector<std::string>;  // [rank 8 .. rank 1], each 8 letters or '.'

// Ranks are tried in the order given; a letter that finds them all full is left out.
void place(Grid& grid, char letter, const std::vector<int>& preferredRanks, bool fromH) {
    for (int rank : preferredRanks)
        for (int i = 0; i < 8; ++i) {
            const int file = fromH ? 7 - i : i;
            char& square = grid[8 - rank][file];
            if (square == '.') {
                square = letter;
                return;
            }
        }
}

void placeSide(Grid& grid, const std::string& pieces, bool white) {
    for (char c : pieces) {
        const char letter = static_cast<char>(white ? std::toupper(c) : std::tolower(c));
        // Pieces and pawns may meet on rank 3, so they fill from opposite ends: "KRBPP" puts the
        // pieces on a1, b1, c1 and the pawns on h2, g2.
        const bool pawn = std::toupper(c) == 'P';
        if (white)
            place(grid, letter, pawn ? std::vector<int>{2, 3} : std::vector<int>{1, 3, 4}, pawn);
        else
            place(grid, letter, pawn ? std::vector<int>{7, 6} : std::vector<int>{8, 6, 5}, pawn);
    }
}

}  // namespace

std::string materialFen(const std::string& white, const std::string& black) {
    Grid grid(8, std::string(8, '.'));
    placeSide(grid, white, true);
    placeSide(grid, black, false);
    return fenPlacement([&](int file, int rank) { return grid[7 - rank][file]; }) + " w - - 0 1";
}

}  // namespace varnek::test
