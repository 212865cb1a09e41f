// The stand-in host's command line: what to analyse, under which clock, for how long.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "adapter/host/host_records.h"

namespace varnek::host {

struct HostArguments {
    std::string fen;                 // empty: the start position
    std::vector<std::string> moves;  // coordinate texts played from that position
    int clockMode = 0;               // 0 infinite, else CLOCK_DEPTH, CLOCK_INCREMENT, CLOCK_MOVES_IN_TIME
    int depth = 0;
    int seconds = 0, increment = 0, movesToGo = 0;
    double forSeconds = -1;  // the host stops the search after this long; below 0: the default
    int lines = 1;
    bool ponder = false;
    int hashMegabytes = 16;
    std::vector<std::pair<std::string, std::string>> options;  // NAME=VALUE
    bool verbose = false;

    // How long the host lets the search run before it stops it (0: until the engine ends it).
    double stopAfter() const;
};

// The arguments, or nothing with the reason in error.
std::optional<HostArguments> parseHostArguments(int argc, char** argv, std::string& error);

extern const char* const HOST_USAGE;

}  // namespace varnek::host
