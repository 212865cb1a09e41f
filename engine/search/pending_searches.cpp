// Placeholders for the quiescence, mate-in-one and perpetual-check searches until they land.
#include "engine/search/searcher.h"

namespace varnek {

Score Searcher::Quiesce(int, int) { return 0; }
bool Searcher::MateInOne(int) { return false; }
Score Searcher::PerpetualCheck(int) { return -1; }
Score Searcher::CheckerSearch(int, int) { return 0; }
Score Searcher::EvaderSearch(int, int) { return 0; }
void Searcher::AddCheck(Move) {}
bool Searcher::PopCheck(Move&) { return false; }
void Searcher::GenerateChecksBy(int, bool) {}
void Searcher::OrderChecks(Move, int) {}

}  // namespace varnek
