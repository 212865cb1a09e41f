#include "adapter/host/search_relay.h"

#include <cstring>
#include <new>

namespace varnek::adapter {
namespace {

constexpr int32_t MATE_REPORT_FROM = 29300;  // beyond this the host shows moves to mate

bool squareAt(const char* text, uint8_t& square) {
    if (text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8') return false;
    square = static_cast<uint8_t>((text[0] - 'a') * 8 + (text[1] - '1'));
    return true;
}

}  // namespace

HostScore scoreToHost(int32_t score) {
    // Halving rounds toward minus infinity, as an arithmetic shift does.
    if (score > MATE_REPORT_FROM) return {static_cast<int16_t>((30001 - score) >> 1), SCORE_MATE};
    if (score < -MATE_REPORT_FROM) return {static_cast<int16_t>(-((score + 30000) >> 1)), SCORE_MATE};
    return {static_cast<int16_t>(score), SCORE_CENTIPAWNS};
}

int moveTextToHost(const char* text, HostMove& move) {
    move = HostMove{};
    if (!text || !squareAt(text, move.from)) return 0;
    if (!squareAt(text + 2, move.to)) return 2;
    switch (text[4]) {
        case 'Q': move.promotion = 2; break;
        case 'N': move.promotion = 3; break;
        case 'B': move.promotion = 4; break;
        case 'R': move.promotion = 5; break;
        default: return 4;
    }
    return 5;
}

int readLineMoves(const char* text, HostMove* moves, int maxMoves) {
    int count = 0;
    while (count < maxMoves && *text) {
        const int used = moveTextToHost(text, moves[count]);
        if (moves[count].from == moves[count].to) break;  // nothing valid
        ++count;
        // The rest of the move text (a trailing "!" or "?"), then the blanks.
        text += used;
        while (*text && *text != ' ') ++text;
        while (*text == ' ') ++text;
    }
    return count;
}

bool LineTable::report(const char* line, int32_t score, int lastDepth, int linesWanted, uint32_t seconds,
                       MainLineRecord& record) {
    // 1.-2. The new entry; a text without a move is no report.
    if (!line || !*line) return false;
    Entry entry{};
    entry.length = readLineMoves(line, entry.moves, PV_MOVES);
    if (entry.length == 0) return false;
    entry.score = score;
    entry.hostScore = scoreToHost(score);
    entry.depth = lastDepth;
    entry.seconds = seconds;

    // 3. A line with the same first move is replaced, not added.
    bool changed = false;
    for (int i = 0; i < size_; ++i) {
        if (entries_[i].moves[0] == entry.moves[0]) {
            if (i < shown_) changed = true;
            std::memmove(&entries_[i], &entries_[i + 1], sizeof(Entry) * (size_ - i - 1));
            --size_;
            break;
        }
    }
    // 4. Room for one more.
    if (size_ > HOST_LINES) --size_;

    // 5. Below the lines that are at least as deep and at least as good.
    int at = 0;
    while (at < size_ && entries_[at].depth >= lastDepth && entries_[at].score >= score) ++at;
    if (at < size_) changed = true;

    // 6.-9. Stored only when it ranks among the wanted lines; the host's lines follow the table.
    if (at < linesWanted) {
        std::memmove(&entries_[at + 1], &entries_[at], sizeof(Entry) * (size_ - at));
        entries_[at] = entry;
        ++size_;
        fillHostLines(lastDepth, linesWanted, record);
    } else if (!changed) {
        return false;
    }

    // 10. The principal variation is the host's first line.
    record.mode = MULTI_LINE_MODE;
    record.multiLineZero = 0;
    record.pvLength = record.lineLengths[0];
    std::memcpy(record.pv, record.lines[0], sizeof record.pv);
    record.scoreValue = record.lineScoreValues[0];
    record.scoreKind = record.lineScoreKinds[0];
    record.seconds = record.lineSeconds[0];
    return true;
}

void LineTable::fillHostLines(int lastDepth, int linesWanted, MainLineRecord& record) {
    const int toShow = size_ < linesWanted ? size_ : linesWanted;
    int filled = 0;
    // The lines of the current depth first, then the older ones, each group in table order.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < size_ && filled < toShow; ++i) {
            const Entry& e = entries_[i];
            if ((e.depth >= lastDepth) != (pass == 0)) continue;
            record.lineLengths[filled] = static_cast<int16_t>(e.length);
            std::memcpy(record.lines[filled], e.moves, sizeof e.moves);
            record.lineScoreValues[filled] = e.hostScore.value;
            record.lineScoreKinds[filled] = e.hostScore.kind;
            record.lineSeconds[filled] = e.seconds;
            ++filled;
        }
    }
    record.lineCount = static_cast<int16_t>(filled);
    shown_ = filled;
}

bool TextRing::allocate(size_t size) {
    buffer_.reset(new (std::nothrow) char[size]);
    size_ = buffer_ ? size : 0;
    offset_ = 0;
    return buffer_ != nullptr;
}

void TextRing::release() {
    buffer_.reset();
    size_ = 0;
    offset_ = 0;
}

const char* TextRing::copy(const char* text) {
    if (!buffer_ || !text) return nullptr;
    size_t length = std::strlen(text);
    if (length >= size_) length = size_ - 1;
    if (offset_ + length + 1 >= size_) offset_ = 0;
    char* at = buffer_.get() + offset_;
    std::memcpy(at, text, length);
    at[length] = '\0';
    offset_ += length + 1;
    return at;
}

}  // namespace varnek::adapter
