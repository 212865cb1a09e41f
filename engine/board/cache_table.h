// A direct-mapped table of fixed-size records under a 64-bit position key.
//
// One entry per slot, no probing: the slot of a key is its high word AND mask, and a store
// overwrites whatever the slot held. The key is kept as two 32-bit words, low word first, in
// front of the payload. An all-zero entry (key 0) is what create and clear leave behind, so a
// probe with key 0 hits and returns an all-zero payload.
#pragma once

#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/board/slot_prefetch.h"
#include "engine/board/table_memory.h"

namespace varnek {

template <typename Payload>
class CacheTable {
    static_assert(std::is_trivially_copyable_v<Payload>);

public:
    struct Entry {
        uint32_t keyLow;
        uint32_t keyHigh;
        Payload payload;
    };

    CacheTable() = default;
    CacheTable(const CacheTable&) = delete;
    CacheTable& operator=(const CacheTable&) = delete;
    ~CacheTable() { freeTableEntries(entries_); }

    // Frees any previous array and allocates `n` (a power of two) cleared entries. When memory is
    // short the table takes the largest half, quarter, ... of n that it can get, or no entries at
    // all; the answer says whether all n were taken, count() how many were.
    bool create(uint32_t n) {
        assert(std::has_single_bit(n));
        freeTableEntries(entries_);
        count_ = n;
        entries_ = static_cast<Entry*>(allocateTableEntries(sizeof(Entry), count_));
        mask_ = count_ ? count_ - 1 : 0;
        clear();
        return count_ == n;
    }

    void clear() {
        if (entries_) std::memset(static_cast<void*>(entries_), 0, sizeof(Entry) * count_);
    }

    // The slot of a key as a target for make to load ahead of its probe (an empty target while
    // there are no entries).
    SlotPrefetch slotPrefetch() const {
        if (!entries_) return {};
        return {reinterpret_cast<const char*>(entries_), mask_, sizeof(Entry), 0};
    }

    // A table without entries never hits.
    bool probe(uint64_t key, Payload& out) const {
        if (!entries_) return false;
        const Entry& e = entries_[static_cast<uint32_t>(key >> 32) & mask_];
        if (storedKey(e) != key) return false;
        out = e.payload;
        return true;
    }

    void store(uint64_t key, const Payload& payload) {
        if (!entries_) return;
        Entry& e = entries_[static_cast<uint32_t>(key >> 32) & mask_];
        e.keyLow = static_cast<uint32_t>(key);
        e.keyHigh = static_cast<uint32_t>(key >> 32);
        e.payload = payload;
    }

    uint32_t count() const { return count_; }
    uint32_t mask() const { return mask_; }
    const Entry* entries() const { return entries_; }

private:
    // The two key words at the front of an entry read as one 64-bit key (on a little-endian
    // machine the low word first is the key's own byte order).
    static uint64_t storedKey(const Entry& e) {
        if constexpr (std::endian::native == std::endian::little) {
            uint64_t k;
            std::memcpy(&k, &e, sizeof k);
            return k;
        } else {
            return uint64_t{e.keyHigh} << 32 | e.keyLow;
        }
    }

    Entry* entries_ = nullptr;
    uint32_t count_ = 0;
    uint32_t mask_ = 0;
};

}  // namespace varnek
