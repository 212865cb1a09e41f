// Random positions with scattered material, for symmetry tests of the evaluation.
#pragma once

#include <random>
#include <string>

namespace varnek::test {

struct RandomMaterial {
    int maxPawns = 8;                 // per side
    int maxPieces = 4;                // per side, kings aside
    const char* pieceKinds = "NBRQ";  // upper-case letters of the kinds to draw from
    bool kingsAtHomeSometimes = true; // then with rooks in their corners and castling rights
};

// Kings apart, random pawns (ranks 2 to 7) and pieces of each side, castling rights where king
// and rook stand at home, either side to move.
std::string randomFen(std::mt19937& rng, const RandomMaterial& material = {});

}  // namespace varnek::test
