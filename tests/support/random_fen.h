// Random positions for tests of the evaluation: scattered material, and positions from random games.
#pragma once

#include <random>
#include <string>
#include <vector>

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

// Appends the position after every ply of `games` random games from the start position, each
// ended after `plies` plies or when no legal move is left.
void appendRandomGamePositions(std::mt19937& rng, int games, int plies, std::vector<std::string>& fens);

}  // namespace varnek::test
