#include "adapter/tablebase/probing_code.h"

namespace varnek::adapter::probing {

void setCache(void*, size_t) {}
int initialise(const char*) { return 0; }
void closeFiles() {}
void freeAll() {}
int findTable(const int32_t*) { return 0; }
bool present(int, int) { return false; }
uint64_t index(int, int, const int32_t*, const int32_t*, int, bool) { return 0; }
int readValue(int, int, uint64_t) { return 0; }

}  // namespace varnek::adapter::probing
