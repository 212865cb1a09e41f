// The operating system's clock, processor count and the few atomic operations the adapter needs.
#pragma once

#include <cstdint>

namespace varnek::platform {

// Milliseconds of a monotonic clock; wraps like the system tick count (only differences count).
uint32_t tickCount();
// Processors the system offers, at least 1.
int processorCount();
// Stores value in word and answers the former value, as one atomic operation.
int32_t atomicExchange(volatile int32_t* word, int32_t value);
// Gives the rest of this thread's time slice to another thread.
void yieldProcessor();

}  // namespace varnek::platform
