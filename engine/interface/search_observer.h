// Who hears what a search tells: its depth, the root move it is searching, its node count, its
// main lines and free texts. The search calls these on its own thread; texts also come from the
// caller's thread between searches (the clock's and the hash tables' messages).
//
// The host's callbacks are one observer (HostCallbacks); the engine's C++ callers supply their
// own, which get the line's moves and the node count unshortened besides.
#pragma once

#include <cstdint>

#include "engine/board/types.h"
#include "engine/interface/varnek_api.h"

namespace varnek {

// One main-line report.
struct MainLineReport {
    const char* text;   // as the host shows it: every move followed by a blank, or one move and "!"/"?"
    int score;          // as reported: the side to move's view, a mate in q plies is +-(30000 - q)
    int kind;           // 0 a new main line, +1 the first move failed high, -1 it failed low
    const Move* moves;  // the line: ends at the first invalid move or NULL_MOVE; kind +-1: moves[0] alone
};

inline constexpr int MATE_REPORT_BASE = 30000;

class SearchObserver {
public:
    virtual ~SearchObserver() = default;
    virtual void showDepth(int depth, int selectiveDepth) = 0;
    virtual void showMove(const char* move, int number, int count) = 0;
    virtual void showNodes(uint32_t nodes) = 0;
    virtual void showMainline(const MainLineReport& line) = 0;
    virtual void showText(const char* text) = 0;
};

// The host's callback record as an observer: each report goes to its callback when the caller
// supplied one, the node count sign-extended as the host expects.
class HostCallbacks final : public SearchObserver {
public:
    explicit HostCallbacks(const CallbackRecord& record) : record_(record) {}
    void showDepth(int depth, int selectiveDepth) override {
        if (record_.ShowDepth) record_.ShowDepth(depth, selectiveDepth);
    }
    void showMove(const char* move, int number, int count) override {
        if (record_.ShowMove) record_.ShowMove(move, number, count);
    }
    void showNodes(uint32_t nodes) override {
        if (record_.ShowNodes) record_.ShowNodes(static_cast<int64_t>(static_cast<int32_t>(nodes)));
    }
    void showMainline(const MainLineReport& line) override {
        if (record_.ShowMainline) record_.ShowMainline(line.text, line.score);
    }
    void showText(const char* text) override {
        if (record_.ShowText) record_.ShowText(text);
    }

private:
    const CallbackRecord& record_;
};

}  // namespace varnek
