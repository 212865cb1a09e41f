// The clock model with a driven clock: the setters, the new time control and new game, the
// limits of a search in every mode with their reports, the checks the search polls (also while
// pondering), and the moves of the limits while a search runs.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/interface/engine_controller.h"
#include "engine/time/clock.h"
#include "engine/time/time_control.h"
#include "tests/support/temp_folder.h"

namespace varnek::test {
namespace {

// A clock that stands still until the test moves it, and counts how often it is read.
class DrivenClock final : public Clock {
public:
    // The counter goes up on each read so that a test can tell whether a check consulted the clock
    // at all. now() is const, which is why the counter is mutable.
    uint64_t now() const override {
        reads.fetch_add(1, std::memory_order_relaxed);
        return time.load(std::memory_order_relaxed);
    }
    // Counted in hundredths of a second, as are the deadlines: a limit of 9000 appears in the
    // reports as 1:30.
    std::atomic<uint64_t> time{0};
    mutable std::atomic<int> reads{0};
};

// The callback is a plain function without access to the fixture, so the texts gather at file
// level. The fixture's constructor empties the list; otherwise one test would see the texts of
// another.
std::vector<std::string> shown;
// Each text is copied into a string, so the pointer has to be valid only during the call.
void recordText(const char* text) { shown.push_back(text); }

// Clock origins: the start of the clock (a monotonic clock may begin near zero) and far from it.
constexpr uint64_t ORIGINS[] = {0, 123456789012};

class Clocked : public ::testing::Test {
protected:
    // The log is marked last, after the controller has written its welcome line, so the first
    // newLog returns only what the test itself caused.
    Clocked() : controller(folder.withSeparator().c_str(), true) {
        shown.clear();
        controller.callbacks.ShowText = recordText;
        tc.clock = &clock;
        logMark = log().size();
    }
    std::string log() const { return folder.read("merovant.000"); }
    // What the log gained since the last call (or since the welcome line).
    std::string newLog() {
        // The log is read whole each time and cut at the mark. This relies on the file only
        // growing: if it were ever shorter than the mark, substr would throw.
        const std::string text = log();
        const std::string tail = text.substr(logMark);
        logMark = text.size();
        return tail;
    }
    // Calling newLog just moves the mark to the end of the log; its result is dropped on purpose.
    void clearReports() {
        newLog();
        shown.clear();
    }
    // Deadlines as they stand after a ComputeTimeLimits at `start`.
    void setLimits(uint64_t start, uint64_t s90, uint64_t s, uint64_t a, uint64_t l, uint64_t l2) {
        // Infinite mode has to be off, because the checks and the limit changes ignore the
        // deadlines while it is on.
        tc.infinite = 0;
        tc.startTime = tc.lastIterationTime = start;
        tc.deadlineS90 = start + s90;
        tc.deadlineS = start + s;
        tc.deadlineA = start + a;
        tc.deadlineL = start + l;
        tc.deadlineL2 = start + l2;
        // AdjustTimeLimits scales these bases and not the current deadlines, so they must be set
        // together with them, and the counters that choose the percentage must start at 0.
        tc.baseS90 = s90;
        tc.baseS = s;
        tc.baseA = a;
        tc.FH = tc.FL = tc.Extra = 0;
    }

    // Members are built in this order: the folder has to exist before the controller that logs
    // into it, and the controller before tc, which refers to a part of it.
    TempFolder folder;
    EngineController controller;
    TimeControl& tc = controller.timeControl;
    DrivenClock clock;
    size_t logMark = 0;
};

// ---- Setters ----

TEST_F(Clocked, NewControllerAnalysesWithoutLimit) {
    EXPECT_EQ(tc.infinite, 1);
    EXPECT_EQ(tc.depthLimit, 60);
    EXPECT_EQ(tc.nMovesleft, 0);
    // With 0 remembered, the first SetTime of three or more moves counts as a new time control.
    EXPECT_EQ(tc.nLastMovesleft, 0);
}

TEST_F(Clocked, SettersSetTheirFieldsAndLogOneLine) {
    struct Case {
        void (*call)(EngineController&);
        const char* line;
        int32_t movesLeft, secondsLeft, perMove, depth;
        uint8_t infinite;
    };
    // Depth and infinite mode are expressed as one move in 999999 seconds. SetDepth leaves
    // infinite at 0 and limits only the depth, while SetInfinite returns the depth to 60.
    const Case cases[] = {
        {[](EngineController& c) { c.SetTime(30, 5400); }, "SetTime(moves=30,seconds=5400)\n", 30, 5400, 0, 60, 0},
        {[](EngineController& c) { c.SetBlitz(300, 2); }, "SetBlitz(seconds=300,secondsPerMove=2)\n", 0, 300, 2, 60, 0},
        {[](EngineController& c) { c.SetDepth(7); }, "SetDepth(depth=7)\n", 1, 999999, 0, 7, 0},
        {[](EngineController& c) { c.SetInfinite(); }, "SetInfinite\n", 1, 999999, 0, 60, 1},
    };
    for (const Case& c : cases) {
        // Start from the other modes' values, so that every field must be written.
        tc.nMovesleft = 77;
        tc.nSecondsleft = 77;
        tc.secondsPerMove = 77;
        tc.depthLimit = 77;
        // Set to the opposite of the expected value, so a setter that leaves the flag alone is
        // caught.
        tc.infinite = c.infinite ? 0 : 1;
        tc.nLastMovesleft = 29;  // SetTime(30) is then no new control
        clearReports();
        c.call(controller);
        EXPECT_EQ(newLog(), c.line);
        EXPECT_TRUE(shown.empty()) << c.line;
        EXPECT_EQ(tc.nMovesleft, c.movesLeft) << c.line;
        EXPECT_EQ(tc.nSecondsleft, c.secondsLeft) << c.line;
        EXPECT_EQ(tc.secondsPerMove, c.perMove) << c.line;
        EXPECT_EQ(tc.depthLimit, c.depth) << c.line;
        EXPECT_EQ(tc.infinite, c.infinite) << c.line;
    }
    clearReports();
    controller.SetUsed(12, 345);
    EXPECT_EQ(newLog(), "SetUsed(moves=12,seconds=345)\n");
    EXPECT_EQ(tc.nMovesused, 12);
    EXPECT_EQ(tc.nSecondsused, 345);
}

// ---- New time control and new game ----

TEST_F(Clocked, NewTimeControlNeedsMoreThanTwoMovesMoreThanLastTime) {
    // Covers two rules: when a control counts as new, and which move count is remembered for the
    // next comparison.
    struct Case {
        int32_t lastMovesleft, moves;
        bool newControl;
        int32_t lastMovesleftAfter;
    };
    // A control is new when the moves exceed the last count by more than two: 37 then 40 is new,
    // 38 then 40 is not. The count is remembered only from two moves up, so 10 followed by 1 or 0
    // leaves 10 in place.
    const Case cases[] = {
        {38, 40, false, 40}, {37, 40, true, 40}, {0, 40, true, 40}, {0, 3, true, 3},   {1, 3, false, 3},
        {0, 2, false, 2},    {10, 1, false, 10}, {0, 1, false, 0},  {10, 0, false, 10}, {40, 39, false, 39},
    };
    for (const Case& c : cases) {
        tc.nLastMovesleft = c.lastMovesleft;
        // The moves used equal the move at which the last control ended, so the game is taken to
        // go on. Any other number would bring the new-game reports as well and upset the
        // comparison below.
        tc.nLastMovesTC = tc.nMovesused = 20;  // the same game
        tc.nLastSecondsTC = 3000;
        // -1 cannot come from a control, so finding it afterwards proves that the starting point
        // was not touched.
        tc.nUsedMovesAtBeginOfCurrentTC = tc.nUsedSecondsAtBeginOfCurrentTC = -1;
        clearReports();
        controller.SetTime(c.moves, 600);
        const std::string at = std::to_string(c.lastMovesleft) + " then " + std::to_string(c.moves);
        EXPECT_EQ(tc.nLastMovesleft, c.lastMovesleftAfter) << at;
        if (c.newControl) {
            EXPECT_EQ(shown, (std::vector<std::string>{"***New timecontrol detected***",
                                                      "nMovesLeft=" + std::to_string(c.moves) +
                                                          ", nLastMovesleft=" + std::to_string(c.lastMovesleft),
                                                      "nLastMovesTC=20, nLastSecondsTC=3000"}))
                << at;
            // The new control starts where the last one ended, at 20 moves and 3000 seconds, both
            // taken from the remembered end.
            EXPECT_EQ(tc.nUsedMovesAtBeginOfCurrentTC, 20) << at;
            EXPECT_EQ(tc.nUsedSecondsAtBeginOfCurrentTC, 3000) << at;
        } else {
            EXPECT_TRUE(shown.empty()) << at;
            EXPECT_EQ(tc.nUsedMovesAtBeginOfCurrentTC, -1) << at;
        }
    }
}

TEST_F(Clocked, NewTimeControlOfTheSameGameKeepsTheTables) {
    controller.hashMegabytes = 1;
    controller.SetupHashTables();
    // Marked as filled, so that a clearing would show as a change back to 1.
    tc.tablesEmpty = 0;
    tc.nLastMovesleft = 2;
    tc.nLastMovesTC = 40;
    tc.nLastSecondsTC = 7200;
    // 40 moves used matches the end of the last control, which keeps it the same game. Only 6100
    // of the 7200 seconds were spent, and the 1100 saved are part of the 8300 set below.
    controller.SetUsed(40, 6100);
    clearReports();
    controller.SetTime(40, 8300);
    EXPECT_EQ(newLog(),
              "SetTime(moves=40,seconds=8300)\n***New timecontrol detected***\nnMovesLeft=40, nLastMovesleft=2\n"
              "nLastMovesTC=40, nLastSecondsTC=7200\n");
    EXPECT_EQ(shown, (std::vector<std::string>{"***New timecontrol detected***", "nMovesLeft=40, nLastMovesleft=2",
                                              "nLastMovesTC=40, nLastSecondsTC=7200"}));
    EXPECT_EQ(tc.tablesEmpty, 0);
    EXPECT_EQ(tc.nUsedMovesAtBeginOfCurrentTC, 40);
    // The start is the nominal end of the first control, 7200, and not the 6100 seconds really
    // used; the saved time thus belongs to the second control.
    EXPECT_EQ(tc.nUsedSecondsAtBeginOfCurrentTC, 7200);
    EXPECT_EQ(tc.nLastMovesleft, 40);
}

TEST_F(Clocked, ControlEndingAtAnotherMoveIsANewGameThatClearsTheTables) {
    controller.hashMegabytes = 1;
    controller.SetupHashTables();
    tc.tablesEmpty = 0;
    tc.nLastMovesleft = 12;
    tc.nLastMovesTC = 40;
    tc.nLastSecondsTC = 7200;
    tc.nUsedMovesAtBeginOfCurrentTC = 40;
    tc.nUsedSecondsAtBeginOfCurrentTC = 7200;
    // Three moves used do not match a control that ended at move 40, so the jump from 12 to 40
    // moves left is read as a new game.
    controller.SetUsed(3, 200);
    clearReports();
    controller.SetTime(40, 7000);
    // The clearing forgets the old game's controls before they are reported.
    EXPECT_EQ(newLog(),
              "SetTime(moves=40,seconds=7000)\nHashtables cleared\n***New game detected***\n"
              "***New timecontrol detected***\nnMovesLeft=40, nLastMovesleft=0\nnLastMovesTC=0, nLastSecondsTC=0\n");
    EXPECT_EQ(shown, (std::vector<std::string>{"Hashtables cleared", "***New game detected***",
                                              "***New timecontrol detected***", "nMovesLeft=40, nLastMovesleft=0",
                                              "nLastMovesTC=0, nLastSecondsTC=0"}));
    EXPECT_EQ(tc.tablesEmpty, 1);
    // The starting point comes out as 0 and not 40, because clearing wipes the remembered end
    // before the new control copies it.
    EXPECT_EQ(tc.nUsedMovesAtBeginOfCurrentTC, 0);
    EXPECT_EQ(tc.nUsedSecondsAtBeginOfCurrentTC, 0);
    EXPECT_EQ(tc.nLastMovesleft, 40);
}

TEST_F(Clocked, AfterClearingTheTablesOnlyAGameAtItsStartIsNoNewGame) {
    controller.hashMegabytes = 1;
    controller.SetupHashTables();
    for (const int32_t used : {0, 1, 25}) {
        // Both are set before the clearing, so that it is the clearing which has to forget them.
        tc.nLastMovesleft = 15;
        tc.nLastMovesTC = 40;
        controller.ClearHashTables();
        controller.SetUsed(used, 10 * used);
        // Comes after ClearHashTables, so that call's own report is not mistaken for a clearing
        // done by SetTime.
        clearReports();
        controller.SetTime(40, 7200);
        const bool newGame = newLog().find("***New game detected***\n") != std::string::npos;
        // Clearing leaves 0 as the remembered end of the control. A game with 0 moves used matches
        // it and goes on; 1 or 25 moves used do not match and count as a new game.
        EXPECT_EQ(newGame, used != 0) << used << " moves used";
        // A new control gives three texts; a new game adds the report of the clearing and its own.
        EXPECT_EQ(shown.size(), used != 0 ? 5u : 3u) << used << " moves used";
    }
}

// ---- ComputeTimeLimits ----

struct Limits {
    // Hundredths of a second after the start. S90 comes last here but first in setLimits, so
    // values must not be carried over from one to the other by position.
    int64_t S, A, L, L2, S90;
    bool operator==(const Limits&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Limits& l) {
    return out << "S=" << l.S << " A=" << l.A << " L=" << l.L << " L2=" << l.L2 << " S90=" << l.S90;
}

Limits limitsOf(const TimeControl& tc) {
    // The subtraction is unsigned, and the cast turns a deadline that lies before the start into a
    // negative number instead of a huge one.
    const auto from = [&](uint64_t deadline) { return static_cast<int64_t>(deadline - tc.startTime); };
    return {from(tc.deadlineS), from(tc.deadlineA), from(tc.deadlineL), from(tc.deadlineL2), from(tc.deadlineS90)};
}

// Times going in are whole seconds, while the wanted limits are hundredths.
struct LimitCase {
    const char* name;
    int32_t movesLeft, secondsLeft, perMove, movesUsed, secondsUsed, usedMovesAtBegin, usedSecondsAtBegin;
    bool tablesEmpty;
    Limits want;
};

// In the plain case A is the share of one move, 720000 / 40 = 18000; S is half of it, L one and a
// half times, L2 five times, and S90 is 90 percent of S. With increment A is (30000 + 20 * 200) /
// 40 = 850. Empty tables raise A and S by half, and 34875 is 27000 plus an eighth of the gap to
// 90000.
const LimitCase limitCases[] = {
    {"40 moves in 7200 s at move 1", 40, 7200, 0, 0, 0, 0, 0, false, {9000, 18000, 27000, 90000, 8100}},
    {"the same with new tables", 40, 7200, 0, 0, 0, 0, 0, true, {13500, 27000, 34875, 90000, 12150}},
    {"300 s with 2 s increment", 0, 300, 2, 0, 0, 0, 0, false, {425, 850, 1275, 4250, 382}},
    // Behind on time: TimeRatio 50, factor 50.
    {"20 moves in 1800 s after 20 in 5400 s", 20, 1800, 0, 20, 5400, 0, 0, false, {4500, 9000, 13500, 45000, 4050}},
    // After 40 moves in 6000 s: 1200 s carried over into the second 40 in 7200 s.
    {"second control of 40 in 7200 s", 40, 8400, 0, 40, 6000, 40, 7200, false, {9000, 18000, 27000, 90000, 8100}},
    // Reserve 7000 / 117 = 59 s; 60 s left is a control of one move, and a second stays in hand.
    {"last move with little time", 1, 60, 0, 39, 7000, 0, 0, false, {3000, 5900, 5900, 5900, 2700}},
    // Nothing left: the floors, cut to the one second the reserve always leaves.
    {"clock run out", 10, 0, 0, 30, 7300, 0, 0, false, {100, 100, 100, 100, 100}},
    // Far behind (TimeRatio 25): the reserve of the other moves exceeds the clock.
    {"reserve beyond the clock", 36, 1800, 0, 4, 5400, 0, 0, false, {100, 100, 100, 100, 100}},
    {"increment, clock run out", 0, 0, 0, 50, 6000, 0, 0, false, {30, 50, 53, 75, 27}},
};

TEST_F(Clocked, LimitsOfEveryModeFromAnyClockOrigin) {
    for (const uint64_t origin : ORIGINS) {
        for (const LimitCase& c : limitCases) {
            tc.infinite = 0;
            tc.nMovesleft = c.movesLeft;
            tc.nSecondsleft = c.secondsLeft;
            tc.secondsPerMove = c.perMove;
            // The plan is made from these hundredths, which have to agree with the whole seconds
            // set above.
            tc.timeLeft = int64_t{c.secondsLeft} * 100;
            tc.increment = int64_t{c.perMove} * 100;
            tc.nMovesused = c.movesUsed;
            tc.nSecondsused = c.secondsUsed;
            tc.nUsedMovesAtBeginOfCurrentTC = c.usedMovesAtBegin;
            tc.nUsedSecondsAtBeginOfCurrentTC = c.usedSecondsAtBegin;
            // A value no control yields, so the one-move and increment cases can show that they
            // leave the memory alone.
            tc.nLastMovesTC = tc.nLastSecondsTC = -7;
            tc.tablesEmpty = c.tablesEmpty;
            // Nonzero on purpose: planning a new move has to forget the adjustments of the last
            // one.
            tc.FH = tc.FL = tc.Extra = 3;
            // The offset of 55 makes sure the start is read from the clock, even for the origin 0.
            clock.time = origin + 55;
            controller.ComputeTimeLimits();
            EXPECT_EQ(tc.startTime, origin + 55) << c.name;
            EXPECT_EQ(tc.lastIterationTime, origin + 55) << c.name;
            // Limits are compared relative to the start, so both origins must give the same
            // numbers.
            EXPECT_EQ(limitsOf(tc), c.want) << c.name << " at " << origin;
            EXPECT_EQ(tc.baseS, uint64_t(c.want.S)) << c.name;
            EXPECT_EQ(tc.baseA, uint64_t(c.want.A)) << c.name;
            EXPECT_EQ(tc.baseS90, uint64_t(c.want.S90)) << c.name;
            EXPECT_EQ(tc.FH + tc.FL + tc.Extra, 0) << c.name;
            // A timed control remembers where it ends; the one-move control and increment
            // mode leave that memory alone.
            const bool ownControl = c.movesLeft == 1 || c.movesLeft <= 0;
            // The end is moves left plus moves used, 20 + 20 = 40 in the fourth case, with 1800 +
            // 5400 = 7200 seconds. SetTime later compares the moves used with it to tell a new
            // control from a new game.
            EXPECT_EQ(tc.nLastMovesTC, ownControl ? -7 : c.movesLeft + c.movesUsed) << c.name;
            EXPECT_EQ(tc.nLastSecondsTC, ownControl ? -7 : c.secondsLeft + c.secondsUsed) << c.name;
        }
    }
}

// Takes the clock by value and returns the changed copy, so it can wrap a freshly made clock
// inside the table of cases.
GameClock millisecond(GameClock clock) {
    clock.toTheMillisecond = true;
    return clock;
}

// The clock to the millisecond: the time left and the increment count to the hundredth, the
// seconds of the reports and the time-control memory stay whole; whole seconds give exactly what
// the host's setters give.
TEST_F(Clocked, ClockToTheMillisecondPlansFromTheHundredth) {
    struct Case {
        const char* name;
        GameClock clock;
        const char* line;
        Limits want;
    } cases[] = {
        {"300 s with 2 s increment", GameClock::increment(300000, 2000), "SetBlitz(seconds=300,secondsPerMove=2)\n",
         {425, 850, 1275, 4250, 382}},
        // A = (1000 + 20 * 90) / 40: the increment under a second counts.
        {"10 s with 0.9 s increment", GameClock::increment(10000, 900), "SetBlitz(seconds=10,secondsPerMove=0.900)\n",
         {35, 70, 105, 350, 31}},
        // The last move of a control, counted as a control of its own: 2.5 s for it, then the
        // reserve of one second cuts every limit to 1.5 s.
        {"1 move in 2.5 s", GameClock::moves(1, 2500), "SetTime(moves=1,seconds=2.500)\n", {125, 150, 150, 150, 112}},
        {"1 move in 2 s", GameClock::moves(1, 2000), "SetTime(moves=1,seconds=2)\n", {100, 100, 100, 100, 90}},
        // Kept to the millisecond, the floors count in hundredths: A = (200 + 20 * 2) / 40 stays
        // 6, where the host's floors would make it 50 and the minimum 30.
        {"2 s with 0.02 s increment", millisecond(GameClock::increment(2000, 20)),
         "SetBlitz(seconds=2,secondsPerMove=0.020)\n", {3, 6, 9, 30, 2}},
        {"host floors on 2 s with 0.02 s increment", GameClock::increment(2000, 20),
         "SetBlitz(seconds=2,secondsPerMove=0.020)\n", {30, 50, 53, 75, 27}},
        // Half a second for the last move: half of it as the minimum, the reserve a hundredth.
        {"1 move in 0.5 s", millisecond(GameClock::moves(1, 500)), "SetTime(moves=1,seconds=0.500)\n",
         {25, 49, 49, 49, 22}},
        // 20 moves in 9.99 s: the control's half second counts.
        {"20 moves in 9.99 s", millisecond(GameClock::moves(20, 9990)), "SetTime(moves=20,seconds=9.990)\n",
         {24, 49, 73, 245, 21}},
    };
    // In the last case 999 hundredths over 20 moves give A = 49. S is 24, L 73, L2 245 and S90 21,
    // each fraction dropped.
    for (const Case& c : cases) {
        controller.SetUsed(0, 0);
        // No case has more than 40 moves, so none counts as a new control, whose reports would add
        // lines to the log compared below.
        tc.nLastMovesleft = 40;
        clearReports();
        controller.SetClock(c.clock);
        EXPECT_EQ(newLog(), c.line) << c.name;
        clock.time = 1000;
        controller.ComputeTimeLimits();
        EXPECT_EQ(limitsOf(tc), c.want) << c.name;
        // Whole seconds are cut and not rounded: 9990 ms leaves 9 here, and 500 ms leaves 0,
        // although the plan still uses the hundredths.
        EXPECT_EQ(tc.nSecondsleft, c.clock.timeLeftMs / 1000) << c.name;
    }

    // The host's whole-second setters fill the same record.
    const auto limitsAfter = [&](void (*set)(EngineController&)) {
        set(controller);
        controller.ComputeTimeLimits();
        return limitsOf(tc);
    };
    EXPECT_EQ(limitsAfter([](EngineController& e) { e.SetBlitz(47, 3); }),
              limitsAfter([](EngineController& e) { e.SetClock(GameClock::increment(47000, 3000)); }));
    // Set again so that neither call with 17 moves is taken for a new control.
    tc.nLastMovesleft = 40;
    EXPECT_EQ(limitsAfter([](EngineController& e) { e.SetTime(17, 301); }),
              limitsAfter([](EngineController& e) { e.SetClock(GameClock::moves(17, 301000)); }));

    clearReports();
    controller.SetUsedTime(3, 61005);
    EXPECT_EQ(newLog(), "SetUsed(moves=3,seconds=61.005)\n");
    // The log shows the milliseconds, but the sum used to compare time controls keeps whole
    // seconds, so 61005 ms becomes 61.
    EXPECT_EQ(tc.nSecondsused, 61);
}

// 7200 seconds over 40 moves are 180 per move, by the control and by the time left alike, hence
// both ratios of 100. Min is S, Default is A and Max is L2.
TEST_F(Clocked, MovesModeReportsEveryStep) {
    controller.SetUsed(0, 0);
    controller.SetTime(40, 7200);
    clearReports();
    clock.time = 500;
    controller.ComputeTimeLimits();
    // The log holds more than the host sees: the six lines with the raw counters go only here.
    EXPECT_EQ(newLog(),
              "************** ComputeTimeLimits **************\n"
              "Current timecontrol 40 moves in 120 minutes\n"
              "Engine has to play 40 moves in 120:00 minutes till next timecontrol\n"
              "nMovesleft=40, nSecondsleft=7200\n"
              "nMovesInCurrentTimeControl=40, nSecondsInCurrentTimeControl=7200\n"
              "nMovesused=0, nSecondsused=0\n"
              "nMovesBeforeTimecontrol=40\n"
              "nUsedMovesAtBeginOfCurrentTC=0\n"
              "nUsedSecondsAtBeginOfCurrentTC=0\n"
              "180 seconds per move(timecontrol)\n"
              "180 seconds per move(resttime)\n"
              "TimeRatio=100%, MoveRatio=100%\n"
              "Min=1:30,Default=3:00,Max=15:00\n"
              "Time limits  S=1:30, A=3:00, L=4:30, L2=15:00\n"
              "***********************************************\n");
    // The third text differs from the log by a space, "time control" against "timecontrol"; the
    // two are compared as they stand, so neither may be changed alone.
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "************** ComputeTimeLimits **************",
                         "Current timecontrol 40 moves in 120 minutes",
                         "Engine has to play 40 moves in 120:00 minutes till next time control",
                         "180 seconds per move(timecontrol)",
                         "180 seconds per move(resttime)",
                         "TimeRatio=100%, MoveRatio=100%",
                         "Min=1:30,Default=3:00,Max=15:00",
                         "Time limits  S=1:30, A=3:00, L=4:30, L2=15:00",
                         "***********************************************",
                     }));
}

TEST_F(Clocked, IncrementModeReportsEveryStep) {
    controller.SetUsed(0, 0);
    controller.SetBlitz(300, 2);
    // Set after SetBlitz and before the planning, which reads the flag to decide on the longer
    // limits.
    tc.tablesEmpty = 1;
    clearReports();
    controller.ComputeTimeLimits();
    // Min, Default and Max show the plan before the increase, 425, 850 and 4250 hundredths cut to
    // whole seconds. The limits show it afterwards: S 637, A 1275, and L2 unchanged.
    const std::vector<std::string> lines = {
        "************** ComputeTimeLimits **************",
        "Current timecontrol all moves in 5:00 minutes, 2 seconds increment",
        "Min=0:04,Default=0:08,Max=0:42",
        "Increasing timelimits, because hashtables are empty",
        "Time limits  S=0:06, A=0:12, L=0:16, L2=0:42",
        "***********************************************",
    };
    std::string logged;
    for (const std::string& line : lines) logged += line + "\n";
    // Unlike in moves mode, the log and the shown texts are the same line for line.
    EXPECT_EQ(newLog(), logged);
    EXPECT_EQ(shown, lines);
}

TEST_F(Clocked, TinyTimesAreRaisedAndSaySo) {
    // 5 s for 10 moves after 30 moves in 7295 s: under a second per move left.
    controller.SetUsed(30, 7295);
    // Ten moves after eleven is no new control, so the 30 moves and 7295 seconds used still count
    // towards the control being planned.
    tc.nLastMovesleft = 11;
    controller.SetTime(10, 5);
    clearReports();
    controller.ComputeTimeLimits();
    const std::string text = newLog();
    // 5 seconds over 10 moves are 50 hundredths. The log names that value as it was before being
    // raised to the full second that the next check finds.
    EXPECT_NE(text.find("Absturz verhindert : timeRestTC=50\n"), std::string::npos) << text;
    EXPECT_NE(text.find("1 seconds per move(resttime)\n"), std::string::npos) << text;
    // The control as a whole has 7295 + 5 = 7300 seconds for 40 moves, far above a second each, so
    // only the remaining time is raised.
    EXPECT_EQ(text.find("timeNormalTC"), std::string::npos) << text;
    for (const std::string& line : shown) EXPECT_EQ(line.find("Absturz"), std::string::npos) << "log only";
    // A control of 1 s for 2 moves: both times under a second.
    tc.nMovesused = tc.nSecondsused = tc.nUsedMovesAtBeginOfCurrentTC = tc.nUsedSecondsAtBeginOfCurrentTC = 0;
    // Keeps SetTime(2, 1) from being a new control; 2 is not more than two above 2.
    tc.nLastMovesleft = 2;
    controller.SetTime(2, 1);
    clearReports();
    controller.ComputeTimeLimits();
    const std::string both = newLog();
    EXPECT_NE(both.find("Absturz verhindert : timeRestTC=50\nAbsturz verhindert : timeNormalTC=50\n"),
              std::string::npos)
        << both;
    // Both times were 50 and both are raised to a second, so their ratio stays at 100 percent.
    EXPECT_NE(both.find("TimeRatio=100%, MoveRatio=100%\n"), std::string::npos) << both;
}

TEST_F(Clocked, InfiniteAnalysisOnlyStampsTheStart) {
    controller.SetInfinite();
    // An arbitrary value in both deadlines; finding it later shows that planning stopped after
    // stamping the start.
    tc.deadlineL = tc.deadlineA = 4711;
    clock.time = 900;
    clearReports();
    controller.ComputeTimeLimits();
    EXPECT_EQ(tc.startTime, 900u);
    EXPECT_EQ(tc.lastIterationTime, 900u);
    EXPECT_EQ(tc.deadlineL, 4711u);
    EXPECT_EQ(newLog(), "");
    EXPECT_TRUE(shown.empty());
}

// A game of 40 moves in 7200 s, then 20 in 3600 s, at 150 s a move: the second control counts
// from the end of the first, and the reports name it.
TEST_F(Clocked, GameThroughTwoControls) {
    int32_t clockLeft = 7200;
    for (int move = 0; move < 45; ++move) {
        const bool firstControl = move < 40;
        // Moves to go count down to 1 and then jump to 20. The single move left at move 39 is not
        // remembered, so the jump is measured from 2 and is well above the two moves allowed.
        const int32_t movesToGo = firstControl ? 40 - move : 60 - move;
        controller.SetUsed(move, 150 * move);
        controller.SetTime(movesToGo, clockLeft);
        clearReports();
        // 15000 hundredths are the 150 seconds each move takes, so the driven clock and the time
        // reported as used advance together.
        clock.time = 1000 + 15000 * move;
        controller.ComputeTimeLimits();
        const std::string text = newLog();
        if (move == 40) {
            // The start is the end remembered from the first control, 40 moves in 7200 seconds,
            // although only 6000 seconds were used by then. The new control therefore measures
            // 4800 + 6000 - 7200 = 3600 seconds.
            EXPECT_EQ(tc.nUsedMovesAtBeginOfCurrentTC, 40);
            EXPECT_EQ(tc.nUsedSecondsAtBeginOfCurrentTC, 7200);
            EXPECT_NE(text.find("Current timecontrol 20 moves in 60 minutes\n"), std::string::npos) << text;
            // 4800 s left for 20 moves against 180 s a move of the control: TimeRatio 133.
            EXPECT_NE(text.find("TimeRatio=133%, MoveRatio=100%\n"), std::string::npos) << text;
            // The surplus is not passed on in full: a TimeRatio of 133 gives A = 21600, which is
            // 120 percent of 18000.
            EXPECT_EQ(limitsOf(tc), (Limits{10800, 21600, 32400, 108000, 9720}));
        }
        if (move == 0) {
            EXPECT_NE(text.find("Current timecontrol 40 moves in 120 minutes\n"), std::string::npos);
        }
        // Moves left and moves used add up to the same end throughout a control, so replanning at
        // each move does not shift it.
        EXPECT_EQ(tc.nLastMovesTC, firstControl ? 40 : 60) << move;
        clockLeft -= 150;
        // After move 39 the first control is complete: 1200 seconds remain, and the 3600 of the
        // second bring the clock to 4800.
        if (move == 39) clockLeft += 3600;
    }
}

// ---- The checks ----

// The flags a check may set.
struct Flags {
    // A check that finds the time up sets the stop with reason 2. While pondering it must not
    // stop, and the third flag keeps the finding for the moment pondering ends.
    uint8_t stopRequested, stopReason, timeUpWhilePondering;
    bool operator==(const Flags&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Flags& f) {
    return out << "stop=" << int(f.stopRequested) << " reason=" << int(f.stopReason)
               << " timeUpWhilePondering=" << int(f.timeUpWhilePondering);
}

class Checks : public Clocked {
protected:
    // S90 1900, S 2000, A 3000, L 5000, L2 9000 after a start at 1000.
    Checks() {
        // The arguments are distances from the start at 1000, in the order S90, S, A, L, L2.
        setLimits(1000, 900, 1000, 2000, 4000, 8000);
        tc.iterationLimit = 60;
        // From the third iteration on the hard limit applies inside the search, so the checks
        // start with it in force.
        tc.iterationCount = 3;
    }
    Flags flags() const {
        return {controller.stopRequested.load(), static_cast<uint8_t>(controller.stopReason.load()),
                controller.timeUpWhilePondering.load()};
    }
    // Clears the three flags a check may set and chooses the two it reads, so each case begins
    // without traces of the one before.
    void setFlags(bool ponder, bool softStop) {
        controller.stopRequested = 0;
        controller.stopReason = 0;
        controller.timeUpWhilePondering = 0;
        controller.pondering = ponder;
        controller.softStopAllowed = softStop;
    }
};
TEST_F(Checks, IterationLimitEndsTheSearchEvenWithoutTime) {
    tc.infinite = 1;
    tc.iterationLimit = 5;
    tc.iterationCount = 0;
    clock.time = 1u << 30;  // long past every deadline: infinite ignores them
    // The count goes up before it is compared with the limit: four calls bring it to 4, and the
    // fifth reaches 5 and ends the search.
    for (int call = 1; call <= 4; ++call) EXPECT_FALSE(controller.TimeUpBeforeIteration()) << call;
    EXPECT_TRUE(controller.TimeUpBeforeIteration());
    EXPECT_EQ(tc.iterationCount, 5);
    EXPECT_EQ(flags(), (Flags{0, 0, 0})) << "the limit does not count as a stop";
}

TEST_F(Checks, BeforeIteration) {
    struct Case {
        const char* name;
        uint64_t now, lastCheck;
        bool softStop, ponder;
        bool up;
        Flags after;
        // The check also writes this flag: a next iteration expected to reach L turns soft stops
        // on, even when pondering prevents the stop itself.
        uint8_t softStopAfter;
    };
    // The next iteration is expected to take as long as the last one. At 3500 after a check at
    // 2000 it would end at 3500 + 1500 = 5000, exactly L, and is not begun; after 2001 it would
    // end at 4999 and is allowed. S counts only when soft stops are allowed, and passing S90 is
    // noted even without pondering.
    const Case cases[] = {
        {"early", 1500, 1400, true, false, false, {0, 0, 0}, 1},
        {"past S90, before S", 1950, 1900, true, false, false, {0, 0, 1}, 1},
        {"at S", 2000, 1900, true, false, true, {1, 2, 0}, 1},
        {"at S, pondering", 2000, 1900, true, true, false, {0, 0, 1}, 1},
        {"at S, soft stop not allowed", 2000, 1900, false, false, false, {0, 0, 0}, 0},
        {"next iteration ends at L", 3500, 2000, false, false, true, {1, 2, 0}, 1},
        {"next iteration ends before L", 3500, 2001, false, false, false, {0, 0, 0}, 0},
        {"next iteration ends past L, pondering", 3500, 2000, false, true, false, {0, 0, 1}, 1},
    };
    for (const Case& c : cases) {
        setFlags(c.ponder, c.softStop);
        tc.lastIterationTime = c.lastCheck;
        tc.iterationCount = 3;
        clock.time = c.now;
        EXPECT_EQ(controller.TimeUpBeforeIteration(), c.up) << c.name;
        EXPECT_EQ(flags(), c.after) << c.name;
        EXPECT_EQ(controller.softStopAllowed, c.softStopAfter) << c.name;
        EXPECT_EQ(tc.lastIterationSpent, c.now - c.lastCheck) << c.name;
        EXPECT_EQ(tc.lastIterationTime, c.now) << c.name;
        // The iteration is counted in the cases that end the search as well; only a stop requested
        // beforehand skips the count.
        EXPECT_EQ(tc.iterationCount, 4) << c.name;
    }
    // A stop already requested answers before counting the iteration.
    setFlags(false, false);
    tc.iterationCount = 3;
    controller.stopRequested = 1;
    EXPECT_TRUE(controller.TimeUpBeforeIteration());
    EXPECT_EQ(tc.iterationCount, 3);
}

TEST_F(Checks, AtRoot) {
    struct Case {
        const char* name;
        uint64_t now;
        bool softStop, ponder, infinite;
        bool up;
        Flags after;
    };
    // A ends the search only when soft stops are allowed, L in either case, and a deadline counts
    // as reached at its exact time: 2999 goes on, 3000 stops.
    const Case cases[] = {
        {"before A", 2999, true, false, false, false, {0, 0, 0}},
        {"at A", 3000, true, false, false, true, {1, 2, 0}},
        {"at A, soft stop not allowed", 3000, false, false, false, false, {0, 0, 0}},
        {"at L", 5000, false, false, false, true, {1, 2, 0}},
        {"at L, pondering", 5000, false, true, false, false, {0, 0, 1}},
        {"at A, pondering", 3000, true, true, false, false, {0, 0, 1}},
        {"infinite", 99999, true, false, true, false, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        setFlags(c.ponder, c.softStop);
        tc.infinite = c.infinite;
        clock.time = c.now;
        EXPECT_EQ(controller.TimeUpAtRoot(), c.up) << c.name;
        EXPECT_EQ(flags(), c.after) << c.name;
    }
    setFlags(false, false);
    tc.infinite = 1;
    controller.stopRequested = 1;
    EXPECT_TRUE(controller.TimeUpAtRoot()) << "a stop request counts in infinite analysis too";
}

TEST_F(Checks, InSearch) {
    struct Case {
        const char* name;
        uint64_t now;
        int32_t iterations;
        bool ponder, infinite, stopRequested;
        bool up;
        bool clockRead;
    };
    // Inside the search only L matters, and not before the third iteration, so the first two can
    // finish even past the hard limit. A requested stop comes before everything else, here with
    // pondering, infinite mode and no iteration at all.
    const Case cases[] = {
        {"before L", 4999, 9, false, false, false, false, true},
        {"at L", 5000, 9, false, false, false, true, true},
        {"at L in the second iteration", 5000, 2, false, false, false, false, true},
        {"at L in the third iteration", 5000, 3, false, false, false, true, true},
        {"pondering", 99999, 9, true, false, false, false, false},
        {"infinite", 99999, 9, false, true, false, false, false},
        {"stop requested", 0, 0, true, true, true, true, false},
    };
    for (const Case& c : cases) {
        setFlags(c.ponder, true);
        controller.stopRequested = c.stopRequested;
        tc.infinite = c.infinite;
        tc.iterationCount = c.iterations;
        clock.time = c.now;
        // Reset after the setup, so the count covers the reads of this one check.
        clock.reads = 0;
        EXPECT_EQ(controller.TimeUpInSearch(), c.up) << c.name;
        EXPECT_EQ(clock.reads > 0, c.clockRead) << c.name << ": the clock is read only when no flag decides";
        if (c.up && !c.stopRequested) {
            EXPECT_EQ(flags(), (Flags{1, 2, 0})) << c.name;
        }
        if (c.ponder) {
            // This check only refrains from stopping while pondering. Noting that the time is up
            // is left to the checks at the root and before an iteration.
            EXPECT_EQ(controller.timeUpWhilePondering, 0) << c.name;
        }
    }
}

TEST_F(Checks, PonderingStopsOnlyWhenItEndsWithTheTimeUp) {
    // Time up while pondering: no check stops, the end of pondering does at once.
    setFlags(true, true);
    // Past L at 5000, so that each of the three checks would stop a normal search here.
    clock.time = 6000;
    EXPECT_FALSE(controller.TimeUpInSearch());
    EXPECT_FALSE(controller.TimeUpAtRoot());
    EXPECT_FALSE(controller.TimeUpBeforeIteration());
    EXPECT_EQ(flags(), (Flags{0, 0, 1}));
    // Turns the noted flag into a real stop with reason 2 and clears the note, without waiting for
    // the next check of the clock.
    controller.ponderingOff();
    EXPECT_EQ(flags(), (Flags{1, 2, 0}));
    EXPECT_TRUE(controller.TimeUpInSearch());

    // Time not up yet: the end of pondering makes a normal timed search of it.
    setFlags(true, true);
    clock.time = 1500;
    tc.lastIterationTime = 1400;
    // The last iteration took 100, so the next would end at 1600; neither S90 nor L is reached and
    // nothing is noted.
    EXPECT_FALSE(controller.TimeUpBeforeIteration());
    controller.ponderingOff();
    EXPECT_EQ(flags(), (Flags{0, 0, 0}));
    EXPECT_EQ(controller.pondering, 0);
    EXPECT_FALSE(controller.TimeUpInSearch());
    // The deadlines were not moved when pondering ended: L still counts from the original start.
    clock.time = 5000;
    EXPECT_TRUE(controller.TimeUpInSearch());
    EXPECT_EQ(flags(), (Flags{1, 2, 0}));

    // Past 90 percent of S the end of pondering stops at once, S itself not reached.
    setFlags(true, true);
    clock.time = 1950;
    tc.lastIterationTime = 1940;
    // At 1950 only S90, at 1900, is passed. The next iteration would end at 1960, far from L, so
    // the note can come from S90 alone.
    EXPECT_FALSE(controller.TimeUpBeforeIteration());
    controller.ponderingOff();
    EXPECT_EQ(flags(), (Flags{1, 2, 0}));
}

// ---- Moving the limits ----

TEST_F(Checks, DecreaseCompoundsAndLeavesTheHardLimit) {
    // S90 8100, S 9000, A 18000, L 27000 from a start at 1000.
    setLimits(1000, 8100, 9000, 18000, 27000, 90000);
    clock.time = 1000 + 900;  // exactly a twentieth of A: too early
    clearReports();
    // Up to a twentieth of A the call is ignored, and the boundary itself still counts as too
    // early.
    controller.DecreaseTimeLimits(80);
    EXPECT_EQ(limitsOf(tc), (Limits{9000, 18000, 27000, 90000, 8100}));
    clock.time = 1000 + 901;
    controller.DecreaseTimeLimits(80);
    EXPECT_EQ(limitsOf(tc), (Limits{7200, 14400, 27000, 90000, 6480}));
    controller.DecreaseTimeLimits(80);
    // The second 80 percent applies to the limits already reduced: A goes from 18000 to 14400 and
    // then to 11520. AdjustTimeLimits differs in starting from the bases each time.
    EXPECT_EQ(limitsOf(tc), (Limits{5760, 11520, 27000, 90000, 5184}));
    // The reports cut to whole seconds, so 5760 reads 0:57 and 11520 reads 1:55.
    EXPECT_EQ(shown, (std::vector<std::string>{"Decreasing time limits(80) : S=1:12; A=2:24; L=4:30",
                                              "Decreasing time limits(80) : S=0:57; A=1:55; L=4:30"}));
    EXPECT_EQ(newLog(),
              "Decreasing time limits(80) : S=1:12; A=2:24; L=4:30\n"
              "Decreasing time limits(80) : S=0:57; A=1:55; L=4:30\n");
    controller.DecreaseTimeLimits(101);
    tc.infinite = 1;
    controller.DecreaseTimeLimits(50);
    EXPECT_EQ(limitsOf(tc), (Limits{5760, 11520, 27000, 90000, 5184})) << "above 100 percent, or infinite: nothing";
    EXPECT_EQ(newLog(), "");
}

TEST_F(Checks, AdjustWithFallingScoreTwiceAppliesFourHundredPercent) {
    // L is raised to 90000, so that even the 400 percent of the second call, A = 72000, is not
    // cut.
    setLimits(1000, 8100, 9000, 18000, 90000, 90000);
    clock.time = 1000 + 5000;
    clearReports();
    // The trend of -3 brings FL to 3, which stands for 230 percent; the 180 handed in is not the
    // factor used.
    controller.AdjustTimeLimits(180, -3);
    EXPECT_EQ(tc.FL, 3);
    EXPECT_EQ(limitsOf(tc), (Limits{20700, 41400, 90000, 90000, 18630}));
    controller.AdjustTimeLimits(180, -3);
    EXPECT_EQ(tc.FL, 6);
    EXPECT_EQ(tc.FH, 0);
    // 400 percent of the base 18000 is 72000. Had it been applied to the 41400 of the first call,
    // the limit would have run up to L.
    EXPECT_EQ(limitsOf(tc), (Limits{36000, 72000, 90000, 90000, 32400}));
    EXPECT_EQ(newLog(),
              "FL=3, FH=0, Extra=0\nAdjusting time limits(230) : S=3:27; A=6:54; L=15:00\n"
              "FL=6, FH=0, Extra=0\nAdjusting time limits(400) : S=6:00; A=12:00; L=15:00\n");
    // Each call shows two texts, the counters and then the limits.
    EXPECT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[3], "Adjusting time limits(400) : S=6:00; A=12:00; L=15:00");
}

TEST_F(Checks, AdjustNeverPassesTheHardLimit) {
    setLimits(1000, 8100, 9000, 18000, 27000, 90000);
    clock.time = 1000 + 5000;
    controller.AdjustTimeLimits(260, -4);
    controller.AdjustTimeLimits(260, -4);
    EXPECT_EQ(tc.FL, 8);
    // S90, S and A all stop at L, and L itself does not move; L2 is no ceiling for these three.
    EXPECT_EQ(limitsOf(tc), (Limits{27000, 27000, 27000, 90000, 27000}));
    controller.AdjustTimeLimits(130, 4);  // many falls paid back at once: the bases
    EXPECT_EQ(tc.FL, 0);
    EXPECT_EQ(tc.FH, 0);
    // The cut at L left the bases alone, so returning to 100 percent restores the first plan
    // exactly.
    EXPECT_EQ(limitsOf(tc), (Limits{9000, 18000, 27000, 90000, 8100}));
}

TEST_F(Checks, AdjustCounters) {
    struct Case {
        int32_t FL, FH, Extra;
        int trend;
        int32_t wantFL, wantFH, wantExtra;
        int64_t percent;
    };
    // The counters alone give the percentage. FL 1, 2, 3, 4 and 6 give 140, 180, 230, 280 and 400;
    // FH 1 to 4 give 120, 150, 180 and 220. Extra grows on a trend of 0, and Extra 4 beside FH 1
    // still gives 120. FL and FH stop at 10, and a trend of -9 from zero ends like -4.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 1, 130},   {0, 0, 2, 0, 0, 0, 3, 190},    {0, 1, 3, 0, 0, 1, 4, 120},
        {0, 1, 0, -1, 1, 0, 0, 140},  {0, 2, 0, -1, 2, 0, 0, 180},   {0, 0, 0, -2, 2, 0, 0, 180},
        {0, 2, 0, -2, 4, 0, 0, 280},  {0, 1, 0, -3, 3, 0, 0, 230},   {0, 3, 0, -3, 6, 0, 0, 400},
        {0, 0, 0, -4, 4, 0, 0, 280},  {0, 2, 0, -4, 6, 0, 0, 400},   {0, 0, 0, -9, 4, 0, 0, 280},
        {9, 0, 0, -3, 10, 0, 0, 600}, {0, 0, 0, 1, 0, 1, 0, 120},    {2, 0, 0, 1, 1, 0, 0, 140},
        {5, 0, 0, 1, 3, 0, 0, 230},   {0, 1, 0, 2, 0, 3, 0, 180},    {2, 0, 0, 2, 0, 1, 0, 120},
        {5, 0, 0, 2, 2, 0, 0, 180},   {0, 1, 0, 3, 0, 4, 0, 220},    {2, 0, 0, 3, 0, 2, 0, 150},
        {4, 0, 0, 3, 0, 0, 0, 100},   {0, 9, 0, 3, 0, 10, 0, 460},   {0, 1, 0, 4, 0, 4, 0, 220},
        {0, 9, 0, 9, 0, 4, 0, 220},   {2, 0, 0, 4, 0, 2, 0, 150},    {3, 0, 2, 4, 0, 0, 2, 160},
    };
    for (const Case& c : cases) {
        // A base of 10000 makes one percent 100 hundredths, and L is far enough away that even 600
        // percent is not cut.
        setLimits(0, 900, 1000, 10000, 1000000, 1000000);
        tc.FL = c.FL;
        tc.FH = c.FH;
        tc.Extra = c.Extra;
        // Well past a twentieth of A, which is 500, so the adjustment is not refused as too early.
        clock.time = 5000;
        // 100 is accepted where 99 is ignored, and as the same value is used throughout, the
        // differences come from the counters.
        controller.AdjustTimeLimits(100, c.trend);
        const std::string at = "FL " + std::to_string(c.FL) + " FH " + std::to_string(c.FH) + " Extra " +
                               std::to_string(c.Extra) + " trend " + std::to_string(c.trend);
        EXPECT_EQ(tc.FL, c.wantFL) << at;
        EXPECT_EQ(tc.FH, c.wantFH) << at;
        EXPECT_EQ(tc.Extra, c.wantExtra) << at;
        EXPECT_EQ(limitsOf(tc).A, 100 * c.percent) << at;
    }
}

// Three refusals in turn: at exactly a twentieth of A, below 100 percent, and in infinite mode.
TEST_F(Checks, AdjustWaitsAndIgnoresSmallPercentages) {
    setLimits(1000, 8100, 9000, 18000, 27000, 90000);
    clearReports();
    clock.time = 1000 + 900;
    controller.AdjustTimeLimits(180, -3);
    clock.time = 1000 + 5000;
    controller.AdjustTimeLimits(99, -3);
    tc.infinite = 1;
    controller.AdjustTimeLimits(180, -3);
    // A refused call leaves the counters alone too; otherwise a fall seen too early would lengthen
    // a later adjustment.
    EXPECT_EQ(tc.FL, 0);
    EXPECT_EQ(limitsOf(tc), (Limits{9000, 18000, 27000, 90000, 8100}));
    EXPECT_EQ(newLog(), "");
}

TEST_F(Checks, LateNewLineTakesTheExtendedHardLimit) {
    struct Case {
        int kind;
        uint64_t elapsed;  // A is 18000: 180 per percent
        bool extended;
    };
    // The share of A used so far is taken in whole percent and must exceed 5 for kind -1, 15 for
    // kind 1 and 30 for kind 0. For kind -1, 900 / 180 = 5 is not late yet, while 1080 / 180 = 6
    // is.
    const Case cases[] = {
        {-1, 900, false}, {-1, 1080, true}, {1, 2700, false},  {1, 2880, true},
        {0, 5400, false}, {0, 5580, true},  {0, 20000, true},  {-1, 0, false},
    };
    for (const Case& c : cases) {
        setLimits(1000, 8100, 9000, 18000, 27000, 90000);
        clock.time = 1000 + c.elapsed;
        clearReports();
        controller.NewPvTimeStep(c.kind, 25, "e2e4 ");
        // Extending moves L out to L2, from 27000 to 90000; otherwise it stays where it was.
        EXPECT_EQ(limitsOf(tc).L, c.extended ? 90000 : 27000) << c.kind << " at " << c.elapsed;
        EXPECT_EQ(shown.size(), c.extended ? 1u : 0u) << c.kind << " at " << c.elapsed;
    }
    setLimits(1000, 8100, 9000, 18000, 27000, 90000);
    clock.time = 1000 + 5580;
    clearReports();
    controller.NewPvTimeStep(0, 25, "e2e4 ");
    // 5580 hundredths are 55 seconds, and 5580 / 180 = 31 percent.
    EXPECT_EQ(newLog(), "New PV at 0:55, %=31 (Long time adjusted)\n");
    EXPECT_EQ(shown, (std::vector<std::string>{"New PV at 0:55, %=31 (Long time adjusted)"}));
    controller.NewPvTimeStep(0, 25, "e2e4 ");
    EXPECT_EQ(newLog(), "") << "once extended, nothing more to extend";
}

TEST_F(Checks, DefaultTimeDecreasedToNothingCountsAsLate) {
    setLimits(1000, 50, 50, 50, 500, 900);
    clock.time = 1010;
    // Each step keeps 80 percent and drops the fraction: 50, 40, 32, 25 and so on down to 1 and
    // then 0. That takes 14 steps, so 20 are enough.
    for (int i = 0; i < 20; ++i) controller.DecreaseTimeLimits(80);
    ASSERT_EQ(tc.deadlineA, tc.startTime);
    clearReports();
    controller.NewPvTimeStep(-1, 0, "d2d4 ");
    EXPECT_EQ(limitsOf(tc).L, 900);
    // With A at 0 there is no share to compute, so the largest int stands in for the percentage
    // and exceeds any threshold.
    EXPECT_EQ(newLog(), "New PV at 0:00, %=2147483647 (Long time adjusted)\n");
}

TEST_F(Checks, MainLinesOfDeepIterationsGoToTheLog) {
    // L already equals L2, so this late line, at 34 percent of A, has nothing to extend and the
    // log holds only the main line.
    setLimits(1000, 8100, 9000, 18000, 90000, 90000);
    clock.time = 1000 + 6150;
    for (const int32_t iterations : {4, 5}) {
        tc.iterationCount = iterations;
        clearReports();
        controller.NewPvTimeStep(0, -37, "e2e4 e7e5 ");
        // Main lines are logged once more than four iterations are counted, and Ply is the count
        // plus one. The 6150 hundredths appear as 1:01, and the line keeps its trailing space.
        EXPECT_EQ(newLog(), iterations > 4 ? "Ply=6, Time=1:01, Score=-37, PV=e2e4 e7e5 \n" : "") << iterations;
        EXPECT_TRUE(shown.empty());
    }
}

}  // namespace
}  // namespace varnek::test
