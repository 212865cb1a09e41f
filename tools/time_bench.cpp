// varnek_time_bench [ROUNDS]: runs short timed searches with the real clock in every timed mode
// (moves to a control, increment, the last move before a control) over a list of positions,
// ROUNDS times each (default 1), and prints per mode how long the searches took against their
// hard limit: the worst overshoot past the hard limit in force at the end (the extended one
// when a late new main line took it) is the figure that matters. Bad arguments: exit code 2.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>

#include "engine/eval/kpk.h"
#include "engine/interface/engine_controller.h"

namespace {

using namespace varnek;

constexpr int BAD_ARGUMENTS = 2;
constexpr int HASH_MEGABYTES = 16;

// Openings, middlegames and endgames; the tables are kept between the searches of a mode, as
// in a game.
constexpr const char* POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1BBPPP/R2QK2R w KQ - 0 9",
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3BPP2/2N2B2/PPP3PP/R2Q1RK1 w - - 0 13",
    "r3r1k1/pp3pbp/1qp3p1/2B5/2BP2b1/Q1n2N2/P4PPP/3R1K1R b - - 0 17",
    "3r1rk1/p1q2pp1/1pb1p2p/4P3/2P5/1P1B1Q2/P4PPP/2R2RK1 w - - 1 21",
    "4rrk1/pp1n3p/3q2pQ/2p1pb2/2PP4/2P3N1/P2B2PP/4RRK1 b - - 7 19",
    "6k1/1R3p2/6p1/2Bp3p/3P2q1/P7/1P2rQ1K/5R2 b - - 4 44",
    "8/8/1p2k1p1/3p3p/1p1P1P1P/1P2PK2/8/8 w - - 3 54",
    "8/pp2r1k1/2p1p3/3pP2p/3P1P1P/2P3K1/PP2R3/8 w - - 3 34",
    "r1bbk1nr/pp3p1p/2n5/1N4p1/2Np1B2/8/PPP2PPP/2KR1B1R w kq - 0 13",
};

struct Mode {
    const char* name;
    std::function<void(EngineController&)> setClock;
};

const Mode MODES[] = {
    {"moves: 20 in 10 s", [](EngineController& c) { c.SetUsed(0, 0); c.SetTime(20, 10); }},
    {"increment: 10 s + 0", [](EngineController& c) { c.SetUsed(10, 100); c.SetBlitz(10, 0); }},
    {"increment: 20 s + 1", [](EngineController& c) { c.SetUsed(10, 100); c.SetBlitz(20, 1); }},
    {"last move: 2 s", [](EngineController& c) { c.SetUsed(39, 5000); c.SetTime(1, 2); }},
};

// Milliseconds of the clock the engine reads, so that ends and deadlines compare exactly.
int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 1;
    if (argc > 2 || (argc == 2 && ((rounds = std::atoi(argv[1])) < 1 || rounds > 1000))) {
        std::fprintf(stderr, "usage: varnek_time_bench [ROUNDS 1..1000]\n");
        return BAD_ARGUMENTS;
    }
    buildKpkTable();
    EngineController controller("", false);
    controller.hashMegabytes = HASH_MEGABYTES;
    controller.SetupHashTables();
    const TimeControl& tc = controller.timeControl;
    const int64_t benchStart = nowMs();
    const std::clock_t cpuStart = std::clock();

    std::printf("%-22s %8s %10s %10s %12s %12s %10s\n", "mode", "searches", "hard ms", "mean ms", "worst over L",
                "worst over L2", "by time");
    for (const Mode& mode : MODES) {
        int searches = 0, byTime = 0;
        int64_t spentSum = 0, worstOverL = INT64_MIN, worstOverL2 = INT64_MIN, hardMs = 0;
        for (int round = 0; round < rounds; ++round) {
            for (const char* fen : POSITIONS) {
                controller.setPosition(fen);
                mode.setClock(controller);
                controller.Analyse(0, 1);
                const int64_t end = nowMs();
                const int64_t start = static_cast<int64_t>(tc.startTime) * 10;
                // The hard limit in force at the end; a late new main line may have extended it.
                worstOverL = std::max(worstOverL, end - static_cast<int64_t>(tc.deadlineL) * 10);
                worstOverL2 = std::max(worstOverL2, end - static_cast<int64_t>(tc.deadlineL2) * 10);
                hardMs = std::max(hardMs, static_cast<int64_t>(tc.deadlineL2) * 10 - start);
                spentSum += end - start;
                byTime += controller.stopReason.load() == 2;
                ++searches;
            }
        }
        std::printf("%-22s %8d %10lld %10lld %12lld %12lld %10d\n", mode.name, searches, (long long)hardMs,
                    (long long)(spentSum / searches), (long long)worstOverL, (long long)worstOverL2, byTime);
    }
    std::printf("(ms; \"hard ms\" is the longest extended hard limit L2; a negative overshoot is time left)\n");
    // On a loaded machine the search gets less than the wall time, and overshoots grow with it.
    std::printf("CPU time %.1f s of %.1f s wall time\n", double(std::clock() - cpuStart) / CLOCKS_PER_SEC,
                double(nowMs() - benchStart) / 1000);
    return 0;
}
