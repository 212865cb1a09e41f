/*
 * Turns the adapter's messages into lines of text for the host's user. receive is the plain
 * function handed to the message library; it recovers the HostDisplay from the context pointer and
 * passes on to onMessage, which counts the message and prints. Apart from engine text, what is
 * printed comes from the shared records, not from the message's data. No lock is taken, so
 * bestLine and the counts are to be read from another thread only once the search has ended.
 */
#include "host/host_display.h"

#include "platform/system.h"

namespace varnek::host {

using namespace varnek::adapter;

std::string scoreText(int16_t value, int16_t kind) {
    char text[24];
    if (kind == SCORE_MATE) {
        std::snprintf(text, sizeof text, "#%d", value);
    } else {
        // The sign is printed separately because -5 / 100 is 0 and would lose it: -5 becomes
        // "-0.05". Working in int also lets -32768 be negated.
        const int magnitude = value < 0 ? -value : value;
        std::snprintf(text, sizeof text, "%c%d.%02d", value < 0 ? '-' : '+', magnitude / 100, magnitude % 100);
    }
    return text;
}

std::string hostMoveText(const HostMove& move) {
    // Squares count up the files here: 35 is file 35 / 8 = 4 and rank index 35 % 8 = 3, so "e4".
    // The request's board counts along the ranks instead.
    std::string text{static_cast<char>('a' + move.from / 8), static_cast<char>('1' + move.from % 8),
                     static_cast<char>('a' + move.to / 8), static_cast<char>('1' + move.to % 8)};
    static constexpr char PROMOTIONS[] = "??qnbr";  // promotion byte 2..5
    if (move.promotion >= 2 && move.promotion <= 5) text += PROMOTIONS[move.promotion];
    return text;
}

void HostDisplay::receive(void* display, int32_t code, int32_t, int32_t, void* data) {
    static_cast<HostDisplay*>(display)->onMessage(code, data);
}

int HostDisplay::messages(int32_t code) const {
    static constexpr int32_t CODES[] = {MESSAGE_SEARCH_STARTS, MESSAGE_TEXT, MESSAGE_MAINLINE,
                                        MESSAGE_ROOT_MOVE,     MESSAGE_NODES, MESSAGE_DEPTH};
    // counts_ is indexed by place in this table, so the table in onMessage must keep the same
    // order and length.
    for (int i = 0; i < 6; ++i)
        if (CODES[i] == code) return counts_[i];
    return 0;
}

std::string HostDisplay::statusText() const {
    const NodesRecord& n = records_.nodes;
    // Unsigned subtraction keeps the difference right when the tick counter wraps past zero.
    const uint32_t elapsed = platform::tickCount() - startTicks_;
    const unsigned long long nps = elapsed ? n.nodes * 1000ull / elapsed : 0;
    char text[160];
    std::snprintf(text, sizeof text, "depth %d/%d  move %d/%d %s  nodes %llu  nps %llu  tb %u", records_.depth.depth,
                  records_.depth.selectiveDepth, records_.move.number, records_.move.count,
                  records_.move.number ? hostMoveText(records_.move.move).c_str() : "-",
                  static_cast<unsigned long long>(n.nodes), nps, n.tablebaseHits);
    return text;
}

std::string HostDisplay::lineText(int length, const HostMove* moves, int16_t value, int16_t kind) const {
    std::string text = scoreText(value, kind);
    for (int i = 0; i < length && i < PV_MOVES; ++i) text += " " + hostMoveText(moves[i]);
    return text;
}

void HostDisplay::onMessage(int32_t code, const void* data) {
    static constexpr int32_t CODES[] = {MESSAGE_SEARCH_STARTS, MESSAGE_TEXT, MESSAGE_MAINLINE,
                                        MESSAGE_ROOT_MOVE,     MESSAGE_NODES, MESSAGE_DEPTH};
    for (int i = 0; i < 6; ++i)
        if (CODES[i] == code) ++counts_[i];
    // A reference, not a copy: it shows whatever the record holds when the message arrives.
    const MainLineRecord& m = records_.mainLine;
    switch (code) {
        case MESSAGE_SEARCH_STARTS:
            startTicks_ = platform::tickCount();
            std::fprintf(out_, "search starts\n");
            break;
        case MESSAGE_TEXT:
            if (verbose_) std::fprintf(out_, "text: %s\n", static_cast<const char*>(data));
            break;
        case MESSAGE_DEPTH: std::fprintf(out_, "%s\n", statusText().c_str()); break;
        case MESSAGE_MAINLINE: {
            // Kept for the closing line; each new main line replaces it, so the last one wins.
            bestLine_ = lineText(m.pvLength, m.pv, m.scoreValue, m.scoreKind);
            std::fprintf(out_, "%s  %us  pv %s\n", statusText().c_str(), m.seconds, bestLine_.c_str());
            if (m.mode == MULTI_LINE_MODE)
                for (int j = 0; j < m.lineCount && j < HOST_LINES; ++j)
                    std::fprintf(out_, "  line %d: %s\n", j + 1,
                                 lineText(m.lineLengths[j], m.lines[j], m.lineScoreValues[j], m.lineScoreKinds[j]).c_str());
            break;
        }
        default: break;  // root move and nodes show in the next line
    }
    // Shows each update at once even when the output is a pipe or file, which is otherwise
    // buffered in blocks.
    std::fflush(out_);
}

}  // namespace varnek::host
