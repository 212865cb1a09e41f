// varnek_tbbench: probes per second of the tablebase probing code on the files of a folder.
//   varnek_tbbench DIR [PROBES] [CACHE_KB]
// Random legal positions probed through the probing code with a block cache of CACHE_KB
// (default 1024). Cold: positions of every material of the most men found, with the cache
// emptied and the files closed before each probe. Warm: positions of one table within as many
// blocks as the cache holds, probed once to fill the cache and then timed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "adapter/tablebase/probing/tb_file.h"
#include "adapter/tablebase/probing/tb_probe.h"

namespace tb = varnek::tablebase;

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: varnek_tbbench DIR [PROBES] [CACHE_KB]\n");
        return 2;
    }
    const std::string dir = argv[1];
    const long probes = argc > 2 ? std::atol(argv[2]) : 200000;
    const long cacheKb = argc > 3 ? std::atol(argv[3]) : 1024;
    if (probes <= 0 || cacheKb < 0) return 2;
    std::vector<char> cache(static_cast<size_t>(cacheKb) * 1024);
    tb::setCache(cache.data(), cache.size());
    const int men = tb::initialise(dir.c_str());
    if (men == 0) {
        std::fprintf(stderr, "varnek_tbbench: no tables in %s\n", dir.c_str());
        return 1;
    }
    std::vector<tb::Material> materials;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        tb::Material m;
        int side = 0;
        if (tb::parseTableFileName(e.path().filename().string(), m, side) && side == 0 && m.men == men) materials.push_back(m);
    }
    std::mt19937_64 random(2024);
    auto draw = [&](const tb::Material& m, uint64_t range) {
        for (;;) {
            const tb::Position p = tb::positionOf(m, random() % range, static_cast<int>(random() % 2));
            if (tb::isLegalPlacement(p)) return p;
        }
    };
    std::vector<tb::Position> scattered, local;
    const long coldProbes = std::min(probes, 5000L);
    for (long i = 0; i < coldProbes; ++i) {
        const tb::Material& m = materials[random() % materials.size()];
        scattered.push_back(draw(m, m.positions()));
    }
    const uint64_t blocks = std::max<uint64_t>(1, cache.size() / tb::CACHE_BLOCK_BYTES / 2);  // both sides
    const uint64_t range = std::min<uint64_t>(materials[0].positions(), blocks * tb::BLOCK_VALUES);
    for (long i = 0; i < probes; ++i) local.push_back(draw(materials[0], range));
    auto run = [&](const std::vector<tb::Position>& positions, bool cold) {
        long answered = 0;
        const auto start = std::chrono::steady_clock::now();
        for (const tb::Position& p : positions) {
            if (cold) {
                tb::setCache(cache.data(), cache.size());
                tb::closeFiles();
            }
            answered += tb::probePosition(p) != tb::VALUE_NONE;
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%-5s cache: %8zu probes in %7.3f s: %10.0f probes per second (%ld answered)\n", cold ? "cold" : "warm",
                    positions.size(), s, positions.size() / s, answered);
    };
    std::printf("%zu tables of %d men, cache %ld KB\n", materials.size(), men, cacheKb);
    run(scattered, true);
    for (const tb::Position& p : local) tb::probePosition(p);  // fills the cache
    run(local, false);
    tb::setCache(nullptr, 0);
    tb::freeAll();
    return 0;
}
