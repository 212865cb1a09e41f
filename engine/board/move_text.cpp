/*
 * Formats a move as text through a shared square writer: the buffer functions write a terminated
 * string and return its length, which the std::string wrappers use to build their result.
 */
#include "engine/board/move_text.h"

#include <cstring>

namespace varnek {

namespace {

// Promotion letters of the coordinate text, upper case for both colours; index = piece code.
constexpr char promotionLetters[] = "KBNRPQ# KBNRPQ%";

char pieceLetter(int code) { return code <= BQ ? pieceLetters[code] : '?'; }

// Adds no terminator; the returned pointer is where the caller continues writing.
char* writeSquare(int sq, char* out) {
    *out++ = static_cast<char>('a' + fileOf(sq));
    *out++ = static_cast<char>('1' + rankOf(sq));
    return out;
}

}  // namespace

// The longest result is two squares plus a promotion letter, five characters and the zero.
int writeMoveText(Move m, char* out) {
    if (m == NULL_MOVE) {
        std::strcpy(out, "null");
        return 4;
    }
    char* p = writeSquare(m.from, out);
    p = writeSquare(m.to, p);
    if (m.flags & PROMOTION) *p++ = promotionLetters[m.piece & 15];
    *p = '\0';
    return static_cast<int>(p - out);
}

std::string moveText(Move m) {
    char text[MOVE_TEXT_SIZE];
    return std::string(text, writeMoveText(m, text));
}

int writeLongMoveText(Move m, char* out) {
    if (m == NULL_MOVE) {
        std::strcpy(out, "Null");
        return 4;
    }
    if (m == NO_MOVE) {
        std::strcpy(out, "IlMove");
        return 6;
    }
    // A promotion's m.piece is the new piece, so the pawn's letter is rebuilt from its colour bit:
    // BQ (13) gives 8 | PAWN, which is BP (12).
    const bool promotion = (m.flags & PROMOTION) != 0;
    char* p = out;
    *p++ = pieceLetter(promotion ? ((m.piece & 8) | PAWN) : m.piece);
    p = writeSquare(m.from, p);
    if (m.flags & CAPTURE) {
        *p++ = 'x';
        // The low four flag bits hold the victim's code.
        if (!(m.flags & EN_PASSANT)) *p++ = pieceLetter(m.flags & 15);
    } else {
        *p++ = '-';
    }
    p = writeSquare(m.to, p);
    if (m.flags & EN_PASSANT) {
        *p++ = 'e';
        *p++ = 'p';
    }
    if (promotion) *p++ = pieceLetter(m.piece);
    *p = '\0';
    return static_cast<int>(p - out);
}

std::string longMoveText(Move m) {
    char text[LONG_MOVE_TEXT_SIZE];
    return std::string(text, writeLongMoveText(m, text));
}

}  // namespace varnek
