// A Searcher wired to an engine controller's board, evaluator and tables the way Think wires it,
// for tests that call one search function on a position; and the checks that a search left the
// board, its keys and the key history as it found them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/board/move_text.h"
#include "engine/interface/engine_controller.h"
#include "tests/support/board_snapshot.h"
#include "tests/support/eval_position.h"

namespace varnek::test {

class SearchSetup {
public:
    explicit SearchSetup(const std::string& fen = START_FEN) {
        ensureKpkTable();
        engine = std::make_unique<EngineController>("", false);
        set(fen);
    }

    // The position as the game's only one: the key history holds its key.
    void set(const std::string& fen) {
        engine->setPosition(fen.c_str());
        EXPECT_EQ(engine->keyHistoryCount, 1) << "refused: " << fen;
        attach();
        Searcher& s = searcher();
        s.iterDepth = 1;
        s.selDepth = 0;
        s.timeCheckCountdown = TIME_CHECK_INTERVAL;
    }

    // The searcher takes up the controller's objects and settings, as a search does when it
    // starts.
    void attach() {
        searcher().Attach(engine.get(), engine->board.get(), engine->evaluator.get(), engine->table.get());
    }

    // Makes the legal move with this coordinate text on the engine board, as a search would (the
    // ply goes up); false when there is no such move.
    bool make(const std::string& text) {
        CVBoard& b = board();
        b.prepareMoves(false);
        for (Move m = b.getNextMove(); m.isValid(); m = b.getNextMove()) {
            if (moveText(m) != text) continue;
            b.makeMove(m);
            if (b.attacksBy(b.sideToMove)[b.kingSquare[b.opponent]] == 0) return true;
            b.unmakeMove();
        }
        return false;
    }

    Searcher& searcher() { return *engine->searcher; }
    CVBoard& board() { return *engine->board; }

    std::unique_ptr<EngineController> engine;
};

// Everything make and unmake restore, plus the board's own from-scratch check and the length
// of the key history, taken before a search and compared after it.
class Untouched {
public:
    explicit Untouched(SearchSetup& setup)
        : setup_(setup), before_(setup.board()), keys_(computeKeys(setup.board())), history_(setup.engine->keyHistoryCount) {}

    // Empty when the board is as it was.
    std::string difference() const {
        const CVBoard& b = setup_.board();
        const std::string d = BoardSnapshot(b).differenceFrom(before_);
        if (!d.empty()) return d;
        std::string why;
        if (!b.isConsistent(&why)) return "inconsistent: " + why;
        const PositionKeys k = computeKeys(b);
        if (k.hashKey != keys_.hashKey || k.pawnKey != keys_.pawnKey || k.pawnKingKey != keys_.pawnKingKey ||
            k.materialKey != keys_.materialKey)
            return "keys";
        if (setup_.engine->keyHistoryCount != history_) return "key history";
        return "";
    }

private:
    SearchSetup& setup_;
    BoardSnapshot before_;
    PositionKeys keys_;
    int history_;
};

}  // namespace varnek::test
