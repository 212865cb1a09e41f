#include "engine/search/transposition_table.h"

#include <algorithm>
#include <bit>
#include <cassert>

#include "engine/board/table_memory.h"

namespace varnek {

TranspositionTable::~TranspositionTable() { freeTableEntries(entries); }

uint32_t TranspositionTable::allocate(uint32_t n) {
    assert(std::has_single_bit(n));
    freeTableEntries(entries);
    size = n;
    entries = static_cast<Entry*>(allocateTableEntries(sizeof(Entry), size));
    mask = size ? size - 1 : 0;
    clear();
    return size;
}

void TranspositionTable::clear() {
    if (entries) std::fill_n(entries, size, EMPTY_TABLE_ENTRY);
    age = FIRST_AGE;
}

}  // namespace varnek
