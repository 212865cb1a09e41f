// libFuzzer's entry for the position texts target (tests/fuzz/targets/).
#include "tests/fuzz/targets/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return varnek::fuzz::positionTexts(data, size); }
