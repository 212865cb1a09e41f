// Makes table allocations above a size fail for the life of a scope, as a machine short of
// memory would, without ever asking the system for a huge block.
#pragma once

#include <cstddef>

#include "engine/board/table_memory.h"

namespace varnek::test {

class TableRequestLimit {
public:
    explicit TableRequestLimit(size_t bytes) : previous_(tableRequestLimit()) { setTableRequestLimit(bytes); }
    ~TableRequestLimit() { setTableRequestLimit(previous_); }
    TableRequestLimit(const TableRequestLimit&) = delete;
    TableRequestLimit& operator=(const TableRequestLimit&) = delete;

private:
    size_t previous_;
};

}  // namespace varnek::test
