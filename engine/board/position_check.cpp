/*
 * Screens position and move texts before they reach a board. A position text passes a grammar
 * check field by field, is then parsed, and the resulting squares are held to the piece limits;
 * only a text that passes all of this is loaded. A move text is matched against the moves the
 * board itself generates, each candidate being made and unmade to see whether it leaves the king
 * attacked. Refusals travel as short reasons, and an empty string or nullptr means accepted.
 */
#include "engine/board/position_check.h"

#include <cctype>
#include <cstring>

#include "engine/board/cv_board.h"
#include "engine/board/fen_text.h"
#include "engine/board/position_board.h"
#include "engine/board/types.h"

namespace varnek {

// Square faults are reported as the scan meets them, king and piece totals only after it, so a
// position with several faults gives just the first reason in this order.
const char* checkBoardLimits(const uint8_t* squares) {
    int kings[2] = {0, 0};
    int pieces[2] = {0, 0};
    for (int sq = 0; sq < 128; ++sq) {
        if (!onBoard(sq)) continue;
        const int code = squares[sq];
        if (code == EMPTY) continue;
        // This comes before colourOf is used as an index into the two counters.
        if (code == OFF_BOARD || code > BQ) return "unknown piece code";
        ++pieces[colourOf(code)];
        if (typeOf(code) == KING) ++kings[colourOf(code)];
        if (typeOf(code) == PAWN && (rankOf(sq) == 0 || rankOf(sq) == 7)) return "pawn on the first or last rank";
    }
    if (kings[0] == 0) return "no White king";
    if (kings[1] == 0) return "no Black king";
    if (kings[0] > 1) return "more than one White king";
    if (kings[1] > 1) return "more than one Black king";
    if (pieces[0] > 16) return "more than 16 White pieces";
    if (pieces[1] > 16) return "more than 16 Black pieces";
    return nullptr;
}

namespace {

// Between one and six digits pass, so 999999 is the largest number accepted.
bool isDigits(const std::string& s) {
    if (s.empty() || s.size() > 6) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Ranks are counted from the top, as the text lists them, so messages print 8 - rank. In
// "8/8/7/..." the third group reaches its slash with file 7 and rank 2, and rank 6 is reported.
std::string checkPlacement(const std::string& placement) {
    int rank = 0;
    int file = 0;
    for (char c : placement) {
        if (c == '/') {
            if (file != 8) return "rank " + std::to_string(8 - rank) + " does not have 8 squares";
            ++rank;
            file = 0;
            if (rank > 7) return "more than 8 ranks";
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
        } else if (std::strchr("KQRBNPkqrbnp", c)) {
            ++file;
        } else {
            return std::string("unexpected character '") + c + "' in the placement";
        }
        // Tested after each character, so a row such as "p8" is refused at the 8, when file
        // becomes 9.
        if (file > 8) return "rank " + std::to_string(8 - rank) + " has more than 8 squares";
    }
    if (rank != 7) return "the placement does not have 8 ranks";
    if (file != 8) return "rank 1 does not have 8 squares";
    return "";
}

std::string checkFields(const std::string& text) {
    std::string fields[6];
    int count = 0;
    size_t start = 0;
    while (true) {
        size_t blank = text.find(' ', start);
        // Checked before the store, so a seventh field is refused instead of being written past
        // the array.
        if (count == 6) return "too many fields";
        fields[count++] = text.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
        if (blank == std::string::npos) break;
        start = blank + 1;
    }
    // Two blanks in a row, or one at the start, produce an empty field and end here.
    for (int i = 0; i < count; ++i)
        if (fields[i].empty()) return "empty field (fields are separated by one blank)";
    if (count < 2) return "no side to move";
    if (std::string error = checkPlacement(fields[0]); !error.empty()) return error;
    if (fields[1] != "w" && fields[1] != "b" && fields[1] != "W" && fields[1] != "B")
        return "side to move must be w or b";
    // Letters may come in any order or repeat.
    if (count > 2 && fields[2] != "-" && fields[2].find_first_not_of("KQkq") != std::string::npos)
        return "castling field must be - or letters of KQkq";
    if (count > 3 && fields[3] != "-") {
        const std::string& ep = fields[3];
        // The length test comes first so that both characters exist when they are read.
        if (ep.size() != 2 || !std::strchr("abcdefghABCDEFGH", ep[0]) || ep[1] < '1' || ep[1] > '8')
            return "en-passant field must be - or a square";
    }
    if (count > 4 && !isDigits(fields[4])) return "half-move clock must be a number";
    if (count > 5 && !isDigits(fields[5])) return "move number must be a number";
    return "";
}

}  // namespace

// Blanks and line ends are trimmed from the end only, before the length limit is applied.
std::string checkPositionText(const char* text) {
    if (!text) return "no position text";
    std::string s(text);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\r' || s.back() == '\t')) s.pop_back();
    if (s.empty()) return "empty position text";
    if (s.size() > 200) return "position text too long";
    if (std::string error = checkFields(s); !error.empty()) return error;
    FenFields fields;
    // The piece limits need a square array, so the text is parsed here, once its grammar is known
    // to hold.
    readFen(s.c_str(), fields);
    if (const char* limit = checkBoardLimits(fields.squares)) return limit;
    return "";
}

std::string loadCheckedPosition(CVBoard& board, const char* text) {
    std::string error = checkPositionText(text);
    if (!error.empty()) return error;
    // The check keeps only its verdict, so the text is parsed again into an interface board, which
    // then fills the engine board.
    PositionBoard position;
    position.setFen(text);
    position.loadInto(board);
    return error;
}

// Also usable right after a make, when the side to move is the one answering: true then means the
// mover left its king attacked.
bool sideToMoveCanTakeKing(const CVBoard& board) {
    return board.attacksBy(board.sideToMove)[board.kingSquare[board.opponent]] != 0;
}

std::string checkMoveText(CVBoard& board, const char* text) {
    if (!text || !isMoveTextInFormat(text)) return "not a move in coordinate form";
    if (std::strcmp(text, "null") == 0) return "";
    // Tested separately to give its own reason, since findLegalMove would answer just NO_MOVE.
    // "null" has already been accepted above, even in such a position.
    if (sideToMoveCanTakeKing(board)) return "the side to move could take the king: no move is legal";
    return findLegalMove(board, text).isValid() ? "" : "not a legal move in this position";
}

Move findLegalMove(CVBoard& board, const char* text) {
    if (!text || !isMoveTextInFormat(text) || std::strcmp(text, "null") == 0) return NO_MOVE;
    // The move as the interface board reads it: two squares and, for a promotion, a piece type
    // (its colour follows the target rank there, which always is the mover's).
    const int promotion = text[4] ? typeOf(pieceFromLetter(text[4])) : -1;
    return findLegalMove(board, squareFromText(text), squareFromText(text + 2), promotion);
}

// Among the generated moves, the one with these squares and this promotion that does not leave
// the mover's king attacked.
Move findLegalMove(CVBoard& board, int from, int to, int promotion) {
    if (sideToMoveCanTakeKing(board)) return NO_MOVE;
    // Put back before returning, so trial moves leave no trace in the node count.
    const uint32_t nodes = board.nodeCount;
    Move found = NO_MOVE;
    board.prepareMoves(false);
    for (Move m = board.getNextMove(); onBoard(m.from); m = board.getNextMove()) {
        if (m.from != from || m.to != to) continue;
        const bool promotes = (m.flags & PROMOTION) != 0;
        // Both sides must agree on promotion: e7e8 without a letter does not match a promoting
        // pawn move, and e7e8q matches only the queen among the promotions.
        if (promotes != (promotion >= 0) || (promotes && typeOf(m.piece) != promotion)) continue;
        board.makeMove(m);
        const bool legal = board.attacksBy(board.sideToMove)[board.kingSquare[board.opponent]] == 0;
        // Unmade before the result is looked at, so leaving the loop early still finds the
        // position restored.
        board.unmakeMove();
        if (legal) {
            found = m;
            break;
        }
    }
    board.nodeCount = nodes;
    return found;
}

}  // namespace varnek
