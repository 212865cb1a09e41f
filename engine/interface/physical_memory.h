// The one question the engine asks the operating system about its machine: how much physical
// memory there is, so that a hash request far beyond it is capped instead of paged.
#pragma once

#include <cstdint>

namespace varnek {

// Bytes of physical memory of the machine, 0 when the system does not say.
uint64_t physicalMemoryBytes();

}  // namespace varnek
