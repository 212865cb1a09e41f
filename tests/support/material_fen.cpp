#include "tests/support/material_fen.h"

#include <cctype>
#include <vector>

namespace varnek::test {

namespace {

using Grid = std::vector<std::string>;  // [rank 8 .. rank 1], each 8 letters or '.'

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
    std::string fen;
    for (int row = 0; row < 8; ++row) {
        int empty = 0;
        for (char c : grid[row]) {
            if (c == '.') {
                ++empty;
                continue;
            }
            if (empty) fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += c;
        }
        if (empty) fen += static_cast<char>('0' + empty);
        if (row < 7) fen += '/';
    }
    return fen + " w - - 0 1";
}

}  // namespace varnek::test
