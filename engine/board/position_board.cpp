#include "engine/board/position_board.h"

#include <cassert>
#include <cctype>
#include <cstring>

#include "engine/board/cv_board.h"
#include "engine/board/fen_text.h"
#include "engine/board/types.h"

namespace varnek {

namespace {

bool isFileLetter(char c) { return std::tolower(static_cast<unsigned char>(c)) >= 'a' && std::tolower(static_cast<unsigned char>(c)) <= 'h'; }
bool isRankDigit(char c) { return c >= '1' && c <= '8'; }

}  // namespace

bool isMoveTextInFormat(const char* text) {
    if (std::strcmp(text, "null") == 0) return true;
    size_t n = std::strlen(text);
    if (n != 4 && n != 5) return false;
    if (!isFileLetter(text[0]) || !isRankDigit(text[1]) || !isFileLetter(text[2]) || !isRankDigit(text[3]))
        return false;
    return n == 4 || std::strchr("qrbnQRBN", text[4]) != nullptr;
}

PositionBoard::PositionBoard() { setStartPosition(); }

void PositionBoard::loadInto(CVBoard& board) const { board.setBoard(squares, sideToMove, castleRights, epSquare); }

void PositionBoard::setStartPosition() { setFen(START_FEN); }

void PositionBoard::setFen(const char* text) {
    FenFields fields;
    readFen(text, fields);
    std::memcpy(squares, fields.squares, sizeof squares);
    if (fields.side >= 0) sideToMove = static_cast<uint8_t>(fields.side);
    opponent = sideToMove ^ 1;
    castleRights = fields.castleRights;
    epSquare = soundEpSquare(fields.epSquare, squares, sideToMove);
}

bool PositionBoard::enterMove(const char* text) {
    assert(isMoveTextInFormat(text));
    if (!isMoveTextInFormat(text)) return true;
    if (std::strcmp(text, "null") == 0) {
        epSquare = 0;
        sideToMove ^= 1;
        opponent ^= 1;
        return true;
    }
    const int from = squareFromText(text);
    const int to = squareFromText(text + 2);
    const int mover = squares[from];
    bool reversible = true;

    int piece = mover;
    if (text[4]) {
        // The colour of the new piece follows the target rank: e7e8q and e7e8Q are both White.
        piece = pieceFromLetter(text[4]);
        if (text[3] == '1' && isWhitePiece(piece)) piece |= 8;
        if (text[3] == '8' && isBlackPiece(piece)) piece &= 7;
        reversible = false;
    } else if (typeOf(mover) == PAWN || squares[to] != EMPTY) {
        reversible = false;
    }

    // En passant: a pawn moving diagonally to an empty square takes the pawn beside the target.
    if (typeOf(mover) == PAWN && squares[to] == EMPTY && fileOf(from) != fileOf(to)) {
        const int victim = isBlackPiece(mover) ? to + 1 : to - 1;
        if (onBoard(victim)) squares[victim] = EMPTY;
        reversible = false;
    }

    squares[from] = EMPTY;
    squares[to] = static_cast<uint8_t>(piece);

    // Castling is a king move of two files; the rook jumps over it (a malformed text whose rook
    // square is off the board moves no rook).
    if (typeOf(mover) == KING && to == from + 32) {
        if (onBoard(to + 16)) {
            squares[from + 16] = squares[to + 16];
            squares[to + 16] = EMPTY;
        }
        reversible = false;
    } else if (typeOf(mover) == KING && to == from - 32) {
        if (onBoard(to - 32)) {
            squares[from - 16] = squares[to - 32];
            squares[to - 32] = EMPTY;
        }
        reversible = false;
    }

    // A double step leaves the square passed over, if the other side can use it.
    const bool doubleStep = typeOf(mover) == PAWN && (to == from + 2 || to == from - 2);
    epSquare = doubleStep ? soundEpSquare((from + to) / 2, squares, sideToMove ^ 1) : 0;

    // Rights fall with the squares touched: leaving a king square, leaving or entering a rook's.
    constexpr int e1 = 64, h1 = 112, a1 = 0, e8 = 71, h8 = 119, a8 = 7;
    if (from == e1) castleRights &= ~(WHITE_KINGSIDE | WHITE_QUEENSIDE);
    if (from == h1 || to == h1) castleRights &= ~WHITE_KINGSIDE;
    if (from == a1 || to == a1) castleRights &= ~WHITE_QUEENSIDE;
    if (from == e8) castleRights &= ~(BLACK_KINGSIDE | BLACK_QUEENSIDE);
    if (from == h8 || to == h8) castleRights &= ~BLACK_KINGSIDE;
    if (from == a8 || to == a8) castleRights &= ~BLACK_QUEENSIDE;

    sideToMove ^= 1;
    opponent ^= 1;
    return reversible;
}

}  // namespace varnek
