// The engine library as the adapter sees it: the library handle and the twenty functions it
// looks up by the name "Varnek" plus a suffix. An entry the library lacks stays null.
#pragma once

#include <cstdint>
#include <string>

#include "engine/interface/varnek_api.h"
#include "platform/dynamic_library.h"

namespace varnek::adapter {

struct EngineTable {
    int32_t (*Init)(int32_t, const CallbackRecord*, const char*, int32_t, int32_t, int32_t) = nullptr;
    void (*Quit)() = nullptr;
    void (*StopAnalyse)() = nullptr;
    void (*Analyse)(int32_t, int32_t) = nullptr;
    void (*PonderingOff)() = nullptr;
    void (*NextBest)() = nullptr;
    void (*ClearHashtable)() = nullptr;
    void (*SetTime)(int32_t, int32_t) = nullptr;
    void (*SetInfinite)() = nullptr;
    void (*SetDepth)(int32_t) = nullptr;
    void (*SetBlitz)(int32_t, int32_t) = nullptr;
    void (*SetUsed)(int32_t, int32_t) = nullptr;
    void (*SetPosition)(const char*) = nullptr;
    void (*SetStartPosition)() = nullptr;
    void (*EnterMove)(const char*) = nullptr;
    const char* (*GetVersion)() = nullptr;
    const char* (*GetAuthor)() = nullptr;
    int32_t (*GetElo)() = nullptr;
    const char* const* (*GetParamList)() = nullptr;
    void (*SetParam)(const char*, const char*) = nullptr;
};

// The loaded engine library with its table; empty while unbound.
class EngineBinding {
public:
    // Loads the library and looks the names up; false, with nothing kept, when the library cannot
    // be loaded or lacks a needed name.
    bool bind(const std::string& libraryPath);
    // Uses a table of functions that live elsewhere instead of a library (tests).
    void bindTable(const EngineTable& table);
    void unbind();
    bool isBound() const { return bound_; }
    const EngineTable& table() const { return table_; }

private:
    platform::DynamicLibrary library_;
    EngineTable table_;
    bool bound_ = false;
};

// The engine library's path from the adapter's own: its last three characters replaced by "dll".
std::string engineLibraryPath(const std::string& modulePath);

}  // namespace varnek::adapter
