// The pieces of the search relay that hold no adapter state: scores and move texts in the
// host's form, reading a principal variation, the ranked table of lines for multi-line
// analysis and the ring buffer of texts sent to the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "adapter/host/host_records.h"

namespace varnek::adapter {

struct HostScore {
    int16_t value;
    int16_t kind;  // SCORE_CENTIPAWNS or SCORE_MATE
    bool operator==(const HostScore&) const = default;
};

// An engine score (host scale: mates just below 30000) as centipawns or moves to mate.
HostScore scoreToHost(int32_t score);

// Converts the move text at the start of text into move (which it first zeroes) as far as the
// text fits the format; answers the number of characters that fitted (0 to 5).
int moveTextToHost(const char* text, HostMove& move);

// Reads the moves of a principal variation text into moves (at most maxMoves); a move text
// that names no move ends the reading. Answers the number of moves read.
int readLineMoves(const char* text, HostMove* moves, int maxMoves);

inline constexpr int MAX_TABLE_LINES = HOST_LINES + 1;

// The lines of a multi-line analysis, best first, each with the depth at which it came.
class LineTable {
public:
    void clear() { size_ = 0, shown_ = 0; }
    int size() const { return size_; }
    // Takes one reported line into the table and, when the host must see a change, fills the
    // host's lines of the record; answers whether message 340 is due.
    bool report(const char* line, int32_t score, int lastDepth, int linesWanted, uint32_t seconds,
                MainLineRecord& record);

private:
    struct Entry {
        int length;
        HostMove moves[PV_MOVES];
        int depth;
        int32_t score;
        uint32_t seconds;
        HostScore hostScore;
    };
    void fillHostLines(int lastDepth, int linesWanted, MainLineRecord& record);

    Entry entries_[MAX_TABLE_LINES];
    int size_ = 0;
    int shown_ = 0;  // lines filled into the record the last time
};

inline constexpr size_t TEXT_BUFFER_SIZE = 8192;

// Texts handed to the host stay valid until the ring wraps over them.
class TextRing {
public:
    // False (and no buffer) when the memory cannot be had.
    bool allocate(size_t size = TEXT_BUFFER_SIZE);
    void release();
    size_t size() const { return size_; }
    size_t offset() const { return offset_; }
    // The copy of text in the ring, or nullptr when there is no buffer.
    const char* copy(const char* text);

private:
    std::unique_ptr<char[]> buffer_;
    size_t size_ = 0;
    size_t offset_ = 0;
};

}  // namespace varnek::adapter
