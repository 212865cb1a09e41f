// Position texts and move texts through the exported functions VarnekSetPosition,
// VarnekSetStartPosition and VarnekEnterMove, with the board behind them checked.
//
// Input: lines; a line holding a '/' is a position text, "startpos" the start position, any
// other line a move text. After each call the engine board must be consistent; a refused call
// must leave the game as it was; an accepted one must agree with the reference position (the
// squares, rights, en-passant square and key) and count the reference's legal moves by perft 1.
// A move is accepted exactly when the reference lists it as legal (or it is "null").
#include <cctype>
#include <string>
#include <vector>

#include "engine/board/position_check.h"
#include "engine/interface/engine_controller.h"
#include "engine/interface/varnek_api.h"
#include "tests/fuzz/targets/fuzz_support.h"
#include "tests/fuzz/targets/fuzz_targets.h"
#include "tests/support/reference_position.h"

namespace varnek::fuzz {
namespace {

constexpr const char* TARGET = "position_texts";
constexpr size_t MAX_CALLS = 64;
constexpr const char* START_TEXT = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

using test::RefMove;
using test::RefPosition;

std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The text as the reference reads FEN: the intake also takes the en-passant file in capitals.
std::string referenceText(const std::string& text) {
    std::string result = text;
    size_t field = 0;
    for (size_t i = 0; i < result.size(); ++i) {
        if (result[i] == ' ') ++field;
        else if (field == 3) result[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(result[i])));
    }
    return result;
}

bool kingEnPrise(const RefPosition& p) { return p.attacked(p.kingSquare(p.side ^ 1), p.side); }

// Legal moves by the engine's picker, the board checked from scratch after each make and unmake.
int checkedPerftOne(CVBoard& board, std::string& fault) {
    int nodes = 0;
    board.prepareMoves(false);
    for (Move m = board.getNextMove(); onBoard(m.from) && fault.empty(); m = board.getNextMove()) {
        board.makeMove(m);
        if (!board.isConsistent(&fault)) fault = "after make: " + fault;
        if (fault.empty() && board.attacksBy(board.sideToMove)[board.kingSquare[board.opponent]] == 0) ++nodes;
        board.unmakeMove();
        if (fault.empty() && !board.isConsistent(&fault)) fault = "after unmake: " + fault;
    }
    return nodes;
}

// The engine's game against the reference after an accepted call; empty when they agree.
std::string compareWithReference(EngineController& engine, const RefPosition& ref) {
    CVBoard& board = *engine.board;
    std::string fault;
    if (!board.isConsistent(&fault)) return "board inconsistent: " + fault;
    uint8_t squares[128];
    ref.toEngineSquares(squares);
    for (int sq = 0; sq < 128; ++sq)
        if (onBoard(sq) && board.pieceAt[sq] != squares[sq]) return "square " + std::to_string(sq) + " differs";
    if (board.state->epSquare != ref.engineEpSquare()) return "en-passant square differs";
    if (board.state->castleRights != ref.castling) return "castling rights differ";
    if (board.state->hashKey != ref.hashKey()) return "key differs";
    if (sideToMoveCanTakeKing(board) != kingEnPrise(ref)) return "king capture judged differently";
    if (kingEnPrise(ref)) return "";
    const int nodes = checkedPerftOne(board, fault);
    if (!fault.empty()) return fault;
    const size_t expected = ref.legalMoves().size();
    if (static_cast<size_t>(nodes) != expected)
        return "perft 1 " + std::to_string(nodes) + ", reference " + std::to_string(expected);
    return "";
}

// The reference's move for the text, or nullptr when the text names no legal move.
const RefMove* legalMoveNamed(const RefPosition& ref, const std::vector<RefMove>& legal, const std::string& text) {
    for (const RefMove& m : legal)
        if (ref.moveText(m) == lowered(text)) return &m;
    return nullptr;
}

// One call; empty when everything checked holds.
std::string runCall(EngineController& engine, RefPosition& ref, const std::string& input) {
    const std::string line(input.c_str());  // the engine reads the text up to its first zero byte
    const uint64_t keyBefore = engine.board->state->hashKey;
    const int16_t historyBefore = engine.keyHistoryCount;
    bool accepted = true;
    if (line == "startpos") {
        ::VarnekSetStartPosition();
        ref = RefPosition(START_TEXT);
    } else if (line.find('/') != std::string::npos) {
        ::VarnekSetPosition(line.c_str());
        accepted = checkPositionText(line.c_str()).empty();
        if (accepted) ref = RefPosition(referenceText(line));
    } else {
        const std::vector<RefMove> legal = kingEnPrise(ref) ? std::vector<RefMove>{} : ref.legalMoves();
        const RefMove* chosen = legalMoveNamed(ref, legal, line);
        ::VarnekEnterMove(line.c_str());
        accepted = line == "null" || chosen;
        if (chosen) ref.play(*chosen);
        else if (accepted) ref.playNull();
        if (!accepted && engine.board->state->hashKey != keyBefore) return "illegal move accepted: " + line;
        if (accepted && engine.board->state->hashKey == keyBefore) return "legal move refused: " + line;
    }
    std::string fault;
    if (!engine.board->isConsistent(&fault)) return "board inconsistent after \"" + line + "\": " + fault;
    if (!accepted) {
        if (engine.board->state->hashKey != keyBefore || engine.keyHistoryCount != historyBefore)
            return "refused \"" + line + "\" changed the game";
        return "";
    }
    if (fault = compareWithReference(engine, ref); !fault.empty()) return "after \"" + line + "\": " + fault;
    return "";
}

}  // namespace

int positionTexts(const uint8_t* data, size_t size) {
    // The exported functions' one controller, started when there is none (other targets and
    // tests may have quit it); each input starts from the start position, so that no input
    // depends on the one before.
    if (!exportedController()) ::VarnekInit(1024, nullptr, "", 0, 0, 1);
    EngineController& engine = *exportedController();
    ::VarnekSetStartPosition();
    RefPosition ref(START_TEXT);
    for (const std::string& line : inputLines(data, size, MAX_CALLS))
        if (std::string fault = runCall(engine, ref, line); !fault.empty()) return reportFault(TARGET, fault);
    return 0;
}

}  // namespace varnek::fuzz
