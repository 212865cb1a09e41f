// UCI command streams: every line through the command parser and the clock mapping on its own,
// then through a session on the linked engine.
//
// The session's searches stay short: each "go" reaches it as "go depth 1" (with "ponder", the
// node and mate limits and the searchmoves kept), a few per input; the hash and tablebase cache
// sizes are capped and the tablebase path points into the scratch folder. Before the input ends,
// a stop is sent and the search waited for. The session's engine stays from one input to the next
// while its settings stay (fuzz_support.h). Checked: the parsed records and clock plans keep their ranges, and every search
// the session started answered with exactly one bestmove.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "tests/fuzz/targets/fuzz_support.h"
#include "tests/fuzz/targets/fuzz_targets.h"
#include "uci/clock_mapping.h"
#include "uci/uci_command.h"
#include "uci/uci_options.h"
#include "uci/uci_session.h"

namespace varnek::fuzz {
namespace {

constexpr const char* TARGET = "uci_commands";
constexpr size_t MAX_LINES = 64;
constexpr int MAX_SEARCHES = 4;
constexpr long MAX_HASH_MB = 4;
constexpr long MAX_FUZZ_THREADS = 3;  // a few helpers; each keeps its own caches
constexpr long MAX_TABLEBASE_CACHE_KB = 2048;

// Counts the session's answers that the check needs; the rest is dropped.
class AnswerCounter : public std::streambuf {
public:
    int bestMoves = 0, refusedSearches = 0;

protected:
    int_type overflow(int_type c) override {
        if (c == traits_type::eof()) return c;
        if (c != '\n') {
            if (line_.size() < 200) line_ += static_cast<char>(c);
            return c;
        }
        if (line_.rfind("bestmove ", 0) == 0) ++bestMoves;
        // The session's own refusal, not an echo of input that holds the same words.
        if (line_.rfind("info string go ignored: a search is running", 0) == 0) ++refusedSearches;
        line_.clear();
        return c;
    }

private:
    std::string line_;
};

bool sameName(const std::string& a, const char* b) {
    return std::equal(a.begin(), a.end(), b, b + std::char_traits<char>::length(b),
                      [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y)); });
}

// The parser and the clock mapping on one line; empty when their results keep their ranges.
std::string checkParsers(const std::string& line) {
    const std::vector<std::string> words = uci::splitWords(line);
    if (words.empty()) return "";
    for (const std::string& w : words)
        if (w.empty() || w.find_first_of(" \t\r") != std::string::npos) return "a word holds a blank";
    std::string error;
    if (words[0] == "position") {
        if (const auto command = uci::parsePosition(words, error); !command && error.empty())
            return "position refused without a reason";
    } else if (words[0] == "setoption") {
        if (const auto command = uci::parseSetOption(words, error); !command && error.empty())
            return "setoption refused without a reason";
    } else if (words[0] == "go") {
        const uci::GoCommand go = uci::parseGo(words);
        if (go.searchMoves.size() > uci::MAX_SEARCH_MOVES) return "searchmoves beyond the cap";
        if ((go.nodes && *go.nodes == 0) || (go.mate && *go.mate <= 0)) return "a node or mate limit of nothing";
        for (const bool white : {true, false}) {
            for (const int multiPv : {1, uci::MAX_LINES}) {
                for (const int overhead : {0, uci::DEFAULT_MOVE_OVERHEAD_MS, uci::MAX_MOVE_OVERHEAD_MS}) {
                    const uci::ClockPlan plan = uci::planClock(go, white, {white ? 0 : 37, 61000}, multiPv, overhead);
                    const GameClock& clock = plan.clock;
                    if (clock.mode == GameClock::DEPTH && (clock.depth < 1 || clock.depth > uci::MAX_ENGINE_DEPTH))
                        return "depth outside the engine's range";
                    if (clock.timeLeftMs < 0 || clock.incrementMs < 0 || clock.movesToGo < 0 || plan.usedMs < 0)
                        return "negative clock value";
                    if (plan.timed != (clock.mode == GameClock::MOVES || clock.mode == GameClock::INCREMENT))
                        return "the game's use sent outside the timed modes";
                    if (plan.stopAfterMs < -1 || (plan.timed && plan.stopAfterMs < 1)) return "no guard on a timed search";
                    if (plan.lines < 1 || plan.lines > multiPv) return "lines outside 1..MultiPV";
                }
            }
        }
    }
    return "";
}

// The line as the session gets it, or nothing when it is kept from the session.
std::optional<std::string> sessionLine(const std::string& line, int& searches) {
    const std::vector<std::string> words = uci::splitWords(line);
    if (words.empty()) return line;
    if (words[0] == "go") {
        if (++searches > MAX_SEARCHES) return std::nullopt;
        const uci::GoCommand go = uci::parseGo(words);
        std::string sent = go.ponder ? "go ponder depth 1" : "go depth 1";
        if (go.nodes) sent += " nodes " + std::to_string(*go.nodes);
        if (go.mate) sent += " mate " + std::to_string(*go.mate);
        if (!go.searchMoves.empty()) sent += " searchmoves";
        for (const std::string& move : go.searchMoves) sent += " " + move;
        return sent;
    }
    if (words[0] != "setoption") return line;
    std::string error;
    const auto command = uci::parseSetOption(words, error);
    if (!command || !command->value) return line;
    const auto capped = [&](const char* name, long most) -> std::string {
        const long asked = std::strtol(command->value->c_str(), nullptr, 10);
        if (asked <= most) return line;
        return "setoption name " + std::string(name) + " value " + std::to_string(most);
    };
    if (sameName(command->name, uci::HASH_OPTION)) return capped(uci::HASH_OPTION, MAX_HASH_MB);
    if (sameName(command->name, "Threads")) return capped("Threads", MAX_FUZZ_THREADS);
    if (sameName(command->name, uci::TABLEBASE_CACHE_OPTION))
        return capped(uci::TABLEBASE_CACHE_OPTION, MAX_TABLEBASE_CACHE_KB);
    if (sameName(command->name, uci::TABLEBASE_PATH_OPTION))
        return "setoption name " + std::string(uci::TABLEBASE_PATH_OPTION) + " value " + emptyFolder("uci-tables");
    return line;
}

}  // namespace

int uciCommands(const uint8_t* data, size_t size) {
    const std::vector<std::string> lines = inputLines(data, size, MAX_LINES);
    for (const std::string& line : lines)
        if (std::string fault = checkParsers(line); !fault.empty()) return reportFault(TARGET, fault + ": " + line);

    AnswerCounter answers;
    std::ostream out(&answers);
    uci::SessionSettings settings;
    settings.hashMegabytes = 1;
    settings.currentMoveDelayMs = 0;
    settings.logFolder = emptyFolder("uci-log") + "/";
    settings.engineSource = keptSessionEngine;
    int searches = 0, searchesSent = 0;
    {
        uci::UciSession session(out, settings);
        for (const std::string& line : lines) {
            const std::optional<std::string> sent = sessionLine(line, searches);
            if (!sent) continue;
            const bool isGo = sent->rfind("go ", 0) == 0;
            const bool open = session.handleLine(*sent);
            searchesSent += isGo && open;
            if (!open) break;
        }
        session.handleLine("stop");
        session.waitForSearchEnd();
    }
    const int started = searchesSent - answers.refusedSearches;
    if (answers.bestMoves != started)
        return reportFault(TARGET, std::to_string(started) + " searches started, " +
                                       std::to_string(answers.bestMoves) + " bestmove answers");
    return 0;
}

}  // namespace varnek::fuzz
