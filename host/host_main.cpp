// The stand-in host: loads Varnek.eng as the Windows host does, initialises it with its
// records, sets options, lets it search one request and shows what the host's user would see.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/host_arguments.h"
#include "host/host_display.h"
#include "host/pellix32/pellix32.h"
#include "host/request_builder.h"
#include "platform/dynamic_library.h"
#include "platform/module_path.h"

namespace varnek::host {
namespace {

using namespace varnek::adapter;

constexpr int EXIT_BAD_INPUT = 2, EXIT_NO_ADAPTER = 3;

// The protocol entries the host calls.
struct AdapterEntries {
    int32_t (*Eng1)(MainLineRecord*, MoveRecord*, DepthRecord*, NodesRecord*, HashRecord*, int32_t, int32_t, int32_t);
    int32_t (*Eng2)();
    void (*Eng3)();
    const char* (*Eng6)();
    const char* (*Eng7)();
    int32_t (*Eng8)();
    void (*Eng9)(ThinkRequest*);
    void (*Eng10)();
    int32_t (*Eng12)();
    OptionListHeader* (*Eng13)();
    int32_t (*Eng14)(const OptionListHeader*);
    void (*Eng15)();
};

// Function is deduced from the field, so the field's declared type alone decides how the symbol is
// called. The cast checks nothing: a signature in AdapterEntries that differs from the adapter's
// would still load and then misbehave when called.
template <typename Function>
bool entry(const platform::DynamicLibrary& library, const char* name, Function& f) {
    f = reinterpret_cast<Function>(library.symbol(name));
    return f != nullptr;
}

std::string adapterPath() {
    // A variable that is set but empty counts as not set.
    if (const char* path = std::getenv("VARNEK_ADAPTER"); path && *path) return path;
    const std::string self = platform::modulePathOf(reinterpret_cast<const void*>(&adapterPath));
    const std::string engines = std::string("engines") + platform::pathSeparator() + "Varnek.eng";
    // Cuts the file name but keeps the separator: "/opt/bin/host" gives
    // "/opt/bin/engines/Varnek.eng". Without a separator, npos + 1 wraps to 0 and the path becomes
    // relative.
    return self.substr(0, self.find_last_of(platform::pathSeparator()) + 1) + engines;
}

// The host's own copies of the option records, as the host edits them.
struct HostOptions {
    std::vector<OptionRecord> records;
    std::vector<std::vector<uint8_t>> choiceBuffers;  // one per record (combo: its current value)
    OptionListHeader header{};
};

// Copies the list deeply enough that setOption can edit it without touching the adapter's memory.
// A null list gives an empty copy, in which setOption then finds no name.
HostOptions copyOptions(const OptionListHeader* ours) {
    HostOptions copy;
    if (!ours || !ours->records) return copy;
    copy.records.assign(ours->records, ours->records + ours->count);
    copy.choiceBuffers.resize(copy.records.size());
    for (size_t i = 0; i < copy.records.size(); ++i) {
        OptionRecord& r = copy.records[i];
        if (r.type != OPTION_COMBO) continue;
        // For a combo, currentValue is a pointer kept in an integer. Its dataSize bytes are copied
        // and the record is pointed at the copy; otherwise a new choice would be written straight
        // into the adapter's buffer.
        const auto* buffer = reinterpret_cast<const uint8_t*>(r.currentValue);
        copy.choiceBuffers[i].assign(buffer, buffer + r.dataSize);
        r.currentValue = reinterpret_cast<intptr_t>(copy.choiceBuffers[i].data());
    }
    copy.header = *ours;
    // The header and the combo records now point into this object's own vectors. Returning it is
    // fine, since a moved vector keeps its storage, but a copied HostOptions would still point
    // into the one it came from.
    copy.header.records = copy.records.data();
    return copy;
}

// NAME=VALUE into the host's copy; answers the reason when it cannot be set.
std::string setOption(HostOptions& options, const std::string& name, const std::string& value) {
    for (size_t i = 0; i < options.records.size(); ++i) {
        OptionRecord& r = options.records[i];
        // The name is taken by its stored length, so the match does not rely on a terminating
        // zero.
        if (name != std::string(r.name, r.nameLength)) continue;
        if (r.type == OPTION_CHECK) {
            if (value != "true" && value != "false") return "option " + name + " takes true or false";
            r.currentValue = value == "true";
        } else if (r.type == OPTION_SPIN) {
            char* end = nullptr;
            const long v = std::strtol(value.c_str(), &end, 10);
            // The empty test is needed because strtol on "" leaves *end at zero, which would pass
            // as the number 0.
            if (value.empty() || *end || v < r.minimum || v > r.maximum)
                return "option " + name + " takes a number from " + std::to_string(r.minimum) + " to " +
                       std::to_string(r.maximum);
            r.currentValue = v;
        } else {
            uint8_t* buffer = options.choiceBuffers[i].data();
            // Byte 0 is the number of choices, byte 1 the current index, and from byte 2 each
            // choice is a length byte followed by its text. With 2, 0, 3 "Off", 2 "On", the value
            // "On" fails at k = 0, at moves on by 1 + 3, and k = 1 matches and goes into byte 1.
            const uint8_t* at = buffer + 2;
            for (int k = 0; k < buffer[0]; at += 1 + at[0], ++k)
                if (value == std::string(reinterpret_cast<const char*>(at + 1), at[0])) {
                    buffer[1] = static_cast<uint8_t>(k);
                    return {};
                }
            return "option " + name + " has no choice \"" + value + "\"";
        }
        return {};
    }
    return "no option named \"" + name + "\"";
}

int run(int argc, char** argv) {
    // 1. Arguments, position and moves: nothing reaches the adapter before they are sound.
    std::string error;
    const std::optional<HostArguments> arguments = parseHostArguments(argc, argv, error);
    if (!arguments) {
        std::fprintf(stderr, "varnek analyse: %s\n%s", error.c_str(), HOST_USAGE);
        return EXIT_BAD_INPUT;
    }
    auto request = std::make_unique<ThinkRequest>();
    if (std::string why = buildRequest(*arguments, *request); !why.empty()) {
        std::fprintf(stderr, "varnek analyse: %s\n", why.c_str());
        return EXIT_BAD_INPUT;
    }

    // 2. The adapter, loaded as the host loads it.
    platform::DynamicLibrary library;
    AdapterEntries eng{};
    const std::string path = adapterPath();
    if (!library.open(path)) {
        std::fprintf(stderr, "varnek analyse: cannot load %s: %s\n", path.c_str(), library.error().c_str());
        return EXIT_NO_ADAPTER;
    }
    // Stops at the first missing entry, so past this point every pointer in eng is set and can be
    // called without a test.
    if (!entry(library, "Eng1", eng.Eng1) || !entry(library, "Eng2", eng.Eng2) || !entry(library, "Eng3", eng.Eng3) ||
        !entry(library, "Eng6", eng.Eng6) || !entry(library, "Eng7", eng.Eng7) || !entry(library, "Eng8", eng.Eng8) ||
        !entry(library, "Eng9", eng.Eng9) || !entry(library, "Eng10", eng.Eng10) ||
        !entry(library, "Eng12", eng.Eng12) || !entry(library, "Eng13", eng.Eng13) ||
        !entry(library, "Eng14", eng.Eng14) || !entry(library, "Eng15", eng.Eng15)) {
        std::fprintf(stderr, "varnek analyse: %s lacks a protocol entry\n", path.c_str());
        return EXIT_NO_ADAPTER;
    }
    std::printf("engine %s by %s, strength %d, protocol 0x%08x\n", eng.Eng7(), eng.Eng6(), eng.Eng8(),
                static_cast<unsigned>(eng.Eng12()));

    // 3. Initialise with the host's records; every message arrives at the display.
    auto records = std::make_unique<HostRecords>();
    records->mainLine.head.wordA = 1, records->mainLine.head.wordB = 101;
    records->move.head.wordA = 2, records->move.head.wordB = 102;
    records->depth.head.wordA = 3, records->depth.head.wordB = 103;
    records->nodes.head.wordA = 4, records->nodes.head.wordB = 104;
    HostDisplay display(*records, arguments->verbose, stdout);
    // Set before Eng1 so that messages sent during initialisation are already shown.
    Pellix32SetReceiver(HostDisplay::receive, &display);
    // The adapter takes the hash size in kilobytes: 16 MB becomes 16384. The parser's limit of 1
    // << 20 MB gives 1 << 30, which still fits an int32_t.
    const int32_t status = eng.Eng1(&records->mainLine, &records->move, &records->depth, &records->nodes,
                                    &records->hash, arguments->hashMegabytes * 1024, 0, 0);
    if (status != 0) {
        std::fprintf(stderr, "varnek analyse: the adapter answered %d to initialisation\n", status);
        // display is a local object, so the receiver is cleared on each way out from here on; a
        // later message would otherwise reach a destroyed display.
        Pellix32SetReceiver(nullptr, nullptr);
        return EXIT_NO_ADAPTER;
    }
    std::printf("hash %d kB\n", records->hash.allocatedKilobytes);

    // 4. Options: read, changed in the host's copy, handed back.
    HostOptions options = copyOptions(eng.Eng13());
    // Applied in command-line order, so the last setting of a name wins. One refusal ends the run
    // before Eng14, and none of the changes reach the engine.
    for (const auto& [name, value] : arguments->options) {
        if (std::string why = setOption(options, name, value); !why.empty()) {
            std::fprintf(stderr, "varnek analyse: %s\n", why.c_str());
            eng.Eng2();
            Pellix32SetReceiver(nullptr, nullptr);
            return EXIT_BAD_INPUT;
        }
    }
    if (!arguments->options.empty()) eng.Eng14(&options.header);

    // 5. The search on its own thread; this thread keeps the host's clock and stops it.
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread searching([&] {
        eng.Eng9(request.get());
        // done changes under the mutex, so the waiting thread cannot test it and fall asleep
        // between the change and the notification.
        std::lock_guard lock(mutex);
        done = true;
        ended.notify_all();
    });
    const double stopAfter = arguments->stopAfter();
    {
        std::unique_lock lock(mutex);
        // True when the search has ended, false when the time ran out first. Zero or less waits
        // without limit. Testing done covers spurious wakeups and a search that finished before
        // the wait began.
        auto wait = [&](double seconds) {
            if (seconds <= 0) return ended.wait(lock, [&] { return done; }), true;
            return ended.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return done; });
        };
        // Pondering splits the time in half: with the default 5 seconds the hit comes at 2.5 and
        // the stop 2.5 later. If the search ends in the first half, Eng10 is skipped and the next
        // wait returns at once.
        if (arguments->ponder && !wait(stopAfter / 2)) {
            std::printf("ponder hit\n");
            eng.Eng10();
        }
        if (!wait(arguments->ponder ? stopAfter / 2 : stopAfter)) {
            std::printf("stop\n");
            eng.Eng3();
        }
    }
    // The display's best line is written on the searching thread without a lock, so it may be read
    // only after this join.
    searching.join();

    // 6. The result, then the host closes the engine.
    std::printf("best %s\n", display.bestLine().empty() ? "(none)" : display.bestLine().c_str());
    // The receiver is cleared last, so messages sent while the engine closes still find the
    // display alive.
    eng.Eng15();
    eng.Eng2();
    Pellix32SetReceiver(nullptr, nullptr);
    return 0;
}

}  // namespace
}  // namespace varnek::host

int main(int argc, char** argv) { return varnek::host::run(argc, argv); }
