// A board set up from a FEN with an Evaluator attached, for tests of the evaluation records.
#pragma once

#include <mutex>
#include <string>

#include "engine/board/cv_board.h"
#include "tests/support/position_samples.h"
#include "engine/eval/evaluator.h"
#include "engine/eval/kpk.h"

namespace varnek::test {

// The king-and-pawn table, built once per test process as VarnekInit would.
inline void ensureKpkTable() {
    static std::once_flag built;
    std::call_once(built, [] { buildKpkTable(); });
}

class EvalPosition {
public:
    EvalPosition() { ensureKpkTable(); }
    explicit EvalPosition(const std::string& fen) : EvalPosition() { set(fen); }

    void set(const std::string& fen) { setUpBoard(board, fen); }

    MaterialInfo material() {
        eval.evalMaterial(eval.material);
        return eval.material;
    }
    PawnInfo pawnInfo() {
        eval.evalPawnStructure(eval.pawns);
        return eval.pawns;
    }
    // The pawn record first, as evaluate computes it.
    KingPawnInfo kingPawns() {
        eval.evalPawnStructure(eval.pawns);
        eval.evalKingsAndPawns(eval.kingPawns);
        return eval.kingPawns;
    }

    // The position with every record the piece terms read (material, pawns, kings and pawns),
    // as evaluate has them before it calls its terms; answers the evaluator.
    Evaluator& setForTerms(const std::string& fen) {
        set(fen);
        eval.evalMaterial(eval.material);
        kingPawns();
        return eval;
    }

    CVBoard board;
    Evaluator eval{&board};
};

}  // namespace varnek::test
