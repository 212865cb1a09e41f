// Writing the placement field of a FEN from any grid of piece letters, for tests that build
// positions.
#pragma once

#include <string>

namespace varnek::test {

// `at(file, rank)` (both 0..7, a1 = 0, 0) gives a piece letter or '.' for an empty square.
template <typename At>
std::string fenPlacement(At at) {
    std::string placement;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const char c = at(file, rank);
            if (c == '.') {
                ++empty;
                continue;
            }
            if (empty) placement += static_cast<char>('0' + empty);
            empty = 0;
            placement += c;
        }
        if (empty) placement += static_cast<char>('0' + empty);
        if (rank) placement += '/';
    }
    return placement;
}

}  // namespace varnek::test
