// varnek_bench [DEPTH] [--threads N]: searches a fixed list of positions to a fixed depth with
// a fixed hash size, through the engine's exported functions, and prints the nodes, time and
// best move of each, then the totals. With one thread the total node count is the engine's
// behaviour signature: only a change of search or evaluation behaviour moves it. With more, the
// nodes of all threads are counted and vary from run to run; the times give the time to depth.
// Bad arguments: a message on stderr and exit code 2.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/interface/varnek_api.h"
#include "tools/depth_argument.h"

namespace {

// Drives the engine in-process and measures each search from outside it. main reads the arguments,
// hands onNodes and onMainline to the engine once, then runs the positions one after another. The
// callbacks share one global record with main, which empties it before a search and reads it as
// soon as VarnekAnalyse returns, so the figures are those reported by then. Within a round the
// order matters: clear the tables, set the position, set the depth, then start the clock and
// search.
constexpr int BAD_ARGUMENTS = 2;
constexpr int DEFAULT_DEPTH = 8;
// readDepthArgument takes two digits at most, so a limit above 99 could not be reached without
// changing it too.
constexpr int MAX_DEPTH = 60;
// Given to VarnekInit in kilobytes: 16 * 1024 = 16384, or 16 MB. The table size influences how
// many nodes a search visits, so totals compare only between runs with the same value.
constexpr int HASH_KILOBYTES = 16 * 1024;
// The --threads message in main spells this limit out as 256; change both together.
constexpr int MAX_THREADS = 256;

// Openings, middlegames, endgames and tactics, each searched from empty tables.
constexpr const char* POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
    "rnbqk2r/ppp1bppp/4pn2/3p4/2PP4/2N2N2/PP2PPPP/R1BQKB1R w KQkq - 4 5",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1BBPPP/R2QK2R w KQ - 0 9",
    "r2q1rk1/pp1nbppp/2p1pn2/3p1b2/2PP4/1PN1PN2/PB2BPPP/R2QK2R w KQ - 3 9",
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3BPP2/2N2B2/PPP3PP/R2Q1RK1 w - - 0 13",
    "2rq1rk1/pb2bppp/1p2pn2/2pp4/3P4/1P2PN2/PBPNBPPP/2RQ1RK1 w - - 2 12",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r3r1k1/pp3pbp/1qp3p1/2B5/2BP2b1/Q1n2N2/P4PPP/3R1K1R b - - 0 17",
    "3r1rk1/p1q2pp1/1pb1p2p/4P3/2P5/1P1B1Q2/P4PPP/2R2RK1 w - - 1 21",
    "2r3k1/pp3ppp/1qn1p3/3pP3/3P4/P2B1N2/1P3PPP/2RQ2K1 b - - 0 19",
    "r1bqr1k1/ppp2ppp/2n2n2/3p4/1b1P4/2NBPN2/PP3PPP/R1BQ1RK1 w - - 5 9",
    "4rrk1/pp1n3p/3q2pQ/2p1pb2/2PP4/2P3N1/P2B2PP/4RRK1 b - - 7 19",
    "r3qbrk/6p1/2b2pPp/p3pP1Q/PpPpP2P/3P1B2/2PB3K/R5R1 w - - 16 42",
    "6k1/1R3p2/6p1/2Bp3p/3P2q1/P7/1P2rQ1K/5R2 b - - 4 44",
    "8/8/1p2k1p1/3p3p/1p1P1P1P/1P2PK2/8/8 w - - 3 54",
    "7r/2p3k1/1p1p1qp1/1P1Bp3/p1P2r1P/P7/4R3/Q4RK1 w - - 0 36",
    "r1bq1rk1/pp2b1pp/n1pp1n2/3P1p2/2P1p3/2N1P2N/PP2BPPP/R1BQ1RK1 b - - 2 10",
    "3r2k1/p2r1p1p/1p2p1p1/q4n2/3P4/PQ5P/1P1RNPP1/3R2K1 b - - 3 22",
    "5rk1/1p4pp/p1p5/3pP3/3Pq3/1PQ1R3/P5PP/6K1 b - - 2 29",
    "8/8/3k4/3p4/3P4/3K4/8/8 w - - 0 1",
    "8/5k2/3p4/1p1Pp2p/pP2Pp1P/P4P1K/8/8 b - - 99 50",
    "8/pp2r1k1/2p1p3/3pP2p/3P1P1P/2P3K1/PP2R3/8 w - - 3 34",
    "6k1/5p2/6p1/8/7p/8/6PP/6K1 b - - 0 0",
    "1r5k/8/8/8/8/8/8/RK6 w - - 0 1",
    "8/8/8/4k3/8/8/8/KQ6 w - - 0 1",
    "2r1r1k1/pp1bppbp/3p1np1/q3P3/2P2P2/1P2B3/P1N1B1PP/2RQ1RK1 b - - 0 15",
    "r1bbk1nr/pp3p1p/2n5/1N4p1/2Np1B2/8/PPP2PPP/2KR1B1R w kq - 0 13",
    "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 0",
    "6k1/pp4p1/2p5/2bp4/8/P5Pb/1P3rrP/2BRRN1K b - - 0 1",
};

// The defaults are what gets printed when a search reports nothing: 0 nodes and an empty move.
struct SearchRecord {
    int64_t nodes = 0;
    std::string bestMove;
};
// Global because the callback signatures carry no context pointer through which main could pass
// its own record.
SearchRecord current;

// Assigns rather than adds, so the last count reported in a search is the one that enters the
// total.
void onNodes(int64_t nodes) { current.nodes = nodes; }
// Each new line replaces the move of the one before, so the last line reported decides the best
// move.
void onMainline(const char* line, int32_t) {
    // The first move ends at a blank or an annotation mark: "e2e4! e7e5" gives "e2e4". With none
    // of these in the line, end is null and the whole line is the move.
    const char* end = std::strpbrk(line, " !?");
    current.bestMove = end ? std::string(line, end - line) : std::string(line);
}

// Returns the exit code so that main can report and leave in one statement.
int refuse(const std::string& message) {
    std::fprintf(stderr, "varnek_bench: %s\n", message.c_str());
    std::fprintf(stderr, "usage: varnek_bench [DEPTH] [--threads N]   (DEPTH 1..%d, default %d; N 1..%d, default 1)\n",
                 MAX_DEPTH, DEFAULT_DEPTH, MAX_THREADS);
    return BAD_ARGUMENTS;
}


}  // namespace

int main(int argc, char** argv) {
    int depth = DEFAULT_DEPTH;
    int threads = 1;
    bool depthSeen = false;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--threads") {
            // The bound is tested before argv[i + 1] is read, so a trailing --threads is refused.
            if (i + 1 >= argc || !varnek::readCountArgument(argv[i + 1], MAX_THREADS, threads)) return refuse("--threads needs a number of 1 to 256");
            // Steps over the number, which would otherwise be taken for the depth on the next
            // round.
            ++i;
        } else if (!depthSeen && varnek::readDepthArgument(argv[i], MAX_DEPTH, depth)) {
            depthSeen = true;
        } else {
            // With "8 9" the 8 is the depth and the 9 is one argument too many; a first word of
            // "61" is above MAX_DEPTH and so a bad depth.
            return refuse(depthSeen ? "too many arguments" : "bad depth \"" + word + "\"");
        }
    }

    CallbackRecord callbacks{};
    callbacks.size = sizeof callbacks;
    callbacks.ShowNodes = onNodes;
    callbacks.ShowMainline = onMainline;
    // callbacks is a local of main and outlives VarnekQuit, so the pointer given here stays valid
    // for the whole use of the engine.
    VarnekInit(HASH_KILOBYTES, &callbacks, "", 0, 0, 1);
    const std::string threadText = std::to_string(threads);
    if (threads > 1) VarnekSetParam("Threads", threadText.c_str());

    int64_t totalNodes = 0;
    double totalSeconds = 0;
    int index = 0;
    for (const char* fen : POSITIONS) {
        // Without this, a search that reports nothing would repeat the figures of the previous
        // position.
        current = SearchRecord{};
        // Entries left by earlier positions would change the node count and make it depend on the
        // order of the list.
        VarnekClearHashtable();
        VarnekSetPosition(fen);
        VarnekSetDepth(depth);
        // Started after the setup calls, so clearing the table is not part of the time.
        const auto start = std::chrono::steady_clock::now();
        VarnekAnalyse(0, 1);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        totalSeconds += seconds;
        totalNodes += current.nodes;
        std::printf("Position %2d: %10lld nodes %8.3f s  bestmove %-6s %s\n", ++index,
                    static_cast<long long>(current.nodes), seconds, current.bestMove.c_str(), fen);
        // Shows each result as soon as it is known, even when the output goes to a pipe or file.
        std::fflush(stdout);
    }
    VarnekQuit();

    std::printf("\nDepth: %d\nThreads: %d\nNodes searched: %lld\n", depth, threads, static_cast<long long>(totalNodes));
    std::printf("Time (s): %.2f\n", totalSeconds);
    // The test avoids a division by zero if the clock measured no time at all.
    std::printf("Nodes/second: %lld\n", static_cast<long long>(totalSeconds > 0 ? totalNodes / totalSeconds : 0));
    return 0;
}
