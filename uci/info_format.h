// The lines the front end writes: search information, texts and the best move, in UCI form,
// from the engine's reports (move texts with upper-case promotion letters, main-line texts
// ending in a blank or in "!"/"?", scores in the host scale with mates beyond MATE_REPORTED).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnek::uci {

// Reported scores beyond this are mates: a mate in q plies is reported as +-(30000 - q).
inline constexpr int MATE_REPORTED = 28000;
inline constexpr int MATE_BASE = 30000;

// A main-line report: a new main line, or the first move failing high ("!") or low ("?").
enum class LineKind { MAIN, FAIL_HIGH, FAIL_LOW };

LineKind lineKind(std::string_view text);
// The moves of a main-line text in UCI form (lower-case promotion letter), without "!"/"?".
std::vector<std::string> lineMoves(std::string_view text);
std::string uciMove(std::string_view engineMove);

// "cp 35", "mate 3", "mate -2", with " lowerbound"/" upperbound" for a fail high/low.
std::string scoreText(int reportedScore, LineKind kind);

struct PvInfo {
    int depth = 0, selDepth = 0, multiPv = 1;
    int score = 0;
    LineKind kind = LineKind::MAIN;
    int64_t nodes = 0, timeMs = 0;
    std::optional<int64_t> tablebaseHits;  // shown when tablebases are in use
    std::vector<std::string> moves;
};
std::string formatPvInfo(const PvInfo& info);
// "info nodes N nps X time T": the search's count and speed so far.
std::string formatNodes(uint64_t nodes, int64_t timeMs);
std::string formatCurrentMove(int depth, std::string_view move, int number);
// "info string TEXT", with line breaks in the text turned into blanks.
std::string formatText(std::string_view text);
// "bestmove M [ponder P]"; an empty best move is the null move 0000.
std::string formatBestMove(std::string_view best, std::string_view ponder);

}  // namespace varnek::uci
