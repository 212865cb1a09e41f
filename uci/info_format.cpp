/*
 * Turns engine reports into UCI output lines and takes the engine's main-line texts apart. A
 * main-line text is read twice, once for its trailing mark and once for its moves; both results
 * then travel in a PvInfo to the formatter, where the mark becomes a score bound. The functions
 * keep no state and answer lines without a line break, so the caller has to end them.
 */
#include "uci/info_format.h"

#include <cctype>
#include <cstdlib>

namespace varnek::uci {

LineKind lineKind(std::string_view text) {
    // The mark may be followed by blanks, so the last non-blank character decides; a blank text
    // counts as a plain main line.
    const size_t last = text.find_last_not_of(' ');
    if (last == std::string_view::npos) return LineKind::MAIN;
    if (text[last] == '!') return LineKind::FAIL_HIGH;
    if (text[last] == '?') return LineKind::FAIL_LOW;
    return LineKind::MAIN;
}

std::string uciMove(std::string_view engineMove) {
    std::string move(engineMove);
    // tolower is undefined for negative values, which a plain char may hold, hence the cast to
    // unsigned char.
    for (char& c : move) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return move;
}

std::vector<std::string> lineMoves(std::string_view text) {
    std::vector<std::string> moves;
    size_t at = 0;
    while (at < text.size()) {
        const size_t start = text.find_first_not_of(' ', at);
        if (start == std::string_view::npos) break;
        size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view word = text.substr(start, end - start);
        while (!word.empty() && (word.back() == '!' || word.back() == '?')) word.remove_suffix(1);
        // A mark standing alone as a word is empty by now and adds no move.
        if (!word.empty()) moves.push_back(uciMove(word));
        at = end;
    }
    return moves;
}

std::string scoreText(int reportedScore, LineKind kind) {
    std::string text;
    // A score of exactly 28000 still prints as centipawns. Beyond it, plies round up to full
    // moves: 29995 is 5 plies, "mate 3"; -29996 is 4 plies, "mate -2".
    if (std::abs(reportedScore) > MATE_REPORTED) {
        const int plies = MATE_BASE - std::abs(reportedScore);
        const int moves = (plies + 1) / 2;
        text = "mate " + std::to_string(reportedScore > 0 ? moves : -moves);
    } else {
        text = "cp " + std::to_string(reportedScore);
    }
    if (kind == LineKind::FAIL_HIGH) text += " lowerbound";
    if (kind == LineKind::FAIL_LOW) text += " upperbound";
    return text;
}

namespace {

uint64_t nodesPerSecond(uint64_t nodes, int64_t timeMs) {
    // A search that has taken no measurable time reports speed 0 instead of dividing by zero.
    return timeMs > 0 ? nodes * 1000 / static_cast<uint64_t>(timeMs) : 0;
}

}  // namespace

std::string formatPvInfo(const PvInfo& info) {
    const uint64_t nps = nodesPerSecond(static_cast<uint64_t>(info.nodes), info.timeMs);
    std::string line = "info depth " + std::to_string(info.depth) + " seldepth " + std::to_string(info.selDepth) +
                       " multipv " + std::to_string(info.multiPv) + " score " + scoreText(info.score, info.kind) +
                       " nodes " + std::to_string(info.nodes) + " nps " + std::to_string(nps);
    // A count of zero is still printed; only an absent one drops the field.
    if (info.tablebaseHits) line += " tbhits " + std::to_string(*info.tablebaseHits);
    line += " time " + std::to_string(info.timeMs);
    if (!info.moves.empty()) {
        line += " pv";
        for (const std::string& move : info.moves) line += " " + move;
    }
    return line;
}

std::string formatNodes(uint64_t nodes, int64_t timeMs) {
    return "info nodes " + std::to_string(nodes) + " nps " + std::to_string(nodesPerSecond(nodes, timeMs)) + " time " +
           std::to_string(timeMs);
}

std::string formatCurrentMove(int depth, std::string_view move, int number) {
    return "info depth " + std::to_string(depth) + " currmove " + uciMove(move) + " currmovenumber " +
           std::to_string(number);
}

std::string formatText(std::string_view text) {
    std::string line = "info string ";
    for (char c : text) line += (c == '\n' || c == '\r') ? ' ' : c;
    return line;
}

std::string formatBestMove(std::string_view best, std::string_view ponder) {
    std::string line = "bestmove " + (best.empty() ? std::string("0000") : std::string(best));
    // A ponder move is dropped when there is no best move. Both texts go out unchanged, so they
    // must already be in UCI form.
    if (!best.empty() && !ponder.empty()) line += " ponder " + std::string(ponder);
    return line;
}

}  // namespace varnek::uci
