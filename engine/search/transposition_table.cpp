/*
 * Allocates, empties and frees the slot array, keeping size and mask in step.
 */
#include "engine/search/transposition_table.h"

#include <algorithm>
#include <bit>
#include <cassert>

#include "engine/board/table_memory.h"

namespace varnek {

TranspositionTable::~TranspositionTable() { freeTableEntries(slots); }

uint32_t TranspositionTable::allocate(uint32_t n) {
    assert(std::has_single_bit(n));
    freeTableEntries(slots);
    size = n;
    slots = static_cast<Slot*>(allocateTableEntries(sizeof(Slot), size));
    mask = size ? size - 1 : 0;
    clear();
    return size;
}

void TranspositionTable::clear() {
    // Zero-filled slots would not count as empty: a probe for key 0 would match them.
    if (slots) std::fill_n(slots, size, pack(EMPTY_TABLE_ENTRY));
    age = FIRST_AGE;
}

}  // namespace varnek
