// Reading the words of UCI command lines: the position, go and setoption commands into plain
// records. Nothing here knows the engine; the session decides what each record means.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace varnek::uci {

// The words of a line, split at runs of blanks, tabs and carriage returns.
std::vector<std::string> splitWords(const std::string& line);

// "position startpos|fen FEN [moves M...]"; the FEN's fields are joined by single blanks.
struct PositionCommand {
    bool startPosition = true;
    std::string fen;
    std::vector<std::string> moves;
};
// The command, or nothing with the reason in `error`. words[0] is "position".
std::optional<PositionCommand> parsePosition(const std::vector<std::string>& words, std::string& error);

// A position has fewer legal moves than this; a longer searchmoves list is cut.
inline constexpr size_t MAX_SEARCH_MOVES = 256;

// "go ..." with the limits the front end maps onto the engine's clock modes and limits. Times
// are in milliseconds as the GUI sends them (negative values are kept; the clock mapping floors
// them); nodes and mate are positive.
struct GoCommand {
    std::optional<int64_t> whiteTime, blackTime, whiteIncrement, blackIncrement, moveTime;
    std::optional<int> movesToGo, depth, mate;
    std::optional<uint64_t> nodes;
    // The words after "searchmoves" up to the next parameter, as written: the session checks them.
    std::vector<std::string> searchMoves;
    bool infinite = false;
    bool ponder = false;
    // Parameters that were refused or unreadable, one message each, for "info string" lines.
    std::vector<std::string> refused;
};
GoCommand parseGo(const std::vector<std::string>& words);

// "setoption name NAME [value VALUE]"; NAME and VALUE may hold blanks (joined by single blanks).
struct SetOptionCommand {
    std::string name;
    std::optional<std::string> value;
};
std::optional<SetOptionCommand> parseSetOption(const std::vector<std::string>& words, std::string& error);

}  // namespace varnek::uci
