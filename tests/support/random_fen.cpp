/*
 * Makes FEN strings in two ways. randomFen scatters kings, then pawns, then pieces over an empty
 * board and writes it with fenPlacement; appendRandomGamePositions plays random legal moves on a
 * RefPosition and records each position reached. Both draw from the caller's generator, so its
 * state decides the result.
 */
#include "tests/support/random_fen.h"

#include <cctype>
#include <cstdlib>

#include "tests/support/fen_writer.h"
#include "tests/support/reference_position.h"

namespace varnek::test {

std::string randomFen(std::mt19937& rng, const RandomMaterial& material) {
    char board[8][8];  // [rank][file], rank 0 = rank 1
    for (auto& rank : board)
        for (char& c : rank) c = '.';
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Draws squares until one is empty, so the rank range must still have a free square or the
    // loop does not end.
    const auto free = [&](int rankLo, int rankHi, char piece) {
        for (;;) {
            const int r = pick(rankLo, rankHi), f = pick(0, 7);
            if (board[r][f] == '.') {
                board[r][f] = piece;
                return;
            }
        }
    };
    const bool homeKings = material.kingsAtHomeSometimes && pick(0, 2) == 0;
    int wk[2], bk[2];
    // Draws again while the kings are on the same or touching squares; home kings, seven ranks
    // apart, pass at once.
    do {
        wk[0] = homeKings ? 0 : pick(0, 7), wk[1] = homeKings ? 4 : pick(0, 7);
        bk[0] = homeKings ? 7 : pick(0, 7), bk[1] = homeKings ? 4 : pick(0, 7);
    } while (std::abs(wk[0] - bk[0]) < 2 && std::abs(wk[1] - bk[1]) < 2);
    board[wk[0]][wk[1]] = 'K';
    board[bk[0]][bk[1]] = 'k';
    if (homeKings) {
        board[0][0] = board[0][7] = 'R';
        board[7][0] = board[7][7] = 'r';
    }
    for (int n = pick(0, material.maxPawns); n > 0; --n) free(1, 6, 'P');
    for (int n = pick(0, material.maxPawns); n > 0; --n) free(1, 6, 'p');
    const std::string kinds = material.pieceKinds;
    // pieceKinds needs at least one letter when pieces are drawn, or the range would be 0 to -1.
    const int lastKind = static_cast<int>(kinds.size()) - 1;
    for (int n = pick(0, material.maxPieces); n > 0; --n) free(0, 7, kinds[pick(0, lastKind)]);
    for (int n = pick(0, material.maxPieces); n > 0; --n)
        free(0, 7, static_cast<char>(std::tolower(kinds[pick(0, lastKind)])));

    const std::string placement = fenPlacement([&](int file, int rank) { return board[rank][file]; });
    // All four rights are written whatever the placement; RefPosition's constructor keeps only
    // those with king and rook at home.
    return placement + (pick(0, 1) ? " w" : " b") + " KQkq - 0 1";
}

void appendRandomGamePositions(std::mt19937& rng, int games, int plies, std::vector<std::string>& fens) {
    for (int game = 0; game < games; ++game) {
        RefPosition pos(START_FEN);
        for (int ply = 0; ply < plies; ++ply) {
            const std::vector<RefMove> moves = pos.legalMoves();
            if (moves.empty()) break;
            pos.play(moves[rng() % moves.size()]);
            // Recorded after the move, so the start position is left out and a final mate or
            // stalemate is included.
            fens.push_back(pos.fen());
        }
    }
}

}  // namespace varnek::test
