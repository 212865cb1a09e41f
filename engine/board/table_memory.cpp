#include "engine/board/table_memory.h"

#include <atomic>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>

#include <cstdlib>
#endif

namespace varnek {

namespace {

std::atomic<size_t> requestLimit{NO_TABLE_REQUEST_LIMIT};

#if defined(__linux__)
// Every probe of a large table lands on a random page, so with small pages nearly every probe
// also misses the TLB. Tables of a huge page or more are aligned to huge pages and the kernel is
// asked to back them so (it falls back to small pages when it has none to give).
constexpr size_t HUGE_PAGE_BYTES = size_t{2} << 20;
constexpr size_t CACHE_LINE_BYTES = 64;

void* systemAllocate(size_t bytes) {
    const bool large = bytes >= HUGE_PAGE_BYTES;
    void* entries = nullptr;
    if (posix_memalign(&entries, large ? HUGE_PAGE_BYTES : CACHE_LINE_BYTES, bytes) != 0) return nullptr;
    if (large) madvise(entries, bytes, MADV_HUGEPAGE);
    return entries;
}
void systemFree(void* entries) { std::free(entries); }
#else
void* systemAllocate(size_t bytes) { return ::operator new(bytes, std::nothrow); }
void systemFree(void* entries) { ::operator delete(entries); }
#endif

void* tryAllocate(size_t entrySize, uint32_t count) {
    // A count whose byte size does not fit a size_t (a 32-bit build with a large budget) is a
    // request no system can grant.
    if (count > SIZE_MAX / entrySize) return nullptr;
    size_t bytes = entrySize * count;
    if (bytes > requestLimit.load(std::memory_order_relaxed)) return nullptr;
    return systemAllocate(bytes);
}

}  // namespace

void* allocateTableEntries(size_t entrySize, uint32_t& count) {
    for (; count > 0; count /= 2) {
        if (void* entries = tryAllocate(entrySize, count)) return entries;
    }
    return nullptr;
}

void freeTableEntries(void* entries) { systemFree(entries); }

void setTableRequestLimit(size_t bytes) { requestLimit.store(bytes, std::memory_order_relaxed); }

size_t tableRequestLimit() { return requestLimit.load(std::memory_order_relaxed); }

}  // namespace varnek
