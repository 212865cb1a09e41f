/*
 * Answers from the POSIX clock, sysconf, a compiler atomic and the scheduler, with no state kept
 * here.
 */
#include "platform/system.h"

#include <sched.h>
#include <time.h>
#include <unistd.h>

namespace varnek::platform {

uint32_t tickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Computed in 64 bits, then cut to 32: the count wraps after about 49.7 days.
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

int processorCount() {
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count < 1 ? 1 : static_cast<int>(count);
}

int32_t atomicExchange(volatile int32_t* word, int32_t value) {
    return __atomic_exchange_n(word, value, __ATOMIC_SEQ_CST);
}

void yieldProcessor() { sched_yield(); }

}  // namespace varnek::platform
