// The host's search request through the adapter's protocol entries: the input's bytes are the
// request record (a short input leaves the rest of it zero, a long one is cut), handed to Eng9
// of an adapter initialised by Eng1 on the linked engine and closed by Eng2 afterwards.
//
// The engine is the real one, but every search is one of depth 1 without pondering, whatever
// clock the request names (its clock setters still run first); it stays started from one input
// to the next (fuzz_support.h). Checked: a refused request
// reaches the engine not at all; an accepted one sends a position text the engine accepts;
// the adapter is idle again when Eng9 returns.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "adapter/host/adapter.h"
#include "adapter/host/think_request.h"
#include "engine/board/position_check.h"
#include "host/pellix32/pellix32.h"
#include "tests/fuzz/targets/fuzz_support.h"
#include "tests/fuzz/targets/fuzz_targets.h"

namespace varnek::fuzz {
namespace {

using adapter::ThinkRequest;

constexpr const char* TARGET = "host_records";
constexpr int32_t HASH_KILOBYTES = 1024;

// What reached the engine during one request.
struct EngineCalls {
    int positions = 0, moves = 0, searches = 0;
    std::string refusedText;  // a position text the engine's check refused
} calls;

void setPosition(const char* text) {
    ++calls.positions;
    if (!checkPositionText(text).empty()) calls.refusedText = text;
    ::VarnekSetPosition(text);
}
void setStartPosition() {
    ++calls.positions;
    ::VarnekSetStartPosition();
}
void enterMove(const char* text) {
    ++calls.moves;
    ::VarnekEnterMove(text);
}
void analyseBriefly(int32_t, int32_t lines) {
    ++calls.searches;
    ::VarnekSetDepth(1);
    ::VarnekAnalyse(0, lines);
}

adapter::EngineTable linkedEngine() {
    adapter::EngineTable t;
    t.Init = keptEngineInit, t.Quit = keptEngineQuit, t.StopAnalyse = ::VarnekStopAnalyse, t.Analyse = analyseBriefly;
    t.PonderingOff = ::VarnekPonderingOff, t.NextBest = ::VarnekNextBest, t.ClearHashtable = ::VarnekClearHashtable;
    t.SetTime = ::VarnekSetTime, t.SetInfinite = ::VarnekSetInfinite, t.SetDepth = ::VarnekSetDepth;
    t.SetBlitz = ::VarnekSetBlitz, t.SetUsed = ::VarnekSetUsed, t.SetPosition = setPosition;
    t.SetStartPosition = setStartPosition, t.EnterMove = enterMove, t.GetVersion = ::VarnekGetVersion;
    t.GetAuthor = ::VarnekGetAuthor, t.GetParamList = ::VarnekGetParamList, t.SetParam = ::VarnekSetParam;
    return t;
}

// The host's records the adapter reports into.
struct Records {
    adapter::MainLineRecord mainLine{};
    adapter::MoveRecord move{};
    adapter::DepthRecord depth{};
    adapter::NodesRecord nodes{};
    adapter::HashRecord hash{};
};

std::string searchRequest(adapter::Adapter& adapter, ThinkRequest& request) {
    const ThinkRequest original = request;
    const bool refused = adapter::requestRefusal(request) != nullptr;
    calls = EngineCalls{};
    adapter.Eng9(&request);
    if (adapter.Eng4() != 0) return "still thinking after Eng9";
    if (refused) {
        if (calls.positions || calls.moves || calls.searches) return "a refused request reached the engine";
        if (std::memcmp(&original, &request, sizeof request) != 0) return "a refused request was changed";
        return "";
    }
    if (!calls.refusedText.empty()) return "the engine refuses the position text \"" + calls.refusedText + "\"";
    if (calls.positions != 1) return "the position was sent " + std::to_string(calls.positions) + " times";
    if (calls.moves > request.moveCount) return "more moves sent than the request holds";
    if (calls.searches > 1) return "more than one search";
    return "";
}

}  // namespace

int hostRecords(const uint8_t* data, size_t size) {
    static const adapter::EngineTable engine = linkedEngine();
    auto request = std::make_unique<ThinkRequest>();
    std::memcpy(request.get(), data, std::min(size, sizeof(ThinkRequest)));

    // The adapter as the host loads it from the engines folder, its ini files in the scratch folder.
    const std::string folder = emptyFolder("host");
    ScopedEnvironment iniFolder("VARNEK_INI_DIR", folder);
    std::filesystem::create_directories(folder + "/engines");
    adapter::Adapter& adapter = adapter::theAdapter();
    adapter.setModulePath(folder + "/engines/varnek.eng");
    adapter.useEngineTable(&engine);
    Pellix32SetReceiver(nullptr, nullptr);
    auto records = std::make_unique<Records>();
    Records& r = *records;
    if (adapter.Eng1(&r.mainLine, &r.move, &r.depth, &r.nodes, &r.hash, HASH_KILOBYTES) != adapter::STATUS_OK) {
        adapter.useEngineTable(nullptr);
        return reportFault(TARGET, "Eng1 failed");
    }
    const std::string fault = searchRequest(adapter, *request);
    adapter.Eng2();
    adapter.useEngineTable(nullptr);
    return fault.empty() ? 0 : reportFault(TARGET, fault);
}

}  // namespace varnek::fuzz
