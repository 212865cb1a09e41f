/*
 * Creates a searcher's own tables; ClearTables empties only the quiescence table, leaving the root
 * list and principal-variation table alone.
 */
#include "engine/search/searcher.h"

#include <algorithm>

namespace varnek {

Searcher::Searcher() {
    std::fill_n(rootMoves, MAX_ROOT_MOVES, EMPTY_MOVE);
    pvTable = std::make_unique<PvTable>();
    quiesceTable = std::make_unique<QuiesceTable>();
    quiesceTable->allocate(QUIESCE_TABLE_ENTRIES);
}

void Searcher::ClearTables() { quiesceTable->clear(); }

}  // namespace varnek
