/*
 * A mutex-guarded count lets only its steps from 0 to 1 and back touch the tables.
 */
#include "engine/interface/global_tables.h"

#include <mutex>

#include "engine/board/tables.h"
#include "engine/eval/kpk.h"

namespace varnek {

namespace {
std::mutex usersMutex;
int users = 0;  // engines alive; guarded by usersMutex
}  // namespace

void acquireEngineTables() {
    // Held through the build, so a second engine returns only once the tables are complete.
    std::lock_guard<std::mutex> lock(usersMutex);
    if (users++ > 0) return;
    buildGlobalTables();
    buildKpkTable();
}

void releaseEngineTables() {
    std::lock_guard<std::mutex> lock(usersMutex);
    if (--users == 0) releaseGlobalTables();
}

}  // namespace varnek
