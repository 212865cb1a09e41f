/*
 * Keeps what outlives a single fuzz input: the fault handler, two started engines and the scratch
 * folder. Front ends start an engine through keptEngineInit or keptSessionEngine, which compare
 * the requested settings with those of the kept one and either reset it or build another. The two
 * engines are held separately, and stopKeptEngine lets go of both. Faults pass through reportFault
 * to whichever handler is installed. All of this is plain process-wide state without locks.
 */
#include "tests/fuzz/targets/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "tests/fuzz/targets/fuzz_targets.h"

// The sanitizers' summary line, which reaches the fuzzer's log even when the program's error
// stream is closed (-close_fd_mask); a weak reference, null without sanitizers.
extern "C" void __sanitizer_report_error_summary(const char* summary) __attribute__((weak));

namespace varnek::fuzz {
namespace {

void abortOnFault(const char* target, const std::string& fault) {
    const std::string message = "fuzz target " + std::string(target) + ": " + fault;
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    // Without a sanitizer the weak symbol's address is null, so it must be tested before the call.
    if (__sanitizer_report_error_summary) __sanitizer_report_error_summary(message.c_str());
    std::abort();
}

// Never null: setFaultHandler puts abortOnFault in place of a null handler, so reportFault calls
// it unchecked.
FaultHandler faultHandler = abortOnFault;

// The scratch folder, made on first use and removed with the process's static objects.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "varnek-fuzz-XXXXXX").string();
        // mkdtemp overwrites the six X's in place, so it needs a writable, null-terminated copy of
        // the pattern.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        // When mkdtemp fails the path stays empty, and the destructor then removes nothing.
        if (mkdtemp(buffer.data())) path_ = buffer.data();
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The settings the kept engine was started with.
struct EngineStart {
    int32_t hashKilobytes = 0, tablebasePieces = 0, logOn = 0;
    CallbackRecord callbacks{};
    std::string folder;
    bool operator==(const EngineStart& o) const {
        return hashKilobytes == o.hashKilobytes && tablebasePieces == o.tablebasePieces && logOn == o.logOn &&
               std::memcmp(&callbacks, &o.callbacks, sizeof callbacks) == 0 && folder == o.folder;
    }
};
struct KeptEngine {
    bool running = false;
    EngineStart start;
    int32_t allocated = 0;
} kept;

// The engine the UCI sessions share, with the settings it was built with (its observer aside).
struct KeptSessionEngine {
    std::shared_ptr<Engine> engine;
    EngineSettings settings;
    // False while no engine is held, so the first session and the first one after stopKeptEngine
    // build their own. The observer is left out of the comparison because keptSessionEngine sets
    // it anew on reuse.
    bool serves(const EngineSettings& s) const {
        return engine && s.hashKilobytes == settings.hashKilobytes && s.folder == settings.folder &&
               s.log == settings.log && s.tablebasePieces == settings.tablebasePieces &&
               s.processors == settings.processors &&
               std::memcmp(&s.callbacks, &settings.callbacks, sizeof s.callbacks) == 0;
    }
} keptForSessions;

}  // namespace

int32_t keptEngineInit(int32_t hashKilobytes, const CallbackRecord* callbacks, const char* folder,
                       int32_t tablebasePieces, int32_t logOn, int32_t processors) {
    EngineStart start;
    start.hashKilobytes = hashKilobytes, start.tablebasePieces = tablebasePieces, start.logOn = logOn;
    // A null record leaves the zeroed callbacks in place, so two starts without callbacks compare
    // equal byte for byte.
    if (callbacks) std::memcpy(&start.callbacks, callbacks, sizeof start.callbacks);
    start.folder = folder ? folder : "";
    if (kept.running && kept.start == start) {
        ::VarnekClearHashtable();
        ::VarnekSetStartPosition();
        return kept.allocated;
    }
    // The result is stored because a later start with equal settings returns it without calling
    // VarnekInit again.
    kept.allocated = ::VarnekInit(hashKilobytes, callbacks, folder, tablebasePieces, logOn, processors);
    kept.start = start;
    kept.running = true;
    return kept.allocated;
}

// Deliberately empty: kept.running stays true, which lets the next keptEngineInit reuse the
// engine.
void keptEngineQuit() {}

std::shared_ptr<Engine> keptSessionEngine(const EngineSettings& settings) {
    KeptSessionEngine& shared = keptForSessions;
    if (shared.serves(settings)) {
        // An earlier session may have left its own observer, table entries, thread count and
        // position, so each is set again before the engine is handed out.
        shared.engine->setObserver(settings.observer);
        shared.engine->clearHash();
        shared.engine->setThreads(1);
        shared.engine->setStartPosition();
        return shared.engine;
    }
    // Lets go of the old engine before building the new one, so both need not exist at once; a
    // session that still holds it keeps it alive.
    shared.engine.reset();
    shared.engine = std::make_shared<Engine>(settings);
    // Recorded only after construction. If the constructor throws, the engine pointer is still
    // null and serves() refuses the old settings.
    shared.settings = settings;
    return shared.engine;
}

// A second call does nothing more, since the flag is cleared and the pointer is already empty.
void stopKeptEngine() {
    if (kept.running) ::VarnekQuit();
    kept.running = false;
    keptForSessions.engine.reset();
}

void setFaultHandler(FaultHandler handler) { faultHandler = handler ? handler : abortOnFault; }

int reportFault(const char* target, const std::string& fault) {
    faultHandler(target, fault);
    return 0;
}

std::vector<std::string> inputLines(const uint8_t* data, size_t size, size_t maxLines) {
    std::vector<std::string> lines;
    const char* text = reinterpret_cast<const char*>(data);
    size_t start = 0;
    while (start < size && lines.size() < maxLines) {
        size_t end = start;
        while (end < size && text[end] != '\n') ++end;
        // Built from pointer and length, so zero bytes stay in the line. The text "a\n\nb" gives
        // "a", "" and "b"; "a\n" gives only "a", because start then equals size.
        lines.emplace_back(text + start, end - start);
        start = end + 1;
    }
    return lines;
}

const std::string& scratchFolder() {
    static ScratchFolder folder;
    return folder.path();
}

std::string emptyFolder(const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(scratchFolder()) / name;
    std::error_code ignored;
    // Clears what the previous input wrote, so that no input sees another's files.
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder, ignored);
    return folder.string();
}

ScopedEnvironment::ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    // The old value is copied at once, as setenv may invalidate the pointer from getenv. The flag
    // tells a variable that was set but empty from one that was unset, which the destructor must
    // remove again.
    if (const char* old = std::getenv(name)) hadValue_ = true, saved_ = old;
    setenv(name, value.c_str(), 1);
}

ScopedEnvironment::~ScopedEnvironment() {
    if (hadValue_)
        setenv(name_.c_str(), saved_.c_str(), 1);
    else
        unsetenv(name_.c_str());
}

}  // namespace varnek::fuzz
