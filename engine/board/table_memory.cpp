#include "engine/board/table_memory.h"

#include <atomic>
#include <new>

namespace varnek {

namespace {

std::atomic<size_t> requestLimit{NO_TABLE_REQUEST_LIMIT};

void* tryAllocate(size_t entrySize, uint32_t count) {
    // A count whose byte size does not fit a size_t (a 32-bit build with a large budget) is a
    // request no system can grant.
    if (count > SIZE_MAX / entrySize) return nullptr;
    size_t bytes = entrySize * count;
    if (bytes > requestLimit.load(std::memory_order_relaxed)) return nullptr;
    return ::operator new(bytes, std::nothrow);
}

}  // namespace

void* allocateTableEntries(size_t entrySize, uint32_t& count) {
    for (; count > 0; count /= 2) {
        if (void* entries = tryAllocate(entrySize, count)) return entries;
    }
    return nullptr;
}

void freeTableEntries(void* entries) { ::operator delete(entries); }

void setTableRequestLimit(size_t bytes) { requestLimit.store(bytes, std::memory_order_relaxed); }

size_t tableRequestLimit() { return requestLimit.load(std::memory_order_relaxed); }

}  // namespace varnek
