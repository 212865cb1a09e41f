// Positions by material only, for tests of terms that count pieces: "KRBPP" against "krppp"
// (letters in any case) gives a FEN with those pieces on fixed squares, White to move.
#pragma once

#include <string>

namespace varnek::test {

// White's pieces fill rank 1, then ranks 3 and 4; White's pawns rank 2, then rank 3 from the
// h-file. Black's mirror that from rank 8. At most 16 pieces a side.
std::string materialFen(const std::string& white, const std::string& black);

}  // namespace varnek::test
