// The process-wide tables every engine reads (keys, bit tables, the king-and-pawn table): built
// when the first engine of the process starts and released when the last one ends, so that one
// engine's start or end never rewrites them under another's search.
#pragma once

namespace varnek {

void acquireEngineTables();
void releaseEngineTables();

}  // namespace varnek
