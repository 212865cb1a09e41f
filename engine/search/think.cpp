// The top of the search: the legal root moves in their first order, the positions that need no
// search, and iterative deepening with an aspiration window around the main line's score.
#include <cstdlib>

#include "engine/interface/engine_controller.h"
#include "engine/search/searcher.h"
#include "engine/search/transposition_table.h"

namespace varnek {

namespace {

inline constexpr int MAX_ITERATION = 60;

// Aspiration margins shrink with depth (percent, by the depth just completed); the deepest
// iteration reuses the last entry.
constexpr int WINDOW_SCALE[MAX_ITERATION] = {
    100, 100, 100, 99, 97, 95, 92, 89, 85, 81, 76, 71, 65, 59, 52,  // depths 0 to 14
    50,  50,  50,  50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50,  // 15 to 29
    50,  50,  50,  50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50,  // 30 to 44
    50,  50,  50,  50, 50, 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,   // 45 to 59
};

int windowScale(int depth) { return WINDOW_SCALE[depth < MAX_ITERATION ? depth : MAX_ITERATION - 1]; }

int kingDistance(int a, int b) {
    const int files = std::abs(fileOf(a) - fileOf(b)), ranks = std::abs(rankOf(a) - rankOf(b));
    return files > ranks ? files : ranks;
}

// The window of the next root search around the main line's score S; `fluct` follows how much
// the score moved between iterations and narrows the window while it is calm.
struct AspirationWindow {
    int alpha = -MATE, beta = MATE - 1, prevScore = 0, fluct = 0;

    void update(int depth, int S) {
        int lo = 40, hi = 40;
        if (depth % 2 == 0) lo = 30, hi = 50;
        if (S < 0)
            lo += std::abs((S > -500 ? S : -500) / 30);
        else
            hi += std::abs((S < 500 ? S : 500) / 20);
        const int f = windowScale(depth);
        lo = lo * f / 100;
        hi = hi * f / 100;
        if (depth > 3) {
            fluct = std::abs(S - prevScore) + fluct / 2;
            if (fluct < 15) fluct = 15;
            if (fluct < 40) {
                const int k = ((fluct * 100 / 40) * 3) / 4 + 25;
                lo = lo * k / 100;
                hi = hi * k / 100;
            }
        }
        prevScore = S;
        if (lo < 10) lo = 10;
        if (hi < 10) hi = 10;
        alpha = S - lo > -MATE ? S - lo : -MATE;
        beta = S + hi < MATE - 1 ? S + hi : MATE - 1;
    }
};

}  // namespace

Move Searcher::Think(EngineController* ctl, CVBoard* b, Evaluator* ev, TranspositionTable* tt, Score& score) {
    resultMove = ThinkOnce(ctl, b, ev, tt, resultScore);
    PrefetchOnMake(false);
    score = resultScore;
    return resultMove;
}

Move Searcher::ThinkOnce(EngineController* ctl, CVBoard* b, Evaluator* ev, TranspositionTable* tt, Score& score) {
    // 1. The objects this search works with.
    Attach(ctl, b, ev, tt);

    // 2. An illegal position (the side to move could take the king) gets no search and no
    //    report; it is answered before any move is made, since no move may take a king.
    if (opponentKingAttacked()) {
        score = MATE + 1;
        return NO_MOVE;
    }

    // 3. The root list; checkmate and stalemate alike have none.
    BuildRootMoves();
    if (rootCount == 0) {
        score = -MATE;
        return NO_MOVE;
    }

    // 4. A single legal move is played without searching (a single move the caller chose to
    //    search is searched).
    if (rootCount == 1 && !controller->limits.restrictsRoot()) {
        ShowDepth(1, 1);
        rootMoves[1] = NULL_MOVE;
        ShowMove(rootMoves[0], 1, 1);
        ShowNodes();
        ReportNewPv(rootMoves, 0, 0);
        score = 0;
        return rootMoves[0];
    }

    // 5. Otherwise the last main line of iterative deepening is the answer. Helper threads, if
    //    any, search beside it until it ends.
    controller->StartHelpers();
    const Move best = IterativeDeepening(score);
    controller->StopHelpers();
    return best;
}

void Searcher::BuildRootMoves() {
    board->nodeCount = 0;
    if (!isHelper()) table->nextAge();
    board->ageHistory();
    board->prepareMoves(false);
    rootCount = 0;
    for (Move m = board->getNextMove(); m.isValid(); m = board->getNextMove()) {
        board->makeMove(m);
        const bool legal = !opponentKingAttacked();
        board->unmakeMove();
        if (legal && rootCount < MAX_ROOT_MOVES && controller->limits.allowsRootMove(m)) {
            rootMoves[rootCount] = m;
            rootScores[rootCount++] = -MATE;
        }
    }
    OrderRootMoves();
    selDepth = 0;
    stableIterations = 0;
    timeCheckCountdown = TimeCheckInterval();
    deepNodeCountdown = DEEP_NODE_INTERVAL;
    deepNodes = DEEP_NODES_START;
    pvTable->rows[0][0] = NO_MOVE;
}

// What the move wins in exchange, less what its piece risks where it stands, less the distance
// of both squares from the own king; then a stable bubble sort, best key first.
void Searcher::OrderRootMoves() {
    const int K = board->kingSquare[board->sideToMove];
    for (int i = 0; i < rootCount; ++i) {
        const Move m = rootMoves[i];
        rootScores[i] = static_cast<int16_t>(board->see(m) - board->seeOfSquare(m.from) - kingDistance(m.from, K) -
                                             kingDistance(m.to, K));
    }
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int i = 0; i + 1 < rootCount; ++i) {
            if (rootScores[i] >= rootScores[i + 1]) continue;
            std::swap(rootMoves[i], rootMoves[i + 1]);
            std::swap(rootScores[i], rootScores[i + 1]);
            swapped = true;
        }
    }
}

Move Searcher::IterativeDeepening(Score& score) {
    AspirationWindow window;
    int movesEscapingMate = 0;
    const int wanted = lines < rootCount ? lines : rootCount;
    Move bestMove = rootMoves[0];
    score = rootScores[0];
    for (int depth = 1; depth <= MAX_ITERATION; ++depth) {
        if (SkipsIteration(depth)) continue;
        for (int line = 0; line < wanted; ++line) {
            // 1. The line begins.
            lineStartNodes = board->nodeCount;
            AllowSoftStop(depth > 3);
            iterDepth = static_cast<int16_t>(depth);
            ShowDepth(depth, selDepth);

            // 2. Its root search.
            Score s = 0;
            const Move m = SearchRoot(depth - 1, window.alpha, window.beta, line, s);

            // 3. The first line is the result. Its root search alone saw every root move, so
            //    it tells how many escape being mated (a later line's search starts further
            //    down the list, and the last one may hold a single move).
            if (line == 0) {
                movesEscapingMate = aliveMoves;
                ++stableIterations;
                bestMove = m;
                score = s;
                AfterIteration(m);
            }

            // 4. The next window, centred on the main line's score.
            const int S = score;
            window.update(depth, S);

            // 5. A mate within the iteration depth, the clock, or a single move escaping mate ends
            //    it (among the root moves a caller chose, a move escaping mate alone ends nothing).
            const bool lastLine = line == wanted - 1;
            const int absS = std::abs(S);
            if (absS > MATE_BOUND && MATE - 1 - absS <= depth && depth > 4 && lastLine) return bestMove;
            if (TimeUpBeforeIteration()) return bestMove;
            if (movesEscapingMate == 1 && lastLine && !controller->limits.restrictsRoot()) return bestMove;
        }
    }
    return bestMove;
}

// After a completed main-line iteration: an obvious recapture that has stayed best saves time;
// a few well-known poisoned captures get more.
void Searcher::AfterIteration(Move m) {
    const CVBoard& b = *board;
    const uint32_t others = b.nodeCount - lineStartNodes - firstMoveNodes;
    const bool capture = (m.flags & CAPTURE) != 0;
    if (stableIterations > 1 && b.nodeCount > 50000 && firstMoveNodes > others / 2 && capture &&
        b.attacksBy(b.opponent)[m.to] == 0 && typeOf(b.pieceAt[m.to]) != PAWN) {
        DecreaseTimeLimits(80);
        stableIterations = 0;
    }
    if (b.nodeCount <= 60000 || !capture) return;
    struct RiskyCapture {
        uint8_t piece, victim, square;
    };
    constexpr int b7 = makeSquare(1, 6), b2 = makeSquare(1, 1), a7 = makeSquare(0, 6), h7 = makeSquare(7, 6),
                  a2 = makeSquare(0, 1), h2 = makeSquare(7, 1), a8 = makeSquare(0, 7), h8 = makeSquare(7, 7),
                  a1 = makeSquare(0, 0), h1 = makeSquare(7, 0);
    constexpr RiskyCapture risky[] = {
        {WQ, BP, b7}, {BQ, WP, b2}, {WB, BP, a7}, {WB, BP, h7}, {BB, WP, a2},
        {BB, WP, h2}, {WN, BR, a8}, {WN, BR, h8}, {BN, WR, a1}, {BN, WR, h1},
    };
    for (const RiskyCapture& r : risky) {
        if (m.piece == r.piece && m.captured() == r.victim && m.to == r.square) {
            AdjustTimeLimits(115, 0);
            return;
        }
    }
}

}  // namespace varnek
