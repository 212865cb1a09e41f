// The main alpha-beta search below the root: a principal-variation search in 1/128 ply with
// extensions, the transposition table, tablebase probes, draws, a null move that also detects
// mate threats, pruning near the horizon and a reduction of quiet moves at middle depths.
#include <bit>

#include "engine/board/evasions.h"
#include "engine/eval/evaluator.h"
#include "engine/search/futility.h"
#include "engine/search/node_extension.h"
#include "engine/search/searcher.h"
#include "engine/search/transposition_table.h"

namespace varnek {

namespace {

inline constexpr int STATIC_NULL_MARGIN = 50;
inline constexpr int FUTILITY_MARGIN = 170;
inline constexpr int REDUCTION = 320;  // a reduced quiet move is searched this much shallower
inline constexpr int REDUCTION_MARGIN = 20;

inline bool isQuietMove(Move m) { return (m.flags & SPECIAL_FLAGS) == 0; }

}  // namespace

Score Searcher::Search(int depth, int alpha, int beta, int allowNull) {
    CVBoard& b = *board;
    MoveList& list = *b.list;
    const int ply = b.ply;
    auto stopped = [&] { return Stopped(); };

    // 1. The node's line starts empty. (Its table slot is already loading: make started it
    //    for the move that leads here.)
    pvTable->rows[ply][ply] = NO_MOVE;

    // 2. The move that led here left its own king attacked.
    if (opponentKingAttacked()) return static_cast<Score>(MATE + 1 - ply);

    // 3. Repetition and the fifty-move rule.
    if (IsDraw()) return 0;

    // 4. The node joins the search path only where something below reads it: in the search for
    //    a hash move, in the quiet checks at the horizon and in the move loop. The quiescence
    //    search and the perpetual-check rescue take the path without it, so horizon nodes and
    //    nodes answered by the tables never join it.

    // 5. In check the evasions are counted and classified now: the extension reads them. Only
    //    the good ones are put in order; the rest waits until the move loop needs it.
    const bool inCheck = list.inCheck != 0;
    if (inCheck) prepareEvasionsByNeed(b);

    // 6. Extensions, damped deep in the tree; a node in check gets at least one full ply.
    int ext = nodeExtension(b);
    if (ext != 0) {
        if (ply > 2 * iterDepth)
            ext >>= 1;
        else if (deepNodes > 256)
            ext = static_cast<int>(static_cast<int64_t>(ext) * 256 / deepNodes);
    }
    depth += ext;
    if (depth < ONE_PLY && inCheck) {
        ext += ONE_PLY - depth;
        depth = ONE_PLY;
    }

    // 7. One ply from the horizon: a static null move, and futility for hopeless nodes.
    bool futility = false;
    int futilityMargin = 0;
    if (depth >= ONE_PLY && depth < 2 * ONE_PLY && !inCheck && ext == 0) {
        const int e = evaluateForSideToMove(*evaluator, -MATE, MATE - 1);
        if (e - STATIC_NULL_MARGIN >= beta && beta > -MATE_BOUND && !PieceEnPrise(e - beta - STATIC_NULL_MARGIN))
            depth -= ONE_PLY;
        if (e + FUTILITY_MARGIN <= alpha && alpha < MATE_BOUND) {
            futility = true;
            futilityMargin = alpha - e;
        }
    }

    // 8. The table: a cutoff, a narrower window, the move to try first and the node's flags.
    int alphaW = alpha, betaW = beta;
    TableEntry entry;
    Move hashMove = EMPTY_MOVE;
    Move storedMove = EMPTY_MOVE;
    uint8_t flags = 0, hitBound = 0;
    if (table->probe(b.state->hashKey, entry)) {
        hashMove = storedMove = entry.move;
        flags = entry.flags & 0xF8;
        hitBound = entry.flags & BOUND_BITS;
        if (entry.depth >= (depth >> 7)) {
            const int s = entry.score;
            if (hitBound == EXACT) {
                const int exact = TranspositionTable::exactScoreAtPly(s, ply);
                return static_cast<Score>(exact > beta ? beta : exact);
            }
            if (hitBound == UPPER) {
                if (s <= alpha) return static_cast<Score>(alpha);
                if (s < beta) betaW = s;
            }
            if (hitBound == LOWER) {
                if (s >= beta) return static_cast<Score>(beta);
                if (s > alpha) alphaW = s;
            }
        }
        if (entry.depth >= (depth >> 7) - 3 && (hitBound == EXACT || hitBound == UPPER) && entry.score < beta)
            allowNull = 0;
        // A move of another position that shares the key must never reach the board.
        if (hashMove.isValid() && !b.isLegal(hashMove)) hashMove = EMPTY_MOVE;
    } else {
        hashMove = FindHashMove(depth, beta, allowNull);
        if (stopped()) return 0;
    }

    int best = ply - MATE;
    Move bestMove = EMPTY_MOVE;

    // The end of every node that searched its moves: killer and history for a quiet cutoff,
    // stalemate, the table entry, and the node leaves the path.
    auto finishNode = [&]() -> Score {
        if (best >= beta && bestMove.isValid() && isQuietMove(bestMove)) {
            list.killer = bestMove;
            b.addHistory(bestMove, depth >> 7);
        }
        if (best <= ply - MATE && !inCheck && best <= alpha) best = 0;
        entry.keyLow = static_cast<uint32_t>(b.state->hashKey);
        entry.keyHigh = static_cast<uint32_t>(b.state->hashKey >> 32);
        entry.move = best > alpha ? bestMove : storedMove;
        TranspositionTable::fill(entry, alpha, beta, best, depth >> 7, ply, flags);
        table->store(entry);
        RemoveKey();
        return static_cast<Score>(best);
    };

    // 9. The tablebases.
    if (Score tb; ProbeTablebaseAtNode(tb)) return tb;

    // 10. A quiet check cut off here before: look one ply further this time.
    if ((flags & CHECK_CUT) && depth < ONE_PLY) {
        depth += ONE_PLY;
        ext += ONE_PLY;
    }

    // 11. The horizon: quiescence, then a mate in one, then the quiet checks it collected.
    if (depth < ONE_PLY) {
        int v = QuiesceLegalNode(alpha, beta);  // steps 1 and 2 above cleared the line and checked the move
        if (v > alpha) return AdjustHorizonScore(v, betaW);
        if (MateInOne(b.sideToMove)) {
            const int mate = MATE - 1 - ply;
            entry.keyLow = static_cast<uint32_t>(b.state->hashKey);
            entry.keyHigh = static_cast<uint32_t>(b.state->hashKey >> 32);
            entry.move = hashMove;
            TranspositionTable::fill(entry, alpha, beta, mate, depth >> 7, ply, flags);
            table->store(entry);
            return static_cast<Score>(mate);
        }
        if (list.checkCount == 0) return AdjustHorizonScore(v, betaW);
        AppendKey();
        depth = ONE_PLY;
        for (int i = 0; i < list.checkCount; ++i) {
            const Move m = list.checks[i];
            b.makeMove(m);
            const int w = -Search(0, -betaW, -alphaW, 0);
            b.unmakeMove();
            if (stopped()) {
                RemoveKey();
                return 0;
            }
            if (w > alphaW) {
                pvTable->storePv(ply, m);
                if (w >= betaW) {
                    flags |= CHECK_CUT;
                    best = w;
                    bestMove = m;
                    return finishNode();
                }
                alphaW = w;
            }
            if (w > v) v = w;
        }
        RemoveKey();
        return AdjustHorizonScore(v, betaW);
    }

    // The node joins the search path for its moves.
    AppendKey();

    // 12. The clock, every so many nodes.
    if (--timeCheckCountdown == 0) {
        timeCheckCountdown = TimeCheckInterval();
        if (TimeUpInSearch()) {
            RemoveKey();
            return 0;
        }
    }

    // 13. Sample how much of the tree lies deep beyond the iteration depth.
    if (--deepNodeCountdown == 0) {
        deepNodeCountdown = DEEP_NODE_INTERVAL;
        if (ply > 2 * iterDepth) ++deepNodes;
    }

    // 14. The ply records end soon.
    if (ply >= MAX_SEARCH_PLY) {
        RemoveKey();
        return 0;
    }

    // 15. No score here can beat a mate already found nearer the root.
    if (alpha >= MATE - 1 - ply) {
        RemoveKey();
        return static_cast<Score>(alpha);
    }

    // 16. A mate threat seen before: no null move, and one ply more once it is confirmed.
    if (flags & MATE_THREAT) {
        allowNull = 0;
        const bool confirmed = (flags & THREAT_PENDING) && (hitBound == EXACT || hitBound == LOWER) &&
                               hashMove.isValid() && !(hashMove.flags & CAPTURE);
        if ((flags & THREAT_EXTENDED) || confirmed) {
            int e = ONE_PLY - ext;
            if (e > 0) {
                if (ply >= 2 * iterDepth) e /= 2;
                ext += e;
                depth += e;
                flags |= THREAT_EXTENDED;
            }
        }
    }

    // 17. The null move, in null-window nodes with enough depth and (deep) enough pieces.
    const int side = b.sideToMove;
    if (allowNull && depth >= 3 * ONE_PLY && !inCheck && beta == alpha + 1 &&
        (depth <= 6 * ONE_PLY ||
         b.state->pieceCount[side] - popCount16(b.typeMask[side == WHITE ? WP : BP]) > 2)) {
        const int R = depth >= 832 ? 4 * ONE_PLY : 3 * ONE_PLY;
        b.makeMove(NULL_MOVE);
        const int v = -Search(depth - R, -beta, -beta + 1, 0);
        b.unmakeMove();
        if (stopped()) {
            RemoveKey();
            return 0;
        }
        if (v >= beta) {
            RemoveKey();
            return static_cast<Score>(beta);
        }
        if (v < -MATE_BOUND) flags |= MATE_THREAT | THREAT_PENDING;
    }

    // 18. The moves: the hash move first, then the picker's.
    if (!inCheck) b.prepareMoves(false);
    Move m;
    if (hashMove.isValid()) {
        m = hashMove;
        list.hashMove = hashMove;
    } else {
        if (inCheck) completeEvasionsWhenDue(b);
        m = b.getNextMove();
    }
    if (!m.isValid()) return finishNode();

    b.makeMove(m);
    int v = -Search(depth - ONE_PLY, -betaW, -alphaW, 1);
    b.unmakeMove();
    if (stopped()) {
        RemoveKey();
        return 0;
    }
    best = v;
    bestMove = m;
    if (v > alphaW) {
        pvTable->storePv(ply, m);
        if (v >= betaW) return finishNode();
        alphaW = v;
    }

    Score pickerScore;
    auto nextMove = [&] {
        if (inCheck) completeEvasionsWhenDue(b);
        return b.getNextMove(pickerScore);
    };
    for (m = nextMove(); m.isValid(); m = nextMove()) {
        // 18.1 Futility: a move that cannot bring the score near alpha is not searched.
        if (futility && isFutileMove(b, m, futilityMargin)) {
            if (best < alpha && b.moveIsLegal(m)) {
                bestMove = m;
                best = alpha;
            }
            continue;
        }

        b.makeMove(m);
        // 18.2 A quiet move at middle depth is first searched shallower, just below alpha.
        bool searched = false;
        if (depth >= 4 * ONE_PLY && depth <= 6 * ONE_PLY && !b.list->inCheck && ext == 0 && !inCheck &&
            (isQuietMove(m) || pickerScore <= 0) && alphaW < MATE_BOUND && alphaW > -MATE_BOUND && !b.givesCheck(m)) {
            const int r = -Search(depth - REDUCTION, -(alphaW - REDUCTION_MARGIN) - 1, -(alphaW - REDUCTION_MARGIN), 1);
            if (r <= alphaW - REDUCTION_MARGIN) {
                v = r;
                searched = true;
            }
        }
        // 18.3 Otherwise with a null window at full depth, and again with the window when it
        //      lands inside.
        if (!searched) v = -Search(depth - ONE_PLY, -alphaW - 1, -alphaW, 1);
        b.unmakeMove();
        if (stopped()) {
            RemoveKey();
            return 0;
        }
        if (!searched && alphaW < v && v < betaW) {
            b.makeMove(m);
            v = -Search(depth - ONE_PLY, -betaW, -v, 1);
            b.unmakeMove();
            if (stopped()) {
                RemoveKey();
                return 0;
            }
        }
        // 18.4 A new best move.
        if (v > best) {
            bestMove = m;
            best = v;
            pvTable->storePv(ply, m);
            if (v >= betaW) return finishNode();
            if (v > alphaW) alphaW = v;
        }
    }

    // 19. The end of the node.
    return finishNode();
}

}  // namespace varnek
