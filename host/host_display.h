// What a user of the host sees of a search, from the records and messages only: one line per
// update of depth or principal variations, and the engine's text lines when asked for.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "adapter/host/host_records.h"

namespace varnek::host {

// "+0.31", "-1.20" (pawns with sign and two decimals) or "#3", "#-2" (moves to mate).
std::string scoreText(int16_t value, int16_t kind);
// The host move in coordinate text (e7e8q).
std::string hostMoveText(const adapter::HostMove& move);

struct HostRecords {
    adapter::MainLineRecord mainLine{};
    adapter::MoveRecord move{};
    adapter::DepthRecord depth{};
    adapter::NodesRecord nodes{};
    adapter::HashRecord hash{};
};

class HostDisplay {
public:
    HostDisplay(const HostRecords& records, bool verbose, FILE* out) : records_(records), verbose_(verbose), out_(out) {}
    // The receiver of Func3's messages (runs on the searching thread).
    static void receive(void* display, int32_t code, int32_t wordA, int32_t wordB, void* data);
    void onMessage(int32_t code, const void* data);

    int messages(int32_t code) const;
    // The last principal variation's first move and score, for the closing line.
    std::string bestLine() const { return bestLine_; }

private:
    std::string statusText() const;
    std::string lineText(int length, const adapter::HostMove* moves, int16_t value, int16_t kind) const;

    const HostRecords& records_;
    bool verbose_;
    FILE* out_;
    uint32_t startTicks_ = 0;
    int counts_[16] = {};
    std::string bestLine_;
};

}  // namespace varnek::host
