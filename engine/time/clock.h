// The one place the engine reads the time: a clock in hundredths of a second. The search's
// limits are absolute values of it, so only differences of its readings carry meaning.
#pragma once

#include <cstdint>

namespace varnek {

class Clock {
public:
    virtual ~Clock() = default;
    // Hundredths of a second since the clock's own origin; never decreases.
    virtual uint64_t now() const = 0;
};

// The real clock, read with millisecond resolution. It is the monotonic clock of the machine,
// not the calendar: setting the system time during a search must neither end the search at
// once nor let it run on past its limits.
uint64_t CurrentCentiseconds();
const Clock& wallClock();

}  // namespace varnek
