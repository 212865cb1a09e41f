// The operations the adapter relies on, answered by the tablebase probing code.
#include "adapter/tablebase/probing_code.h"

#include "adapter/tablebase/probing/tb_probe.h"

namespace varnek::adapter::probing {

// Memory lent here must stay alive until a later setCache replaces or releases it.
void setCache(void* block, size_t bytes) { tablebase::setCache(block, bytes); }
int initialise(const char* path) { return tablebase::initialise(path); }
void closeFiles() { tablebase::closeFiles(); }
void freeAll() { tablebase::freeAll(); }
// A table number, whatever its sign, holds until the next initialise or freeAll, which clear the
// list; the calls below take it without the sign.
int findTable(const int32_t* counts) { return tablebase::findTable(counts); }
bool present(int table, int side) { return tablebase::present(table, side); }
uint64_t index(int table, int side, const int32_t* first, const int32_t* second, int ep, bool exchanged) {
    return tablebase::index(table, side, first, second, ep, exchanged);
}
int readValue(int table, int side, uint64_t index) { return tablebase::readValue(table, side, index); }

}  // namespace varnek::adapter::probing
