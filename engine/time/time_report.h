// How the clock code reports: most texts go to ShowText as they are and to the log with a line
// feed; durations are shown as minutes and seconds.
#pragma once

#include <cstdint>

namespace varnek {

class EngineController;

// The formatted text to ShowText, and the same with "\n" to the log.
void ReportBoth(EngineController& ctl, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A duration in hundredths of a second as the two numbers of "%d:%02d".
struct MinutesSeconds {
    int minutes, seconds;
};
inline MinutesSeconds minutesSeconds(int64_t centiseconds) {
    return {static_cast<int>(centiseconds / 6000), static_cast<int>(centiseconds / 100 % 60)};
}

}  // namespace varnek
