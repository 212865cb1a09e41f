// Tablebase files generated once per build folder and shared by the tests: every 3-man table
// and KQKR. The first test process that needs them generates them; the others wait for it.
#pragma once

#include <string>
#include <vector>

#include "adapter/tablebase/probing/tb_generate.h"

namespace varnek::test {

// The folder holding the files (generated when missing).
const std::string& testTableFolder();
// The tables of a material read back from the folder's files into memory (both sides).
tablebase::GeneratedTable loadTestTable(const std::string& signature);

}  // namespace varnek::test
