// The protocol entries against a recording engine: Eng1's answers, what Eng9 sends in each
// clock mode, the reports relayed to the host's records with their gates, the options, and
// the host records that are refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "adapter/host/adapter.h"
#include "host/pellix32/pellix32.h"
#include "tests/support/temp_folder.h"

namespace varnek::adapter {
namespace {

// ---- The recording engine ----

std::vector<std::string> calls;
// Copied by fakeInit, so that duringAnalyse can call back into the adapter as a searching engine
// would.
CallbackRecord engineCallbacks;
std::string initFolder;
// initLog starts at -1, which neither log setting gives. initResult is the hash size in kilobytes
// that fakeInit answers; a test makes it negative to let the initialisation fail.
int32_t initHash = 0, initLog = -1, initResult = 4096;
// Run by fakeAnalyse in place of a search, so the reports it makes arrive while Eng9 is still
// inside Analyse.
std::function<void()> duringAnalyse;
// One option of each type the adapter passes to the host, and a string option that it skips. Solid
// is the second choice of the combo, so its default index is 1, which differs from a value left at
// zero.
const char* paramList[] = {"option name King Safety type spin min 50 max 150 default 100",
                           "option name Style type combo default Solid var Risky var Solid var Normal",
                           "option name Ponder type check default true", "option name X type string default y", ""};

// Keeps what Eng1 passed for the tests to compare. The answer reaches the host as
// allocatedKilobytes, unless it is negative, which Eng1 treats as a failed initialisation.
int32_t fakeInit(int32_t hash, const CallbackRecord* record, const char* folder, int32_t, int32_t logOn, int32_t) {
    calls.push_back("Init");
    engineCallbacks = *record;
    initFolder = folder;
    initHash = hash;
    initLog = logOn;
    return initResult;
}
void fakeQuit() { calls.push_back("Quit"); }
void fakeStop() { calls.push_back("StopAnalyse"); }
// The arguments become part of the recorded text, so comparing one list checks the order of the
// calls and their values together: "Analyse(0,1)" is a search without pondering that shows one
// line.
void fakeAnalyse(int32_t ponder, int32_t lines) {
    calls.push_back("Analyse(" + std::to_string(ponder) + "," + std::to_string(lines) + ")");
    if (duringAnalyse) duringAnalyse();
}
void fakePonderOff() { calls.push_back("PonderingOff"); }
void fakeNextBest() { calls.push_back("NextBest"); }
void fakeClear() { calls.push_back("ClearHashtable"); }
void fakeSetTime(int32_t m, int32_t s) { calls.push_back("SetTime(" + std::to_string(m) + "," + std::to_string(s) + ")"); }
void fakeInfinite() { calls.push_back("SetInfinite"); }
void fakeDepth(int32_t d) { calls.push_back("SetDepth(" + std::to_string(d) + ")"); }
void fakeBlitz(int32_t s, int32_t i) { calls.push_back("SetBlitz(" + std::to_string(s) + "," + std::to_string(i) + ")"); }
void fakeUsed(int32_t m, int32_t s) { calls.push_back("SetUsed(" + std::to_string(m) + "," + std::to_string(s) + ")"); }
void fakePosition(const char* p) { calls.push_back(std::string("SetPosition(") + p + ")"); }
void fakeStart() { calls.push_back("SetStartPosition"); }
void fakeMove(const char* m) { calls.push_back(std::string("EnterMove(") + m + ")"); }
const char* fakeVersion() { return "Fake 1.0"; }
const char* fakeAuthor() { return "A + B"; }
const char* const* fakeParams() { return paramList; }
void fakeSetParam(const char* n, const char* v) { calls.push_back(std::string("SetParam(") + n + "=" + v + ")"); }

// Entries not assigned here stay as EngineTable makes them. Tests take out or replace single
// entries in the fixture's table to see how the adapter does without them or to act in the middle
// of Eng9.
EngineTable fakeEngine() {
    EngineTable t;
    t.Init = fakeInit, t.Quit = fakeQuit, t.StopAnalyse = fakeStop, t.Analyse = fakeAnalyse;
    t.PonderingOff = fakePonderOff, t.NextBest = fakeNextBest, t.ClearHashtable = fakeClear;
    t.SetTime = fakeSetTime, t.SetInfinite = fakeInfinite, t.SetDepth = fakeDepth, t.SetBlitz = fakeBlitz;
    t.SetUsed = fakeUsed, t.SetPosition = fakePosition, t.SetStartPosition = fakeStart, t.EnterMove = fakeMove;
    t.GetVersion = fakeVersion, t.GetAuthor = fakeAuthor, t.GetParamList = fakeParams, t.SetParam = fakeSetParam;
    return t;
}

// ---- The host side ----

struct Message {
    int32_t code, wordA, wordB;
    void* data;
    std::string text;
};
std::vector<Message> messages;
void receive(void*, int32_t code, int32_t a, int32_t b, void* data) {
    // The text is copied during the call, since its pointer need not stay valid afterwards. For
    // other codes data may be a record, which must not be read as text.
    messages.push_back({code, a, b, data, code == MESSAGE_TEXT ? static_cast<const char*>(data) : ""});
}
// Counts since messages was last cleared, which may cover more than one search.
int count(int32_t code) {
    int n = 0;
    for (const Message& m : messages) n += m.code == code;
    return n;
}

struct Records {
    MainLineRecord mainLine{};
    MoveRecord move{};
    DepthRecord depth{};
    NodesRecord nodes{};
    HashRecord hash{};
};

// Packs the squares as four 3-bit fields, from file and rank, then to file and rank, with the
// promotion from bit 12. e2e4 is 4 + 1 * 8 + 4 * 64 + 3 * 512 = 1804; b7b8q is 1 + 48 + 64 + 3584
// + 4 * 4096 = 20081. A four-letter text has its closing zero at t[4], which gives promotion 0.
RequestMove word(const char* t) {
    int promotion = t[4] == 'q' ? 4 : t[4] == 'r' ? 5 : t[4] == 'b' ? 6 : t[4] == 'n' ? 7 : 0;
    return static_cast<RequestMove>((t[0] - 'a') | (t[1] - '1') << 3 | (t[2] - 'a') << 6 | (t[3] - '1') << 9 |
                                    promotion << 12);
}

class AdapterProtocol : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("VARNEK_INI_DIR", iniFolder.file("").string().c_str(), 1);
        std::filesystem::create_directories(engines.file("engines"));
        // Eng1 takes the engine folder from this path, so it is set first. No plug-in file is
        // created there; the table below takes the engine library's place.
        adapter.setModulePath(engines.file("engines/varnek.eng").string());
        table = fakeEngine();
        // Passed by address, so a test that changes table before calling Eng1 changes what Eng1
        // finds.
        adapter.useEngineTable(&table);
        // The recorders are globals shared by the tests, so what the last test left is cleared
        // here.
        calls.clear();
        messages.clear();
        duringAnalyse = nullptr;
        initResult = 4096;
        // The numbers differ from record to record, so a message that carries the words of the
        // wrong record is noticed. They belong to the host: the adapter only hands them back.
        records->mainLine.head.wordA = 16, records->mainLine.head.wordB = 8, records->mainLine.head.word12 = 12;
        records->move.head.wordA = 26, records->move.head.wordB = 18;
        records->depth.head.wordA = 36, records->depth.head.wordB = 28;
        records->nodes.head.wordA = 46, records->nodes.head.wordB = 38;
        Pellix32SetReceiver(receive, nullptr);
    }
    void TearDown() override {
        // Closed while the table is still in place, because Eng2 calls the engine's Quit. The
        // adapter object is shared between tests, and one left initialised would answer
        // STATUS_BUSY to the next test's Eng1.
        adapter.Eng2();
        adapter.useEngineTable(nullptr);
        Pellix32SetReceiver(nullptr, nullptr);
        unsetenv("VARNEK_INI_DIR");
    }
    int32_t init(int32_t hashKilobytes = 8192) {
        Records& r = *records;
        return adapter.Eng1(&r.mainLine, &r.move, &r.depth, &r.nodes, &r.hash, hashKilobytes);
    }
    // Calls after initialisation only.
    std::vector<std::string> search(ThinkRequest& request) {
        calls.clear();
        adapter.Eng9(&request);
        return calls;
    }

    test::TempFolder iniFolder, engines;
    EngineTable table;
    Adapter& adapter = theAdapter();
    std::unique_ptr<Records> records = std::make_unique<Records>();
    std::unique_ptr<ThinkRequest> request = std::make_unique<ThinkRequest>();
};

TEST_F(AdapterProtocol, Eng1AnswersZeroThenOneAndPassesItsValues) {
    EXPECT_EQ(adapter.Eng5(), 0);
    EXPECT_EQ(init(100), STATUS_OK);
    // Turned away before it reaches the engine, as the single "Init" below shows.
    EXPECT_EQ(init(), STATUS_BUSY);
    EXPECT_EQ(adapter.Eng5(), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"Init"}));
    EXPECT_EQ(initHash, 1024);  // at least a megabyte
    EXPECT_EQ(initFolder, engines.file("engines/").string());
    EXPECT_EQ(initLog, 0);
    // The size the engine answered, neither the 100 asked for nor the 1024 passed on.
    EXPECT_EQ(records->hash.allocatedKilobytes, 4096);
    EXPECT_EQ(engineCallbacks.size, static_cast<int32_t>(sizeof(CallbackRecord)));
    EXPECT_NE(engineCallbacks.ShowMainline, nullptr);
    EXPECT_NE(engineCallbacks.TBProbeList, nullptr);
    EXPECT_EQ(adapter.Eng2(), 1);
    // A second close finds nothing initialised and answers 0.
    EXPECT_EQ(adapter.Eng2(), 0);
    EXPECT_EQ(calls.back(), "Quit");
}

// The failures follow each other in one test on purpose: if one of them left the adapter
// initialised, the next Eng1 would answer STATUS_BUSY and not its own code.
TEST_F(AdapterProtocol, Eng1FailuresLeaveNothingInitialised) {
    // The engine's initialisation reports a negative size: 2, after the engine is closed again.
    initResult = -1;
    EXPECT_EQ(init(), STATUS_INIT_FAILED);
    EXPECT_EQ(calls, (std::vector<std::string>{"Init", "Quit"}));
    EXPECT_EQ(adapter.Eng5(), 0);
    // A table without its Init entry: 9.
    initResult = 4096;
    table.Init = nullptr;
    EXPECT_EQ(init(), STATUS_NO_ENGINE);
    EXPECT_EQ(adapter.Eng5(), 0);
    // No library beside the adapter: 9.
    adapter.useEngineTable(nullptr);
    EXPECT_EQ(init(), STATUS_NO_ENGINE);
    EXPECT_EQ(adapter.Eng5(), 0);
    // Afterwards the adapter initialises as before.
    table = fakeEngine();
    adapter.useEngineTable(&table);
    EXPECT_EQ(init(), STATUS_OK);
}

TEST_F(AdapterProtocol, LogSwitchFromEnginesIni) {
    // The first two letters decide, without regard to case: "ONCE" and "on please" switch the log
    // on, while "off" and "yes" do not.
    struct Case {
        const char* value;
        int32_t logOn;
    } cases[] = {{"On", 1}, {"on please", 1}, {"ONCE", 1}, {"off", 0}, {"", 0}, {" yes", 0}};
    for (const Case& c : cases) {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before Eng1 reads it. Opening it again replaces the former content.
        std::ofstream(engines.file("engines/Engines.ini")) << "[Varnek]\nLogFile=" << c.value << "\n";
        ASSERT_EQ(init(), STATUS_OK);
        EXPECT_EQ(initLog, c.logOn) << c.value;
        // Without this the next Eng1 would answer STATUS_BUSY and leave initLog at the former
        // case's value.
        adapter.Eng2();
    }
}

TEST_F(AdapterProtocol, StartPositionAndMovesWhateverTheBoardHolds) {
    ASSERT_EQ(init(), STATUS_OK);
    request->startPosition = 1;
    request->board[0] = 99;  // ignored
    request->moveCount = 3;
    request->moves[0] = word("e2e4"), request->moves[1] = word("e7e5"), request->moves[2] = word("g1f3");
    // The order matters as much as the values: the position comes first, then the moves played
    // from it, then the clock, and Analyse last.
    EXPECT_EQ(search(*request), (std::vector<std::string>{"SetStartPosition", "EnterMove(e2e4)", "EnterMove(e7e5)",
                                                          "EnterMove(g1f3)", "SetInfinite", "Analyse(0,1)"}));
    EXPECT_EQ(count(MESSAGE_SEARCH_STARTS), 1);
    // The start message carries the two words and the address of the main line record, as filled
    // in SetUp.
    EXPECT_EQ(messages[0].wordA, 16);
    EXPECT_EQ(messages[0].wordB, 8);
    EXPECT_EQ(messages[0].data, &records->mainLine);
    EXPECT_EQ(adapter.Eng4(), 0);
}

TEST_F(AdapterProtocol, PositionTextWithCorrectedFieldsAndPromotionMoves) {
    ASSERT_EQ(init(), STATUS_OK);
    // White king e1, rook h1 only; Black king e8; a White pawn on b7.
    request->board[4] = HOST_KING, request->board[7] = HOST_ROOK, request->board[60] = HOST_KING | HOST_BLACK;
    request->board[49] = HOST_PAWN;
    request->whiteToMove = 1;
    // Both White rights are claimed, but a1 holds no rook, so only the short one survives and the
    // text shows "K".
    request->castling = WHITE_SHORT | WHITE_LONG;
    request->moveCount = 1;
    request->moves[0] = word("b7b8q");
    const auto sent = search(*request);
    ASSERT_GE(sent.size(), 2u);
    // Board squares count rank by rank from a1 = 0, and the text starts at the eighth rank: 60 is
    // e8, giving "4k3", and 49 = 6 * 8 + 1 is b7, giving "1P6".
    EXPECT_EQ(sent[0], "SetPosition(4k3/1P6/8/8/8/8/8/4K2R w K - 0 0)");
    // The promotion letter goes to the engine as a capital, although word takes it in lower case.
    EXPECT_EQ(sent[1], "EnterMove(b7b8Q)");
    EXPECT_EQ(request->castling, WHITE_SHORT);  // the request itself is corrected
}

TEST_F(AdapterProtocol, ClockModes) {
    ASSERT_EQ(init(), STATUS_OK);
    // Mode 1 asks for a fixed depth, 2 for a clock with increment, 3 for a number of moves in a
    // time; 0, 4 and -1 give an infinite search. Depth 20 is passed on, while 25, 0 and -3 become
    // 5. Used time goes out before the clock, even with 0 moves used, and is left out when no
    // seconds were used.
    struct Case {
        int16_t mode, depth;
        int32_t left, increment, secondsUsed;
        int16_t toGo, movesUsed;
        std::vector<std::string> clock;
    } cases[] = {
        {1, 7, 0, 0, 0, 0, 0, {"SetDepth(7)"}},
        {1, 20, 0, 0, 0, 0, 0, {"SetDepth(20)"}},
        {1, 25, 0, 0, 0, 0, 0, {"SetDepth(5)"}},
        {1, 0, 0, 0, 0, 0, 0, {"SetDepth(5)"}},
        {1, -3, 0, 0, 0, 0, 0, {"SetDepth(5)"}},
        {2, 0, 300, 2, 0, 0, 0, {"SetBlitz(300,2)"}},
        {2, 0, 280, 2, 20, 0, 10, {"SetUsed(10,20)", "SetBlitz(280,2)"}},
        {2, 0, 280, 2, 20, 0, 0, {"SetUsed(0,20)", "SetBlitz(280,2)"}},
        {3, 0, 600, 0, 0, 40, 0, {"SetTime(40,600)"}},
        {3, 0, 500, 0, 100, 30, 10, {"SetUsed(10,100)", "SetTime(30,500)"}},
        {0, 0, 0, 0, 0, 0, 0, {"SetInfinite"}},
        {4, 0, 0, 0, 0, 0, 0, {"SetInfinite"}},
        {-1, 0, 0, 0, 0, 0, 0, {"SetInfinite"}},
    };
    for (const Case& c : cases) {
        ThinkRequest& r = *request;
        // Starts from an empty request, so no field of the former case remains; Eng9 may also have
        // corrected the request in place.
        r = ThinkRequest{};
        r.startPosition = 1;
        r.clockMode = c.mode, r.depth = c.depth, r.secondsLeft = c.left, r.secondsPerMove = c.increment;
        r.secondsUsed = c.secondsUsed, r.movesToGo = c.toGo, r.movesUsed = c.movesUsed;
        std::vector<std::string> expected{"SetStartPosition"};
        expected.insert(expected.end(), c.clock.begin(), c.clock.end());
        expected.push_back("Analyse(0,1)");
        EXPECT_EQ(search(r), expected) << "mode " << c.mode << " depth " << c.depth;
    }
    // Without the optional SetUsed entry the used time is not sent.
    adapter.Eng2();
    // Changed while the adapter is closed, so that the following Eng1 finds the table without this
    // entry.
    table.SetUsed = nullptr;
    ASSERT_EQ(init(), STATUS_OK);
    ThinkRequest& r = *request;
    r = ThinkRequest{};
    r.startPosition = 1, r.clockMode = 2, r.secondsLeft = 100, r.secondsUsed = 5;
    EXPECT_EQ(search(r), (std::vector<std::string>{"SetStartPosition", "SetBlitz(100,0)", "Analyse(0,1)"}));
}

TEST_F(AdapterProtocol, MoveWordZeroEndsTheRequestWithoutSearch) {
    ASSERT_EQ(init(), STATUS_OK);
    request->startPosition = 1;
    request->moveCount = 3;
    request->moves[0] = word("e2e4"), request->moves[1] = 0, request->moves[2] = word("e7e5");
    // The zero word is met only after e2e4 has gone to the engine. Nothing follows it: no e7e5, no
    // clock, no Analyse and no start message.
    EXPECT_EQ(search(*request), (std::vector<std::string>{"SetStartPosition", "EnterMove(e2e4)"}));
    EXPECT_TRUE(messages.empty());
    // This early way out must clear the running state too.
    EXPECT_EQ(adapter.Eng4(), 0);
}

TEST_F(AdapterProtocol, PonderWordLinesAndPonderOffBeforeTheSearch) {
    ASSERT_EQ(init(), STATUS_OK);
    request->startPosition = 1;
    request->ponder = 1;
    request->linesWanted = 3;
    EXPECT_EQ(search(*request).back(), "Analyse(1,3)");
    request->linesWanted = 100;
    // A wish for 100 lines is cut to 64, not refused.
    EXPECT_EQ(search(*request).back(), "Analyse(1,64)");
    // A ponder-off between Eng9's start and the search: the search starts as a normal one.
    table.SetInfinite = [] {
        // SetInfinite is the last engine call before Analyse here, so acting inside it places
        // Eng10 exactly between Eng9's start and the search. A lambda without captures converts to
        // the plain function pointer the table needs.
        calls.push_back("SetInfinite");
        theAdapter().Eng10();
    };
    adapter.Eng2();
    ASSERT_EQ(init(), STATUS_OK);
    // The engine hears PonderingOff and then gets ponder 0, although the request still says 1. The
    // 64 lines come from the wish for 100 made above.
    EXPECT_EQ(search(*request), (std::vector<std::string>{"SetStartPosition", "SetInfinite", "PonderingOff",
                                                          "Analyse(0,64)"}));
    // And the next request may ponder again.
    table.SetInfinite = fakeInfinite;
    adapter.Eng2();
    ASSERT_EQ(init(), STATUS_OK);
    EXPECT_EQ(search(*request).back(), "Analyse(1,64)");
    // Outside a search Eng10 and Eng11 do nothing.
    calls.clear();
    adapter.Eng10();
    adapter.Eng11();
    EXPECT_TRUE(calls.empty());
}

TEST_F(AdapterProtocol, AStopBeforeTheSearchPreventsIt) {
    table.SetInfinite = [] {
        calls.push_back("SetInfinite");
        // Calling Eng3 from inside Eng9 fixes the moment of the stop without depending on a second
        // thread's timing.
        theAdapter().Eng3();
    };
    ASSERT_EQ(init(), STATUS_OK);
    request->startPosition = 1;
    EXPECT_EQ(search(*request), (std::vector<std::string>{"SetStartPosition", "SetInfinite", "StopAnalyse"}));
    // The host is told that a search starts even though Analyse is not called.
    EXPECT_EQ(count(MESSAGE_SEARCH_STARTS), 1);
}

TEST_F(AdapterProtocol, ReportsFillTheRecordsAndPassTheirGates) {
    ASSERT_EQ(init(), STATUS_OK);
    request->startPosition = 1;
    duringAnalyse = [] {
        CallbackRecord& cb = engineCallbacks;
        cb.ShowDepth(3, 7);
        cb.ShowNodes(1000);  // depth 3: recorded, not sent
        cb.ShowDepth(5, 9);
        cb.ShowNodes(5000);  // sent
        cb.ShowMove("g1f3", 2, 20);  // depth 5: recorded, not sent
        cb.ShowDepth(6, 11);
        cb.ShowMove("e7e8Q", 3, 20);  // sent
        cb.ShowMainline("e2e4 e7e5 g1f3", 29998);
        cb.ShowText("hello");
    };
    search(*request);
    EXPECT_EQ(records->depth.depth, 6);
    EXPECT_EQ(records->depth.selectiveDepth, 11);
    const uint64_t nodes = records->nodes.nodes;  // packed field: read by value
    EXPECT_EQ(nodes, 5000u);
    EXPECT_EQ(records->nodes.tablebaseHits, 0u);
    EXPECT_EQ(records->move.number, 3);
    EXPECT_EQ(records->move.count, 20);
    // Host squares count file by file, file * 8 + rank, unlike the request's board: e7 is 4 * 8 +
    // 6 = 38 and e8 is 39. The last field is 2 for this queen promotion and 0 for the plain moves
    // in the multi-line test.
    EXPECT_EQ(records->move.move, (HostMove{4 * 8 + 6, 4 * 8 + 7, 0, 2}));
    EXPECT_EQ(records->mainLine.mode, ONE_LINE_MODE);
    EXPECT_EQ(records->mainLine.pvLength, 3);
    EXPECT_EQ(records->mainLine.lineCount, 0);
    // 29998 is taken as a mate score, so the record holds a mate with value 1 and not the raw
    // number.
    EXPECT_EQ(records->mainLine.scoreValue, 1);
    EXPECT_EQ(records->mainLine.scoreKind, SCORE_MATE);
    std::vector<int32_t> codes;
    for (const Message& m : messages) codes.push_back(m.code);
    // In order: the search start, depths 3 and 5, the nodes at depth 5, depth 6, the root move at
    // depth 6, the main line and the text. The two reports held back by their gates leave no code
    // here.
    EXPECT_EQ(codes, (std::vector<int32_t>{330, 344, 344, 343, 344, 342, 340, 336}));
    for (const Message& m : messages) {
        if (m.code == MESSAGE_DEPTH) {
            EXPECT_EQ(m.data, &records->depth);
        } else if (m.code == MESSAGE_NODES) {
            EXPECT_EQ(m.wordA, 46);
            EXPECT_EQ(m.wordB, 38);
        } else if (m.code == MESSAGE_ROOT_MOVE) {
            EXPECT_EQ(m.wordA, 26);
            EXPECT_EQ(m.wordB, 18);
        }
    }
    EXPECT_EQ(messages.back().text, "hello");
    // lastDepth is kept into the next search: its first nodes report is sent at once.
    messages.clear();
    duringAnalyse = [] { engineCallbacks.ShowNodes(7); };
    search(*request);
    EXPECT_EQ(count(MESSAGE_NODES), 1);
}

TEST_F(AdapterProtocol, ReportsAfterAStopCallStopAgain) {
    ASSERT_EQ(init(), STATUS_OK);
    request->startPosition = 1;
    duringAnalyse = [] {
        theAdapter().Eng3();
        // Cleared after Eng3, so that the StopAnalyse sent by the stop itself is not among those
        // counted below.
        calls.clear();
        engineCallbacks.ShowDepth(9, 9);
        engineCallbacks.ShowNodes(1);
        engineCallbacks.ShowMove("e2e4", 1, 20);
        engineCallbacks.ShowMainline("e2e4", 10);
        engineCallbacks.ShowText("still shown");
    };
    search(*request);
    // One call each for the depth, nodes, move and main line reports; the text is relayed as usual
    // and causes none.
    EXPECT_EQ(calls, (std::vector<std::string>(4, "StopAnalyse")));
    EXPECT_EQ(count(MESSAGE_DEPTH) + count(MESSAGE_NODES) + count(MESSAGE_ROOT_MOVE) + count(MESSAGE_MAINLINE), 0);
    EXPECT_EQ(count(MESSAGE_TEXT), 1);
}

TEST_F(AdapterProtocol, MultiLineReportsReplaceTheLineOfTheSameFirstMove) {
    ASSERT_EQ(init(), STATUS_OK);
    request->startPosition = 1;
    request->linesWanted = 2;
    duringAnalyse = [] {
        engineCallbacks.ShowDepth(4, 4);
        engineCallbacks.ShowMainline("e2e4 e7e5", 30);
        engineCallbacks.ShowMainline("d2d4 d7d5", 20);
        // e2e4 already has a line, so this one takes its place and lineCount stays at 2, though
        // three messages are sent.
        engineCallbacks.ShowMainline("e2e4 c7c5", 10);
    };
    search(*request);
    EXPECT_EQ(adapter.linesReported(), 2);
    EXPECT_EQ(records->mainLine.mode, MULTI_LINE_MODE);
    EXPECT_EQ(records->mainLine.lineCount, 2);
    // The e2e4 line has dropped from 30 to 10, so d2d4 with 20 now stands first and gives the
    // record its score. d2 is 3 * 8 + 1; c7 in the second line's reply is 2 * 8 + 6.
    EXPECT_EQ(records->mainLine.lines[0][0], (HostMove{3 * 8 + 1, 3 * 8 + 3, 0, 0}));
    EXPECT_EQ(records->mainLine.lines[1][1], (HostMove{2 * 8 + 6, 2 * 8 + 4, 0, 0}));
    EXPECT_EQ(records->mainLine.scoreValue, 20);
    EXPECT_EQ(count(MESSAGE_MAINLINE), 3);
}

TEST_F(AdapterProtocol, OptionRecordsFromTheEnginesLines) {
    ASSERT_EQ(init(), STATUS_OK);
    const OptionListHeader* header = adapter.Eng13();
    ASSERT_EQ(header->count, 3);  // the string option is skipped
    EXPECT_EQ(header->size, static_cast<int32_t>(sizeof(OptionListHeader)));
    EXPECT_EQ(header->mainLineWord8, 8);
    EXPECT_EQ(header->mainLineWord12, 12);
    EXPECT_EQ(header->mainLineWord16, 16);
    const OptionRecord& spin = header->records[0];
    EXPECT_EQ(std::string(spin.name), "King Safety");
    EXPECT_EQ(spin.nameLength, 11);
    EXPECT_EQ(spin.type, OPTION_SPIN);
    EXPECT_EQ(spin.dataSize, 4);
    EXPECT_EQ(spin.defaultValue, 100);
    EXPECT_EQ(spin.currentValue, 100);
    EXPECT_EQ(spin.minimum, 50);
    EXPECT_EQ(spin.maximum, 150);
    const OptionRecord& combo = header->records[1];
    EXPECT_EQ(combo.type, OPTION_COMBO);
    // The value words of a combo are addresses of buffers, not numbers. Byte 1 of the buffer is
    // the index of the chosen text, here 1 for Solid.
    const auto* buffer = reinterpret_cast<const uint8_t*>(combo.currentValue);
    EXPECT_EQ(choiceTexts(buffer), (std::vector<std::string>{"Risky", "Solid", "Normal"}));
    EXPECT_EQ(buffer[1], 1);
    // Three leading bytes, then each choice with one byte more than its length: 6 for Risky, 6 for
    // Solid and 7 for Normal, 22 together.
    EXPECT_EQ(combo.dataSize, 3 + 6 + 6 + 7);
    EXPECT_NE(combo.defaultValue, combo.currentValue);  // four copies of the buffer
    EXPECT_NE(combo.minimum, combo.maximum);
    const OptionRecord& check = header->records[2];
    EXPECT_EQ(check.type, OPTION_CHECK);
    EXPECT_EQ(check.currentValue, 1);
    EXPECT_EQ(check.minimum, 0);
    EXPECT_EQ(check.maximum, 1);
}

// The host's own copies of the records, as a host keeps them.
struct HostCopy {
    std::vector<OptionRecord> records;
    std::vector<uint8_t> comboBuffer;
    OptionListHeader header;
    // Copying the records alone is not enough: the copied combo would still point into the
    // adapter's own buffer, and a test's edit would change the option without Eng14. So the buffer
    // is copied too, and record 1, the combo in paramList, is turned to that copy.
    explicit HostCopy(const OptionListHeader* ours) : records(ours->records, ours->records + ours->count) {
        const auto* buffer = reinterpret_cast<const uint8_t*>(records[1].currentValue);
        comboBuffer.assign(buffer, buffer + records[1].dataSize);
        records[1].currentValue = reinterpret_cast<intptr_t>(comboBuffer.data());
        header = *ours;
        // The header now leads to this object's own records. Copying a HostCopy would keep
        // addresses into the first one, so the tests build each from Eng13.
        header.records = records.data();
    }
};

TEST_F(AdapterProtocol, Eng14ChangesReachSetParamOnce) {
    ASSERT_EQ(init(), STATUS_OK);
    HostCopy host(adapter.Eng13());
    host.records[0].currentValue = 120;
    host.records[0].hostWord = 77;
    // Index 2 of Risky, Solid, Normal; the engine is sent the text, not the index.
    host.comboBuffer[1] = 2;
    host.records[2].currentValue = 0;
    // The answer is the adapter's number of options, not the number changed: the same values sent
    // again below also give 3.
    EXPECT_EQ(adapter.Eng14(&host.header), 3);
    EXPECT_EQ(adapter.Eng13()->records[0].hostWord, 77);
    request->startPosition = 1;
    // Eng14 only notes the changes. They reach the engine in the next search, after the clock and
    // before Analyse, with the check value written as a word.
    EXPECT_EQ(search(*request), (std::vector<std::string>{"SetStartPosition", "SetInfinite",
                                                          "SetParam(King Safety=120)", "SetParam(Style=Normal)",
                                                          "SetParam(Ponder=false)", "Analyse(0,1)"}));
    // The search after it sends nothing.
    EXPECT_EQ(search(*request), (std::vector<std::string>{"SetStartPosition", "SetInfinite", "Analyse(0,1)"}));
    // The same values again change nothing.
    EXPECT_EQ(adapter.Eng14(&host.header), 3);
    EXPECT_FALSE(adapter.options().anyChanged());
}

TEST_F(AdapterProtocol, Eng14LeavesOptionsOfAnotherTypeUnchanged) {
    ASSERT_EQ(init(), STATUS_OK);
    HostCopy host(adapter.Eng13());
    // 1 is a good value for a check option, but our option is a spin. The type must match before
    // the record is taken, and hostWord is left alone as well.
    host.records[0].type = OPTION_CHECK;
    host.records[0].currentValue = 1;
    host.records[0].hostWord = 5;
    EXPECT_EQ(adapter.Eng14(&host.header), 3);
    EXPECT_EQ(adapter.Eng13()->records[0].currentValue, 100);
    EXPECT_EQ(adapter.Eng13()->records[0].hostWord, 0);
    EXPECT_FALSE(adapter.options().anyChanged());
}

TEST_F(AdapterProtocol, HostOptionRecordsThatAreShortNullOrOutOfRangeAreRefused) {
    ASSERT_EQ(init(), STATUS_OK);
    EXPECT_EQ(adapter.Eng14(nullptr), 0);
    {
        HostCopy host(adapter.Eng13());
        host.header.size = 20;  // a header too short to hold the records' address
        EXPECT_EQ(adapter.Eng14(&host.header), 0);
        host.header.size = sizeof(OptionListHeader);
        host.header.records = nullptr;
        EXPECT_EQ(adapter.Eng14(&host.header), 0);
    }
    {
        HostCopy host(adapter.Eng13());
        host.records[0].size = 20;  // a record too short: skipped
        host.records[0].currentValue = 120;
        host.comboBuffer[1] = 9;  // no such choice
        host.records[2].currentValue = 0;
        host.header.count = 3;
        // Unlike a bad header, a bad record does not refuse the list: the short record and the
        // choice 9 are passed over, and the check value after them is still taken.
        EXPECT_EQ(adapter.Eng14(&host.header), 3);
        EXPECT_EQ(adapter.Eng13()->records[0].currentValue, 100);
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(adapter.Eng13()->records[1].currentValue)[1], 1);
        EXPECT_EQ(adapter.Eng13()->records[2].currentValue, 0);
        // A host with fewer records than ours: only those are read.
        host.records[2].currentValue = 1;
        host.header.count = 2;
        EXPECT_EQ(adapter.Eng14(&host.header), 3);
        // The third record asks for 1 but lies beyond the count of 2, so the 0 taken before stays.
        EXPECT_EQ(adapter.Eng13()->records[2].currentValue, 0);
        // A combo record without its value buffer.
        host.header.count = 3;
        // The word is an address for a combo, so zero means there is no buffer to read, and the
        // record is passed over.
        host.records[1].currentValue = 0;
        EXPECT_EQ(adapter.Eng14(&host.header), 3);
    }
    {
        // Spin values outside the option's range (50..150), the largest words among them.
        HostCopy host(adapter.Eng13());
        host.header.count = 1;
        // 49 and 151 lie one step beyond each end. A refused value leaves the current 100 in
        // place; it is not moved to the nearest bound.
        for (intptr_t outside : {intptr_t{49}, intptr_t{151}, INTPTR_MAX, INTPTR_MIN}) {
            host.records[0].currentValue = outside;
            EXPECT_EQ(adapter.Eng14(&host.header), 3);
            EXPECT_EQ(adapter.Eng13()->records[0].currentValue, 100) << outside;
        }
        // The upper bound itself is accepted, so the range includes it.
        host.records[0].currentValue = 150;
        EXPECT_EQ(adapter.Eng14(&host.header), 3);
        EXPECT_EQ(adapter.Eng13()->records[0].currentValue, 150);
    }
}

TEST_F(AdapterProtocol, BadSearchRequestsAreRefusedWithoutReachingTheEngine) {
    ASSERT_EQ(init(), STATUS_OK);
    EXPECT_TRUE(search(*request).empty());  // an empty board: no kings
    // The host learns of the refusal through a text message, since no search start is sent.
    EXPECT_EQ(count(MESSAGE_TEXT), 1);
    EXPECT_NE(messages.back().text.find("refused"), std::string::npos);
    calls.clear();
    adapter.Eng9(nullptr);
    EXPECT_TRUE(calls.empty());
    request->startPosition = 1;
    // A count that is too large or negative is refused before the position is sent, so not even
    // SetStartPosition is recorded.
    request->moveCount = 600;
    EXPECT_TRUE(search(*request).empty());
    request->moveCount = -5;
    EXPECT_TRUE(search(*request).empty());
    EXPECT_EQ(adapter.Eng4(), 0);
}

TEST_F(AdapterProtocol, NullHostRecordsAreRefusedAtEng1) {
    Records& r = *records;
    EXPECT_EQ(adapter.Eng1(nullptr, &r.move, &r.depth, &r.nodes, &r.hash, 1024), STATUS_INIT_FAILED);
    EXPECT_EQ(adapter.Eng1(&r.mainLine, &r.move, &r.depth, &r.nodes, nullptr, 1024), STATUS_INIT_FAILED);
    // The records are checked before the engine is initialised, so Init is not called and there is
    // nothing to close.
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(adapter.Eng5(), 0);
    // Entries that need an initialised adapter do nothing before it.
    adapter.Eng9(request.get());
    adapter.Eng15();
    adapter.Eng3();
    EXPECT_EQ(adapter.Eng14(nullptr), 0);
    EXPECT_TRUE(calls.empty());
}

TEST_F(AdapterProtocol, EntriesThatAnswerAtAnyTime) {
    EXPECT_EQ(adapter.Eng12(), 0x04002010);
    EXPECT_EQ(adapter.Eng8(), 2400);
    ASSERT_NE(adapter.Eng19(), nullptr);
    // The answers above come without Eng1; those below are read once the engine's entries are
    // bound.
    ASSERT_EQ(init(), STATUS_OK);
    EXPECT_STREQ(adapter.Eng7(), "Fake 1.0");  // bound: the engine's text
    EXPECT_STREQ(adapter.Eng6(), "A + B");
    EXPECT_EQ(adapter.Eng8(), 2400);  // no GetElo entry
    calls.clear();
    adapter.Eng15();
    EXPECT_EQ(calls, (std::vector<std::string>{"ClearHashtable"}));
}

TEST_F(AdapterProtocol, TheEngineFolderFollowsTheEnginesPartOfThePath) {
    // The folder runs up to and including "engines/", and the name is what follows it, subfolder
    // included: "/host/engines/varnek/varnek.eng" gives "varnek/varnek.eng". Without such a part
    // the path divides at its last separator, and a bare file name has an empty folder.
    struct Case {
        const char* path;
        const char* name;
        const char* folder;
    } cases[] = {
        {"/host/engines/Varnek.eng", "Varnek.eng", "/host/engines/"},
        {"/host/engines/varnek/varnek.eng", "varnek/varnek.eng", "/host/engines/"},
        {"/opt/plugins/varnek.eng", "varnek.eng", "/opt/plugins/"},
        {"varnek.eng", "varnek.eng", ""},
    };
    for (const Case& c : cases) {
        adapter.setModulePath(c.path);
        EXPECT_EQ(adapter.moduleName(), c.name) << c.path;
        EXPECT_EQ(adapter.engineFolder(), c.folder) << c.path;
    }
    EXPECT_EQ(engineLibraryPath("/x/Varnek.eng"), "/x/Varnek.dll");
    // With a normal path the three letters after the dot become "dll"; a text too short for that
    // gets them added.
    EXPECT_EQ(engineLibraryPath("ab"), "abdll");
}

}  // namespace
}  // namespace varnek::adapter
