#include "engine/time/clock.h"

#include <chrono>

namespace varnek {

namespace {

class SteadyClock final : public Clock {
public:
    uint64_t now() const override { return CurrentCentiseconds(); }
};

}  // namespace

// Whole milliseconds first, so that the reading is seconds * 100 + milliseconds / 10.
uint64_t CurrentCentiseconds() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    return static_cast<uint64_t>(ms) / 10;
}

const Clock& wallClock() {
    static const SteadyClock clock;
    return clock;
}

}  // namespace varnek
