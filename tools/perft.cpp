// varnek_perft [--speed] DEPTH [FEN]: legal move paths from a position (the start position by
// default), split by root move in the common divide format. With --speed the time and the nodes
// per second follow. Bad arguments: a message on stderr and exit code 2.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/board/cv_board.h"
#include "engine/board/move_text.h"
#include "engine/board/perft.h"
#include "engine/board/position_check.h"
#include "tools/depth_argument.h"

using namespace varnek;

namespace {

constexpr int BAD_ARGUMENTS = 2;
constexpr int MAX_DEPTH = PLY_RECORDS - 1;  // the board holds this many moves at once

int refuse(const std::string& message) {
    std::fprintf(stderr, "varnek_perft: %s\n", message.c_str());
    std::fprintf(stderr, "usage: varnek_perft [--speed] DEPTH [FEN]   (DEPTH 1..%d)\n", MAX_DEPTH);
    return BAD_ARGUMENTS;
}

}  // namespace

int main(int argc, char** argv) {
    // 1. Arguments: the flag anywhere, then the depth, then the FEN in one or several words.
    bool speed = false;
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--speed") == 0)
            speed = true;
        else
            words.push_back(argv[i]);
    }
    if (words.empty()) return refuse("no depth given");
    int depth = 0;
    if (!readDepthArgument(words[0].c_str(), MAX_DEPTH, depth)) return refuse("bad depth \"" + words[0] + "\"");
    // A FEN given as an empty word is not a position; only its absence means the start position.
    std::string fen = words.size() > 1 ? "" : START_FEN;
    for (size_t i = 1; i < words.size(); ++i) fen += (i > 1 ? " " : "") + words[i];

    // 2. The position, refused before it reaches a board if it is not a sound FEN, or if the side
    //    to move could take the king (no move may be made there).
    CVBoard board;
    const std::string why = loadCheckedPosition(board, fen.c_str());
    if (!why.empty()) return refuse("bad FEN \"" + fen + "\": " + why);
    if (sideToMoveCanTakeKing(board))
        return refuse("illegal position \"" + fen + "\": the side to move could take the king");

    // 3. Count and report.
    std::vector<PerftDivision> divisions;
    const auto start = std::chrono::steady_clock::now();
    const uint64_t nodes = perftDivide(board, depth, divisions);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const PerftDivision& d : divisions)
        std::printf("%s: %llu\n", moveText(d.move).c_str(), static_cast<unsigned long long>(d.nodes));
    std::printf("\nNodes searched: %llu\n", static_cast<unsigned long long>(nodes));
    if (speed) {
        std::printf("Time: %.3f s\n", seconds);
        std::printf("Nodes per second: %.0f\n", seconds > 0 ? nodes / seconds : 0.0);
    }
    return 0;
}
