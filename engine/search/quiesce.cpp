// The quiescence search below the horizon: the side to move may stand pat on the static
// evaluation and otherwise tries its captures (those that cannot lift the score to alpha are
// skipped unless they check or few enemy men are left); in check it answers with its evasions,
// and stands pat only when it has a good or neutral capture and nothing of its own hangs.
// No transposition table, no clock: the nodes are cheap and the main search polls the time.
#include <algorithm>
#include <cstdlib>

#include "engine/board/evasions.h"
#include "engine/eval/evaluator.h"
#include "engine/search/searcher.h"

namespace varnek {

namespace {

// Margins of the capture filter and of standing pat in check, in centipawns.
constexpr int DELTA_MARGIN = 180;         // a capture must be able to bring the score near alpha
constexpr int CHECKING_CAPTURE_SLACK = 20;
constexpr int IN_CHECK_STAND_PAT_MARGIN = 60;
constexpr int FEW_ENEMY_MEN = 5;          // below this every capture is searched

}  // namespace

Score Searcher::Quiesce(int alpha, int beta) {
    // 1. The line starts empty; the last move may have been illegal.
    const int ply = board->ply;
    pvTable->rows[ply][ply] = NO_MOVE;
    if (opponentKingAttacked()) return static_cast<Score>(MATE + 1 - ply);
    return QuiesceLegalNode(alpha, beta);
}

Score Searcher::QuiesceLegalNode(int alpha, int beta) {
    CVBoard& b = *board;
    const int ply = b.ply;

    // 2. A new deepest ply is reported; the ply records end soon after MAX_SEARCH_PLY.
    if (ply > selDepth) {
        if (ply >= MAX_SEARCH_PLY) return 0;
        selDepth = static_cast<int16_t>(ply);
        ShowDepth(iterDepth, ply);
    }

    // 3.-4. Stand pat. In check the evaluation only decides whether to search at all, so it
    //       is taken over the full window.
    const bool inCheck = b.list->inCheck != 0;
    const int alpha0 = alpha;
    int best = ply - MATE;
    const int e = inCheck ? evaluateForSideToMove(*evaluator, -MATE, MATE - 1)
                          : evaluateForSideToMove(*evaluator, alpha, beta);
    if (!inCheck) {
        best = e;
        if (e > alpha) {
            if (e >= beta) return static_cast<Score>(e);
            alpha = e;
        }
    }

    // 5. Captures. In check: the evasions that capture (with every king step counted) when the
    //    node may give up at once, else every evasion, ordered only as far as it is used, which
    //    tells what the captures among them are.
    bool everyEvasion = false;
    CaptureEvasions captures = CaptureEvasions::NONE;
    if (!inCheck) {
        b.prepareMoves(true);
    } else if (e + IN_CHECK_STAND_PAT_MARGIN > alpha0) {
        prepareEvasionsByNeed(b);
        captures = bestCaptureEvasions(*b.list);
        everyEvasion = true;
    } else {
        b.prepareMoves(true);
        const MoveList& l = *b.list;
        captures = l.goodEvasions > 0      ? CaptureEvasions::GOOD
                   : l.neutralEvasions > 0 ? CaptureEvasions::NEUTRAL
                                           : CaptureEvasions::NONE;
    }

    // 6. In check: give up at once when far below alpha without a good capture; stand pat on
    //    a good or neutral capture when nothing hangs, and try the captures only; else search
    //    every evasion.
    if (inCheck) {
        if (captures != CaptureEvasions::GOOD && e + IN_CHECK_STAND_PAT_MARGIN <= alpha0) return static_cast<Score>(e);
        if (captures != CaptureEvasions::NONE && std::abs(beta) < MATE_BOUND &&
            !PieceEnPrise(e - beta - IN_CHECK_STAND_PAT_MARGIN)) {
            best = e;
            alpha = std::max(alpha, e);
            if (everyEvasion) b.prepareMoves(true);
        } else if (!everyEvasion) {
            prepareEvasionsByNeed(b);
        }
    }

    // 7. The moves, until one refutes.
    const int enemyMen = b.state->pieceCount[b.opponent];
    while (best < beta) {
        Score sc;
        if (inCheck) completeEvasionsWhenDue(b);
        const Move m = b.getNextMove(sc);
        if (!m.isValid()) break;
        if (!inCheck) {
            const bool worthIt = sc + DELTA_MARGIN + e > alpha ||
                                 (sc >= 0 && pieceValue(m.captured()) - CHECKING_CAPTURE_SLACK + e > alpha &&
                                  b.givesCheck(m)) ||
                                 enemyMen < FEW_ENEMY_MEN || b.givesDiscoveredCheck(m);
            if (!worthIt) continue;
        }
        b.makeMove(m);
        const int v = -Quiesce(-beta, -alpha);
        b.unmakeMove();
        if (v > best) {
            best = v;
            pvTable->storePv(ply, m);
            alpha = std::max(alpha, v);
        }
    }

    // 8.
    return static_cast<Score>(best);
}

}  // namespace varnek
