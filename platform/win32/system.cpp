/*
 * Maps each call onto a Win32 function, with no state kept here.
 */
#include "platform/system.h"

#include <windows.h>

namespace varnek::platform {

// GetTickCount wraps after about 49.7 days, so compare two counts by their unsigned difference.
uint32_t tickCount() { return static_cast<uint32_t>(GetTickCount()); }

int processorCount() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors < 1 ? 1 : static_cast<int>(info.dwNumberOfProcessors);
}

int32_t atomicExchange(volatile int32_t* word, int32_t value) {
    return static_cast<int32_t>(InterlockedExchange(reinterpret_cast<volatile LONG*>(word), value));
}

void yieldProcessor() { SwitchToThread(); }

}  // namespace varnek::platform
