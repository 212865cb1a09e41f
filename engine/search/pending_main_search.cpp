// Placeholders for the main search and the think driver until they land.
#include "engine/search/searcher.h"

namespace varnek {

Move Searcher::Think(EngineController*, CVBoard*, Evaluator*, TranspositionTable*, Score& score) {
    score = 0;
    return NO_MOVE;
}
Score Searcher::Search(int, int, int, int) { return 0; }

}  // namespace varnek
