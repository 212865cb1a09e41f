#include "engine/eval/kpk.h"

namespace varnek {

uint32_t kpkTable[6144];

void buildKpkTable() {}

bool probeKpk(int, int, int, int, int) { return false; }

}  // namespace varnek
