// What the search tells its caller: depth, the root move being searched, the node count and the
// main lines, to the controller's observer (the host's callbacks, or a C++ caller's observer).
#include <cstring>

#include "engine/board/move_text.h"
#include "engine/interface/engine_controller.h"
#include "engine/search/searcher.h"

namespace varnek {

namespace {

inline constexpr int LINE_TEXT_LIMIT = 380;  // no further move is added once the text is this long
inline constexpr int MATE_REPORT_SHIFT = 2000;

// Mates are shown just below the bound in the caller's scale.
int reportedScore(int score) {
    if (score >= MATE_BOUND) return score - MATE_REPORT_SHIFT;
    if (score <= -MATE_BOUND) return score + MATE_REPORT_SHIFT;
    return score;
}

}  // namespace

// Only the main search reports; a helper's calls end here.
void Searcher::ShowDepth(int depth, int selective) const {
    if (!isHelper()) controller->observer->showDepth(depth, selective);
}

void Searcher::ShowMove(Move m, int number, int count) const {
    if (isHelper()) return;
    char text[MOVE_TEXT_SIZE];
    writeMoveText(m, text);
    controller->observer->showMove(text, number, count);
}

void Searcher::ShowNodes() const {
    if (!isHelper()) controller->observer->showNodes(NodesOfAllThreads());
}

void Searcher::ReportNewPv(const Move* line, int score, int kind) {
    if (isHelper()) return;
    char text[LINE_TEXT_LIMIT + 2 * MOVE_TEXT_SIZE];
    int length = 0;
    if (kind == 0) {
        for (int i = 0; i < PV_COLUMNS && line[i].isValid() && !(line[i] == NULL_MOVE) && length < LINE_TEXT_LIMIT;
             ++i) {
            length += writeMoveText(line[i], text + length);
            text[length++] = ' ';
        }
    } else {
        length = writeMoveText(line[0], text);
        text[length++] = kind > 0 ? '!' : '?';
    }
    text[length] = 0;
    const int shown = reportedScore(score);
    controller->observer->showMainline({text, shown, kind, line});
    controller->NewPvTimeStep(kind, shown, text);
}

}  // namespace varnek
