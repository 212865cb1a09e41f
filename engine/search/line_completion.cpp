#include "engine/search/line_completion.h"

#include <algorithm>

#include "engine/board/cv_board.h"
#include "engine/board/position_check.h"
#include "engine/search/transposition_table.h"

namespace varnek {

namespace {

// A promotion's piece type, or -1: how findLegalMove names a move.
int promotionOf(Move m) { return (m.flags & PROMOTION) ? typeOf(m.piece) : -1; }

// Plays moves on the board from its ply 0 and takes them all back when done.
class LineWalk {
public:
    enum Step { REFUSED, PLAYED, REPEATED };

    LineWalk(CVBoard& board, const uint64_t* gameKeys, int gameKeyCount)
        : board_(board), gameKeys_(gameKeys), gameKeyCount_(gameKeyCount) {}
    ~LineWalk() {
        while (board_.ply > 0) board_.unmakeMove();
    }

    // Plays m when it is a legal move here and the line has room; REPEATED when the position it
    // reaches was seen before.
    Step play(Move m, Move* out, int& length) {
        if (!m.isValid() || m == NULL_MOVE || length >= MAX_COMPLETED_LINE) return REFUSED;
        const Move legal = findLegalMove(board_, m.from, m.to, promotionOf(m));
        if (!legal.isValid()) return REFUSED;
        board_.makeMove(legal);
        out[length++] = legal;
        return seenBefore(board_.state->hashKey) ? REPEATED : PLAYED;
    }

private:
    bool seenBefore(uint64_t key) const {
        if (std::find(gameKeys_, gameKeys_ + gameKeyCount_, key) != gameKeys_ + gameKeyCount_) return true;
        for (int p = 0; p < board_.ply; ++p)
            if (board_.plyStates[p].hashKey == key) return true;
        return false;
    }

    CVBoard& board_;
    const uint64_t* gameKeys_;
    int gameKeyCount_;
};

bool inCheck(const CVBoard& b) { return b.attacksBy(b.opponent)[b.kingSquare[b.sideToMove]] != 0; }

bool hasLegalMove(CVBoard& b) {
    b.prepareMoves(false);
    for (Move m = b.getNextMove(); m.isValid(); m = b.getNextMove()) {
        b.makeMove(m);
        const bool legal = b.attacksBy(b.sideToMove)[b.kingSquare[b.opponent]] == 0;
        b.unmakeMove();
        if (legal) return true;
    }
    return false;
}

}  // namespace

Move FindMatingMove(CVBoard& board) {
    if (board.ply + 2 >= PLY_RECORDS) return NO_MOVE;
    const uint32_t nodes = board.nodeCount;
    Move mating = NO_MOVE;
    board.prepareMoves(false);
    for (Move m = board.getNextMove(); m.isValid() && !mating.isValid(); m = board.getNextMove()) {
        board.makeMove(m);
        const bool legal = board.attacksBy(board.sideToMove)[board.kingSquare[board.opponent]] == 0;
        if (legal && inCheck(board) && !hasLegalMove(board)) mating = m;
        board.unmakeMove();
    }
    board.nodeCount = nodes;
    return mating;
}

int CompleteLine(CVBoard& board, const TranspositionTable& table, const Move* line, int wanted, int matePlies,
                 const uint64_t* gameKeys, int gameKeyCount, Move* out) {
    const uint32_t nodes = board.nodeCount;
    int length = 0;
    {
        LineWalk walk(board, gameKeys, gameKeyCount);
        // 1. The line as the search found it.
        LineWalk::Step step = LineWalk::PLAYED;
        for (int i = 0; step == LineWalk::PLAYED && line[i].isValid() && !(line[i] == NULL_MOVE); ++i)
            step = walk.play(line[i], out, length);
        // 2. The table's moves beyond it.
        TableEntry entry;
        while (step == LineWalk::PLAYED && length < wanted && table.probe(board.state->hashKey, entry))
            step = walk.play(entry.move, out, length);
        // 3. The mate that ends it.
        if (step != LineWalk::REPEATED && matePlies > 0 && length == matePlies - 1)
            walk.play(FindMatingMove(board), out, length);
    }
    board.nodeCount = nodes;
    return length;
}

}  // namespace varnek
