#include "uci/uci_command.h"

#include <charconv>

namespace varnek::uci {

namespace {

// The words from `first` up to (not including) the first of `stops`, joined by single blanks.
std::string joinUntil(const std::vector<std::string>& words, size_t& at, std::initializer_list<const char*> stops) {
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

// Coordinate move text: from- and to-square, optionally a promotion letter.
bool looksLikeMove(const std::string& word) {
    const auto file = [](char c) { return c >= 'a' && c <= 'h'; };
    const auto rank = [](char c) { return c >= '1' && c <= '8'; };
    return (word.size() == 4 || word.size() == 5) && file(word[0]) && rank(word[1]) && file(word[2]) &&
           rank(word[3]);
}

template <typename Number>
std::optional<Number> readNumber(const std::string& word) {
    Number value{};
    const char* end = word.data() + word.size();
    auto [stop, error] = std::from_chars(word.data(), end, value);
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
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
        command.moves.assign(words.begin() + static_cast<std::ptrdiff_t>(at) + 1, words.end());
    }
    return command;
}

GoCommand parseGo(const std::vector<std::string>& words) {
    GoCommand go;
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
            // The moves that follow are read past; the search keeps every root move.
            while (at + 1 < words.size() && looksLikeMove(words[at + 1])) ++at;
            go.refused.push_back("searchmoves is not supported: every move is searched");
            continue;
        }
        std::optional<int64_t>* time = word == "wtime"      ? &go.whiteTime
                                       : word == "btime"    ? &go.blackTime
                                       : word == "winc"     ? &go.whiteIncrement
                                       : word == "binc"     ? &go.blackIncrement
                                       : word == "movetime" ? &go.moveTime
                                                            : nullptr;
        std::optional<int>* count = word == "movestogo" ? &go.movesToGo : word == "depth" ? &go.depth : nullptr;
        const bool unsupported = word == "nodes" || word == "mate";
        if (!time && !count && !unsupported) {
            go.refused.push_back("unknown go parameter \"" + word + "\" ignored");
            continue;
        }
        if (at + 1 >= words.size()) {
            go.refused.push_back(word + " without a value ignored");
            continue;
        }
        const std::string& valueWord = words[++at];
        if (unsupported) {
            go.refused.push_back(word + " is not supported: ignored");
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
    command.name = joinUntil(words, at, {"value"});
    if (command.name.empty()) {
        error = "no option name";
        return std::nullopt;
    }
    if (at < words.size()) {
        ++at;
        command.value = joinUntil(words, at, {});
    }
    return command;
}

}  // namespace varnek::uci
