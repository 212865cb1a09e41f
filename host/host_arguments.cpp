/*
 * Turns the words of the command line into one HostArguments, or into the reason why they cannot
 * be used. parseHostArguments walks argv once from left to right; a branch looks ahead for its
 * value and moves the index past it only when the value is accepted. Rules that span several
 * options, such as having a single clock, wait until the loop has seen every word. stopAfter works
 * on the finished result.
 */
#include "host/host_arguments.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace varnek::host {
namespace {

constexpr double DEFAULT_ANALYSIS_SECONDS = 5;

bool readInt(const char* text, int minimum, int maximum, int& value) {
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    // A text without digits leaves end at its start, so the first test refuses it just as it
    // refuses "12x". value is written only after the tests, so a refused text leaves the caller's
    // number alone.
    if (*end || errno || v < minimum || v > maximum) return false;
    value = static_cast<int>(v);
    return true;
}

bool readSeconds(const char* text, double& value) {
    if (!text || !*text) return false;
    char* end = nullptr;
    value = std::strtod(text, &end);
    // strtod also reads "nan" and "inf": a NaN fails both comparisons, infinity the upper one.
    return !*end && value >= 0 && value <= 86400;
}

}  // namespace

const char* const HOST_USAGE =
    "usage: varnek_host [--fen FEN] [--moves \"e2e4 e7e5 ...\"]\n"
    "                   [--depth D | --blitz SECONDS INC | --moves-to-go N --seconds S | --infinite]\n"
    "                   [--for SECONDS] [--lines N] [--ponder] [--hash MB] [--threads N]\n"
    "                   [--option NAME=VALUE] [--verbose]\n";

double HostArguments::stopAfter() const {
    if (forSeconds >= 0) return forSeconds;
    // Without --for, only an infinite or pondering search gets a limit: --depth 12 gives 0,
    // --depth 12 --ponder gives 5. An explicit --for 0 has already returned 0 above.
    return clockMode == 0 || ponder ? DEFAULT_ANALYSIS_SECONDS : 0;
}

std::optional<HostArguments> parseHostArguments(int argc, char** argv, std::string& error) {
    HostArguments a;
    int clocks = 0;
    bool movesToGo = false, seconds = false;
    auto bad = [&](const std::string& why) {
        error = why;
        return std::nullopt;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // Null past the last word. readInt and readSeconds refuse null, so a missing value ends in
        // the same message as a bad one.
        auto value = [&](int ahead = 1) -> const char* { return i + ahead < argc ? argv[i + ahead] : nullptr; };
        if (word == "--fen") {
            if (!value()) return bad("--fen needs a position");
            a.fen = argv[++i];
        } else if (word == "--moves") {
            if (!value()) return bad("--moves needs a list of moves");
            std::istringstream in(argv[++i]);
            for (std::string m; in >> m;) a.moves.push_back(m);
        } else if (word == "--depth") {
            if (!readInt(value(), 1, 60, a.depth)) return bad("--depth needs a depth of 1 to 60");
            a.clockMode = adapter::CLOCK_DEPTH, ++clocks, ++i;
        } else if (word == "--blitz") {
            if (!readInt(value(1), 0, 1000000, a.seconds) || !readInt(value(2), 0, 100000, a.increment))
                return bad("--blitz needs SECONDS and INC");
            a.clockMode = adapter::CLOCK_INCREMENT, ++clocks, i += 2;
        } else if (word == "--moves-to-go") {
            if (!readInt(value(), 1, 1000, a.movesToGo)) return bad("--moves-to-go needs a number of moves");
            movesToGo = true, ++i;
        } else if (word == "--seconds") {
            if (!readInt(value(), 1, 1000000, a.seconds)) return bad("--seconds needs a number of seconds");
            seconds = true, ++i;
        } else if (word == "--infinite") {
            // Mode 0 is the default anyway; counting it lets the final check refuse --infinite
            // beside another clock.
            a.clockMode = 0, ++clocks;
        } else if (word == "--for") {
            if (!readSeconds(value(), a.forSeconds)) return bad("--for needs a number of seconds");
            ++i;
        } else if (word == "--lines") {
            if (!readInt(value(), 1, adapter::HOST_LINES, a.lines)) return bad("--lines needs a number of 1 to 64");
            ++i;
        } else if (word == "--ponder") {
            a.ponder = true;
        } else if (word == "--hash") {
            if (!readInt(value(), 1, 1 << 20, a.hashMegabytes)) return bad("--hash needs a number of megabytes");
            ++i;
        } else if (word == "--threads") {
            int threads = 1;
            if (!readInt(value(), 1, 256, threads)) return bad("--threads needs a number of 1 to 256");
            a.options.emplace_back("Threads", std::to_string(threads));
            ++i;
        } else if (word == "--option") {
            const char* text = value();
            const std::string pair = text ? text : "";
            // The first '=' splits, so "A=b=c" sets A to "b=c" and "A=" gives an empty value.
            const size_t equals = pair.find('=');
            if (equals == std::string::npos || equals == 0) return bad("--option needs NAME=VALUE");
            a.options.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
            ++i;
        } else if (word == "--verbose") {
            a.verbose = true;
        } else {
            return bad("unknown argument \"" + word + "\"");
        }
    }
    if (movesToGo != seconds) return bad("--moves-to-go and --seconds go together");
    if (movesToGo) a.clockMode = adapter::CLOCK_MOVES_IN_TIME, ++clocks;
    // Repeats count too: --depth 5 --depth 6 makes 2. --blitz and --seconds both write a.seconds,
    // and this test keeps the two from being combined.
    if (clocks > 1) return bad("choose one clock: --depth, --blitz, --moves-to-go with --seconds, or --infinite");
    return a;
}

}  // namespace varnek::host
