// A table slot that make starts loading for the position it enters, so that the slot is on its
// way while make and the node's first steps run. Every table indexed by a position key picks the
// slot of a key by the key's high word AND mask.
#pragma once

#include <cstdint>

namespace varnek {

// What a SlotPrefetch without a table loads: one line of its own, so that make loads the slots
// without first asking whether there is a table.
alignas(64) inline const char noTableSlot[64] = {};

struct SlotPrefetch {
    const char* base = noTableSlot;  // the table's slot array; noTableSlot while no table is attached
    uint32_t mask = 0;               // slot count - 1
    uint32_t stride = 0;             // bytes per slot
    uint32_t lastByte = 0;           // offset of a second byte to load (a slot may span two lines)

    void run(uint64_t key) const {
        const char* slot = base + static_cast<size_t>(static_cast<uint32_t>(key >> 32) & mask) * stride;
        __builtin_prefetch(slot);
        __builtin_prefetch(slot + lastByte);
    }
};

}  // namespace varnek
