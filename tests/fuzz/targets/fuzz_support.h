// What the fuzz targets share: reporting a broken check, cutting an input into lines, and a
// scratch folder of the process for the files a target writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/interface/engine.h"
#include "engine/interface/varnek_api.h"

namespace varnek::fuzz {

// Hands the fault to the installed handler; answers 0 so that a target can return it.
int reportFault(const char* target, const std::string& fault);

// The input's lines, split at line feeds, at most maxLines of them (the rest is ignored).
std::vector<std::string> inputLines(const uint8_t* data, size_t size, size_t maxLines);

// A folder of this process under the system's temporary folder, removed when the process ends.
const std::string& scratchFolder();
// A sub-folder of the scratch folder, emptied (created when missing).
std::string emptyFolder(const std::string& name);

// The linked engine's start and end for the front ends under test, in the place of VarnekInit
// and VarnekQuit. Building the engine's tables at each start would take most of an input's
// time, so the engine stays started between inputs: a start with the same settings as the
// running engine's only empties its tables and sets the start position, and the end is left
// to the next start with other settings or to stopKeptEngine().
int32_t keptEngineInit(int32_t hashKilobytes, const CallbackRecord* callbacks, const char* folder,
                       int32_t tablebasePieces, int32_t logOn, int32_t processors);
void keptEngineQuit();
// Ends the engine kept for the exports and the one kept for UCI sessions.
void stopKeptEngine();

// The same for the UCI sessions' engines (an EngineSource): the kept engine is handed out again,
// its tables cleared and at the start position, while the settings stay.
std::shared_ptr<Engine> keptSessionEngine(const EngineSettings& settings);

// Sets an environment variable for a scope and restores the value it had.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_, saved_;
    bool hadValue_ = false;
};

}  // namespace varnek::fuzz
