/*
 * Splits an input line into words and parses the position, go and setoption commands from them.
 * The parsers start after word 0, the command itself, and check form only: whether a move is legal
 * or a clock sensible is left to their callers. A malformed position or setoption yields no
 * command and sets the error text, while go drops just the bad parameter, notes it in its refused
 * list and keeps the rest.
 */
#include "uci/uci_command.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace varnek::uci {

namespace {

// The words from `first` up to (not including) the first of `stops`, joined by single blanks.
std::string joinUntil(const std::vector<std::string>& words, size_t& at, std::initializer_list<const char*> stops) {
    // The index is the caller's own and is left on the stop word, or at the end when none came, so
    // the caller can tell which happened. Runs of blanks in the input come out as one.
    std::string text;
    for (; at < words.size(); ++at) {
        bool stop = false;
        for (const char* s : stops) stop = stop || words[at] == s;
        if (stop) break;
        if (!text.empty()) text += ' ';
        text += words[at];
    }
    return text;
}

template <typename Number>
std::optional<Number> readNumber(const std::string& word) {
    Number value{};
    const char* end = word.data() + word.size();
    auto [stop, error] = std::from_chars(word.data(), end, value);
    // The whole word must be the number: "12x" fails although from_chars reads the 12, and so does
    // a value too large for the type. A minus sign is accepted, a leading plus is not.
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// The words that name go's parameters.
bool isGoParameter(const std::string& word) {
    // These must match the words parseGo handles. One missing here would be swallowed as a move
    // when it follows searchmoves.
    static const char* const names[] = {"searchmoves", "ponder",    "wtime", "btime", "winc",     "binc",
                                        "movestogo",   "depth",     "nodes", "mate",  "movetime", "infinite"};
    for (const char* name : names)
        if (word == name) return true;
    return false;
}

}  // namespace

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < line.size()) {
        const size_t start = line.find_first_not_of(" \t\r\n", at);
        if (start == std::string::npos) break;
        size_t end = line.find_first_of(" \t\r\n", start);
        if (end == std::string::npos) end = line.size();
        words.push_back(line.substr(start, end - start));
        at = end;
    }
    return words;
}

std::optional<PositionCommand> parsePosition(const std::vector<std::string>& words, std::string& error) {
    PositionCommand command;
    size_t at = 1;
    if (at < words.size() && words[at] == "startpos") {
        ++at;
    } else if (at < words.size() && words[at] == "fen") {
        ++at;
        command.startPosition = false;
        // The FEN's fields arrive as separate words and are joined again up to "moves" or the end.
        command.fen = joinUntil(words, at, {"moves"});
        if (command.fen.empty()) {
            error = "no FEN after \"fen\"";
            return std::nullopt;
        }
    } else {
        error = "expected \"startpos\" or \"fen\"";
        return std::nullopt;
    }
    if (at < words.size()) {
        if (words[at] != "moves") {
            error = "unexpected \"" + words[at] + "\" after the position";
            return std::nullopt;
        }
        // "moves" with nothing after it gives an empty list, not an error.
        command.moves.assign(words.begin() + static_cast<std::ptrdiff_t>(at) + 1, words.end());
    }
    return command;
}

GoCommand parseGo(const std::vector<std::string>& words) {
    GoCommand go;
    // A parameter given twice keeps its last valid value, whereas repeated searchmoves lists add
    // up.
    for (size_t at = 1; at < words.size(); ++at) {
        const std::string& word = words[at];
        if (word == "infinite") {
            go.infinite = true;
            continue;
        }
        if (word == "ponder") {
            go.ponder = true;
            continue;
        }
        if (word == "searchmoves") {
            // Every word up to the next parameter is meant as a move; the session refuses those
            // that are not legal moves.
            size_t listed = 0;
            while (at + 1 < words.size() && !isGoParameter(words[at + 1])) {
                ++at;
                // Words beyond the limit are still consumed and counted; otherwise each would be
                // reported as an unknown parameter.
                if (++listed <= MAX_SEARCH_MOVES) go.searchMoves.push_back(words[at]);
            }
            if (listed == 0) go.refused.push_back("searchmoves without moves ignored");
            if (listed > MAX_SEARCH_MOVES)
                go.refused.push_back("searchmoves: only the first " + std::to_string(MAX_SEARCH_MOVES) + " moves taken");
            continue;
        }
        // At most one of these two pointers is set, and it picks both the field to fill and the
        // number type to read: 64 bits for times, int for counts.
        std::optional<int64_t>* time = word == "wtime"      ? &go.whiteTime
                                       : word == "btime"    ? &go.blackTime
                                       : word == "winc"     ? &go.whiteIncrement
                                       : word == "binc"     ? &go.blackIncrement
                                       : word == "movetime" ? &go.moveTime
                                                            : nullptr;
        std::optional<int>* count = word == "movestogo" ? &go.movesToGo : word == "depth" ? &go.depth : nullptr;
        const bool positive = word == "nodes" || word == "mate";
        if (!time && !count && !positive) {
            go.refused.push_back("unknown go parameter \"" + word + "\" ignored");
            continue;
        }
        if (at + 1 >= words.size()) {
            go.refused.push_back(word + " without a value ignored");
            continue;
        }
        // The value word is consumed even if it is then refused, so it is not read again as a
        // parameter.
        const std::string& valueWord = words[++at];
        if (positive) {
            const std::optional<int64_t> value = readNumber<int64_t>(valueWord);
            // Zero is refused here, but clocks, depth and movestogo accept zero and negative
            // numbers; planClock clamps those or, for movestogo, falls back to increment play.
            if (!value || *value <= 0)
                go.refused.push_back(word + " \"" + valueWord + "\" is not a positive number: ignored");
            else if (word == "nodes")
                go.nodes = static_cast<uint64_t>(*value);
            else
                go.mate = static_cast<int>(std::min<int64_t>(*value, INT32_MAX));
        } else if (time) {
            if (auto value = readNumber<int64_t>(valueWord))
                *time = *value;
            else
                go.refused.push_back(word + " \"" + valueWord + "\" is not a number: ignored");
        } else if (auto value = readNumber<int>(valueWord)) {
            *count = *value;
        } else {
            go.refused.push_back(word + " \"" + valueWord + "\" is not a number: ignored");
        }
    }
    return go;
}

std::optional<SetOptionCommand> parseSetOption(const std::vector<std::string>& words, std::string& error) {
    if (words.size() < 3 || words[1] != "name") {
        error = "expected \"setoption name NAME [value VALUE]\"";
        return std::nullopt;
    }
    SetOptionCommand command;
    size_t at = 2;
    // Names may hold blanks: in "setoption name Move Overhead value 50" the index runs from 2 to
    // 4, giving "Move Overhead", and the value is then read from 5. A name cannot contain the word
    // "value".
    command.name = joinUntil(words, at, {"value"});
    if (command.name.empty()) {
        error = "no option name";
        return std::nullopt;
    }
    if (at < words.size()) {
        ++at;
        // With no stop words the rest of the line is the value, even a further "value" in it;
        // nothing after the keyword gives an empty text.
        command.value = joinUntil(words, at, {});
    }
    return command;
}

}  // namespace varnek::uci
