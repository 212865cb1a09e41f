// The adapter's state and its protocol entries: what the host calls (Eng1 ... Eng19) and what
// the engine calls back while it searches (ShowNodes ... ShowText). One instance per loaded
// adapter; the plain exported functions forward to it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "adapter/host/engine_options.h"
#include "adapter/host/engine_table.h"
#include "adapter/host/host_records.h"
#include "adapter/host/search_relay.h"

namespace varnek::adapter {

// Eng1's answers.
inline constexpr int32_t STATUS_OK = 0, STATUS_BUSY = 1, STATUS_INIT_FAILED = 2, STATUS_NO_ENGINE = 9;
inline constexpr int32_t PROTOCOL_VERSION = 0x04002010;  // Eng12
inline constexpr int32_t DEFAULT_ELO = 2400;
inline constexpr int MAX_PROCESSORS = 4;

class Adapter {
public:
    // Taken when the adapter is loaded: its own file path.
    void setModulePath(const std::string& path);
    const std::string& modulePath() const { return modulePath_; }
    const std::string& moduleName() const { return moduleName_; }
    // The folder of the engine library and its Engines.ini, ending with a separator.
    std::string engineFolder() const;
    // Replaces the engine library by a table of functions that live elsewhere (tests); nullptr
    // goes back to loading the library.
    void useEngineTable(const EngineTable* table) { injected_ = table; }

    int32_t Eng1(MainLineRecord* mainLine, MoveRecord* move, DepthRecord* depth, NodesRecord* nodes, HashRecord* hash,
                 int32_t hashKilobytes);
    int32_t Eng2();
    void Eng3();
    int32_t Eng4() const { return thinking_; }
    int32_t Eng5() const { return initialised_; }
    const char* Eng6();
    const char* Eng7();
    int32_t Eng8() const;
    void Eng9(ThinkRequest* request);
    void Eng10();
    void Eng11();
    int32_t Eng12() const { return PROTOCOL_VERSION; }
    OptionListHeader* Eng13();
    int32_t Eng14(const OptionListHeader* host);
    void Eng15();
    void* Eng19() const;

    void ShowNodes(int64_t nodes);
    void ShowDepth(int32_t depth, int32_t selectiveDepth);
    void ShowMove(const char* move, int32_t number, int32_t count);
    void ShowMainline(const char* line, int32_t score);
    void ShowText(const char* message);

    int lastDepth() const { return lastDepth_; }
    int linesReported() const { return lines_.size(); }
    const TextRing& textRing() const { return texts_; }
    const OptionTable& options() const { return options_; }

private:
    bool bindEngine();
    // The version or author text when the engine is not bound: the library is loaded for the call only.
    const char* engineText(const char* suffix, std::string& cache, const char* fallback);
    void send(int32_t code, const HostRecordHead* record, void* data);
    uint32_t secondsSinceStart() const;
    void refuseRequest(const char* reason);

    std::string modulePath_, moduleName_;
    volatile int32_t initialised_ = 0;
    std::atomic<int32_t> thinking_{0}, stopSent_{0}, ponderAllowed_{1};
    int linesWanted_ = 1;
    uint32_t startTicks_ = 0;
    int lastDepth_ = 0;  // of the latest ShowDepth, kept from one search to the next

    MainLineRecord* mainLine_ = nullptr;
    MoveRecord* moveRecord_ = nullptr;
    DepthRecord* depthRecord_ = nullptr;
    NodesRecord* nodesRecord_ = nullptr;
    HashRecord* hashRecord_ = nullptr;

    CallbackRecord callbacks_{};
    EngineBinding engine_;
    const EngineTable* injected_ = nullptr;
    TextRing texts_;
    LineTable lines_;
    OptionTable options_;
    std::string authorCache_, versionCache_;
};

// The adapter of this module, which the callbacks and exports reach.
Adapter& theAdapter();

// The author credit when no engine answers.
inline constexpr const char* ADAPTER_AUTHOR = "Ilse Varnek + Tomas Brenner";
inline constexpr size_t TEXT_CACHE_SIZE = 128;

}  // namespace varnek::adapter
