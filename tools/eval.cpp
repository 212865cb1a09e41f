// ./varnek eval [FEN]: the static evaluation of a position, term by term, in centipawns from
// White's view, as someone debugging the engine wants to see it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/board/cv_board.h"
#include "engine/board/position_check.h"
#include "engine/eval/evaluator.h"
#include "engine/eval/kpk.h"

using namespace varnek;

namespace {

// Evaluates one position once and prints the trace that the evaluator filled on the way. main
// turns away a position that fails the load or king checks before an Evaluator exists, then
// attaches the trace, calls evaluate and only afterwards reads the material, pawn and king data
// from the evaluator. The report follows the course the evaluation took: drawn material and
// stalemate end it early, a recognised draw or a pawn ending shortens the list of terms, and the
// last lines show each later adjustment of the sum.
std::string squares(uint64_t bits) {
    std::string text;
    for (int bit = 0; bit < 64; ++bit)
        if (bits & (uint64_t{1} << bit)) {
            if (!text.empty()) text += ' ';
            // Bits run up the files: bit / 8 is the file and bit % 8 the rank. Bit 12 is b5 (12 /
            // 8 = 1, 12 % 8 = 4), not e2 as in boards numbered rank by rank.
            text += char('a' + bit / 8);
            text += char('1' + bit % 8);
        }
    // The dash keeps an empty set visible in the report.
    return text.empty() ? "-" : text;
}

// The position in the list is the endgame type number, so the order must follow the evaluator's
// numbering. A new type needs its entry, a larger array and a higher bound in the return line.
const char* endgameName(int type) {
    static const char* const names[21] = {
        "general",
        "bishop and pawns vs bare king (White)",
        "bishop and pawns vs pawns (White)",
        "bishop and pawns vs bare king (Black)",
        "bishop and pawns vs pawns (Black)",
        "White pawns only",
        "Black pawns only",
        "pawns of both sides",
        "bishops vs pawns (White)",
        "bishops vs pawns (Black)",
        "bishop vs knight",
        "knight vs bishop",
        "bishops only",
        "two minors vs one with pawns (White)",
        "two minors vs one with pawns (Black)",
        "bishop and pawns vs bishop (White)",
        "bishop and pawns vs bishop (Black)",
        "bishops vs pawns or minors (White)",
        "bishops vs pawns or minors (Black)",
        "knight and pawn vs bare king (Black)",
        "knight and pawn vs bare king (White)",
    };
    return type >= 0 && type <= 20 ? names[type] : "?";
}

// The half-move field of a checked FEN, 0 when absent, at most the fifty-move limit.
int halfMoveField(const std::string& fen) {
    size_t at = 0;
    // Steps past board, side to move, castling and en passant by finding the blank after each. In
    // "8/8/3k4/3p4/3P4/3K4/8/8 w - - 7 1" at ends on the 7.
    for (int field = 0; field < 4 && at != std::string::npos; ++field) {
        at = fen.find(' ', at);
        if (at != std::string::npos) ++at;
    }
    // Too few fields leave at at npos, and a blank right at the end leaves it at the size of the
    // text; both count as no clock.
    if (at == std::string::npos || at >= fen.size()) return 0;
    // atoi stops at the blank before the move number, so the rest of the text does no harm.
    int clock = std::atoi(fen.c_str() + at);
    // A field of 120 becomes 100, which also fits the 16-bit clock that main stores it in.
    return clock > 100 ? 100 : clock;
}

void printTerm(const char* name, int value) { std::printf("  %-26s %6d\n", name, value); }

}  // namespace

int main(int argc, char** argv) {
    // The FEN may come as one argument or as its fields in several.
    std::string fen = argc > 1 ? "" : START_FEN;
    // Puts back the single blanks the shell split at. An empty argument gives an empty FEN, not
    // the start position, which stands in only when there are no arguments.
    for (int i = 1; i < argc; ++i) fen += std::string(i > 1 ? " " : "") + argv[i];
    buildKpkTable();
    CVBoard board;
    // An empty string means the position was loaded; any other text is the reason for refusing it.
    if (std::string error = loadCheckedPosition(board, fen.c_str()); !error.empty()) {
        std::fprintf(stderr, "varnek eval: bad position \"%s\": %s\n", fen.c_str(), error.c_str());
        return 2;
    }
    // Needs the loaded board, so it can only follow the check above.
    if (sideToMoveCanTakeKing(board)) {
        std::fprintf(stderr, "varnek eval: illegal position \"%s\": the side to move could take the king\n",
                     fen.c_str());
        return 2;
    }
    // The engine counts the clock from its own game; here the text's half-move field is honoured
    // so that the fifty-move fade can be inspected.
    board.state->halfmoveClock = static_cast<uint16_t>(halfMoveField(fen));
    Evaluator evaluator(&board);
    evaluator.allocateCaches(1024, 1024);
    EvalTrace trace;
    // Must be set before evaluate, which fills the trace through this pointer; the trace lives as
    // long as the evaluator uses it.
    evaluator.trace = &trace;
    // The widest window, from mate to mate, so that the score is not judged against narrower
    // bounds.
    const int score = evaluator.evaluate(-MATE, MATE - 1);

    // A reference into the evaluator, holding the values of this position only once evaluate has
    // run.
    const MaterialInfo& m = evaluator.material;
    std::printf("Position: %s\n\n", fen.c_str());
    std::printf("Material: score %d, phase %d, piece units %d/%d, endgame type %d (%s)%s%s\n", m.score,
                m.materialPhase, m.pieceUnits[WHITE], m.pieceUnits[BLACK], m.endgameType, endgameName(m.endgameType),
                (m.flags & DRAWN_MATERIAL) ? ", drawn material" : "", (m.flags & FEW_PIECES) ? ", few pieces" : "");
    // Either verdict settles the score at 0, so the pawn, king and term sections are left out.
    if (trace.drawnMaterial || trace.fewPiecesStalemate) {
        std::printf("\n%s: the evaluation is 0\n", trace.drawnMaterial ? "Drawn material" : "Stalemate with few pieces");
        std::printf("Final score (White's view): %d\n", score);
        return 0;
    }
    const PawnInfo& p = evaluator.pawns;
    std::printf("Pawns: score %d, flags 0x%02x\n", p.score, p.flags);
    std::printf("  passed  White %s | Black %s\n", squares(p.passedW).c_str(), squares(p.passedB).c_str());
    std::printf("  weak    White %s | Black %s\n", squares(p.weakW).c_str(), squares(p.weakB).c_str());
    std::printf("  holes   White %s | Black %s\n", squares(p.holesW()).c_str(), squares(p.holesB()).c_str());
    // The four counts are White's on light and dark squares, then Black's in the same order.
    std::printf("  on light/dark squares: White %d/%d, Black %d/%d\n", p.pawnColours[0], p.pawnColours[1],
                p.pawnColours[2], p.pawnColours[3]);
    const KingPawnInfo& k = evaluator.kingPawns;
    std::printf("Kings and pawns: middlegame %d, endgame %d, shelter %d/%d, passed %d/%d, pawn ending ", k.kingMiddlegame,
                k.kingEndgame, k.shelterW, k.shelterB, k.passedValueW, k.passedValueB);
    // The field holds either a score or this marker for a draw, so the marker is tested before the
    // value is printed as a number.
    if (k.pawnEnding == PAWN_ENDING_DRAW)
        std::printf("drawn\n");
    else
        std::printf("%d\n", k.pawnEnding);

    std::printf("\nTerms:\n");
    printTerm("material", m.score);
    // The phase picks only the label here and at the king term below; the values come ready from
    // the trace. The two limits differ: phase 5 prints "pawns + king (endgame)" and still "king
    // safety (x2)".
    printTerm(m.materialPhase < 6 ? "pawns + king (endgame)" : "pawns + king (middlegame)", trace.base);
    if (trace.drawnEndgame) {
        std::printf("\nThe endgame recognizer declares a draw: the evaluation is 0\n");
    } else if (trace.pawnEnding) {
        if (trace.pawnEndingDrawn) {
            std::printf("  pawn ending: drawn\n");
        } else {
            printTerm("pawn ending", trace.pawnEndingValue);
            printTerm("weak pawns", trace.weakPawns);
        }
    } else {
        printTerm("passed pawns", trace.passedPawns);
        printTerm("weak pawns", trace.weakPawns);
        printTerm("knights", trace.knights);
        printTerm("bishops", trace.bishops);
        printTerm("rooks", trace.rooks);
        printTerm("queens", trace.queens);
        printTerm(m.materialPhase > 3 ? "king safety (x2)" : "king mobility", trace.king);
        printTerm("development", trace.development);
        printTerm("centre", trace.centre);
    }
    // From here the lines follow the score through its stages: the sum, the draw flags, the bishop
    // factor, the fade. A stage that did not apply prints nothing, and a recognised draw skips
    // them all.
    if (!trace.drawnEndgame) {
        printTerm("sum", trace.beforeDrawFlags);
        if (trace.whiteCannotWin || trace.blackCannotWin)
            std::printf("  cannot win: %s%s%s, draw score %d -> %d\n", trace.whiteCannotWin ? "White" : "",
                        trace.whiteCannotWin && trace.blackCannotWin ? " and " : "", trace.blackCannotWin ? "Black" : "",
                        trace.drawScore, trace.afterDrawFlags);
        if (trace.bishopFactorPercent != 100)
            std::printf("  opposite-coloured bishops: x%d%% -> %d\n", trace.bishopFactorPercent, trace.cachedScore);
        // cachedScore is the value before the fade and score the one after it, so a difference
        // shows that the clock took effect.
        if (trace.cachedScore != score)
            std::printf("  fifty-move fade (half-move clock %d) -> %d\n", board.state->halfmoveClock, score);
    }
    std::printf("\nFinal score (White's view): %d\n", score);
    return 0;
}
