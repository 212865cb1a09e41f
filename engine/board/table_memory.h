// Entry arrays of the hash tables and caches.
//
// The machine may not grant what the hash budget asks for (a 32-bit process, a busy host). A
// refused request is retried with half the entries until one succeeds, so a large budget ends
// in a smaller working table, never in a crash. Tests cap the size of a single request to walk
// that path without really running out of memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace varnek {

// Allocates `count` entries of `entrySize` bytes, halving `count` until the request is granted.
// On return `count` is the number of entries taken: 0, with a null result, when not even one
// entry could be had. The memory is not initialised; release it with freeTableEntries.
void* allocateTableEntries(size_t entrySize, uint32_t& count);
void freeTableEntries(void* entries);

// Requests of more bytes than this are refused as if the system had no memory for them.
// NO_TABLE_REQUEST_LIMIT (the default) passes every request to the system.
inline constexpr size_t NO_TABLE_REQUEST_LIMIT = SIZE_MAX;
void setTableRequestLimit(size_t bytes);
size_t tableRequestLimit();

}  // namespace varnek
