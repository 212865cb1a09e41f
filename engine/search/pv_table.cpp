/*
 * Passes best lines up from child row to parent row until they reach row 0, which can be saved and
 * put back.
 */
#include "engine/search/pv_table.h"

#include <algorithm>
#include <cassert>

namespace varnek {

PvTable::PvTable() {
    std::fill_n(&rows[0][0], PV_COLUMNS * PV_COLUMNS, EMPTY_MOVE);
    std::fill_n(saved, PV_COLUMNS, EMPTY_MOVE);
    std::fill_n(&rows[0][0], PV_COLUMNS * PV_COLUMNS, NO_MOVE);
}

void PvTable::storePv(int ply, Move m) {
    assert(ply >= 0 && ply <= PV_LAST_MOVE_COLUMN);
    if (!m.isValid()) return;
    Move* line = rows[ply];
    const Move* child = rows[ply + 1];
    line[ply] = m;
    int j = ply + 1;
    for (; j <= PV_LAST_MOVE_COLUMN && child[j].isValid(); ++j) line[j] = child[j];
    // At ply 60 the loop is skipped and this fills column 61, the last.
    line[j] = NO_MOVE;
}

void PvTable::savePv() { std::copy_n(rows[0], PV_COLUMNS, saved); }

void PvTable::restorePv() {
    std::copy_n(saved, PV_COLUMNS, rows[0]);
    // Otherwise a storePv at ply 0 could append the dropped move's leftover line.
    std::fill_n(rows[1], PV_COLUMNS, NO_MOVE);
}

}  // namespace varnek
