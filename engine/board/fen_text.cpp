/*
 * Turns position text into a square array, side, castling rights and en-passant square, and tests
 * an en-passant square against a board. readFen walks one pointer through the fields in order;
 * placement comes first because the castling letters are checked against the squares it fills.
 * Text that ends early keeps the defaults for the fields not reached. The en-passant square is
 * stored as read, and readFen does not call soundEpSquare.
 */
#include "engine/board/fen_text.h"

#include <cctype>
#include <initializer_list>

#include "engine/board/types.h"

namespace varnek {

uint8_t pieceFromLetter(char ch) {
    switch (ch) {
        case 'K': return WK;
        case 'B': return WB;
        case 'N': return WN;
        case 'R': return WR;
        case 'P': return WP;
        case 'Q': return WQ;
        case 'k': return BK;
        case 'b': return BB;
        case 'n': return BN;
        case 'r': return BR;
        case 'p': return BP;
        case 'q': return BQ;
        default: return EMPTY;
    }
}

// Reads two characters without a range check, so the caller must make sure both exist: "e3" gives
// 4 * 16 + 2 = 66.
uint8_t squareFromText(const char* text) {
    int file = std::toupper(static_cast<unsigned char>(text[0])) - 'A';
    int rank = text[1] - '1';
    return static_cast<uint8_t>(file * 16 + rank);
}

namespace {

// Castling letters grant a right only when king and rook stand on their home squares.
uint8_t castleRightsFromField(const char* p, const uint8_t* sq) {
    uint8_t rights = 0;
    for (; *p && *p != ' '; ++p) {
        switch (*p) {
            case 'K':
                // With file * 16 + rank, 64 is e1, 112 h1 and 0 a1; adding 7 gives the same files
                // on rank 8.
                if (sq[64] == WK && sq[112] == WR) rights |= WHITE_KINGSIDE;
                break;
            case 'Q':
                if (sq[64] == WK && sq[0] == WR) rights |= WHITE_QUEENSIDE;
                break;
            case 'k':
                if (sq[71] == BK && sq[119] == BR) rights |= BLACK_KINGSIDE;
                break;
            case 'q':
                if (sq[71] == BK && sq[7] == BR) rights |= BLACK_QUEENSIDE;
                break;
            default:
                break;
        }
    }
    return rights;
}

// Placement, rank 8 down to rank 1; returns the position after the character that follows the
// last rank.
const char* readPlacement(const char* p, uint8_t* squares) {
    for (int rank = 7; rank >= 0; --rank) {
        int file = 0;
        bool endedBySlash = false;
        // Testing file before each character keeps every write on the board, even when a digit
        // runs past the h file.
        while (file < 8 && *p) {
            char ch = *p++;
            if (ch >= '1' && ch <= '8') {
                file += ch - '0';
            } else if (ch == '/') {
                endedBySlash = true;
                break;
            } else {
                squares[makeSquare(file, rank)] = pieceFromLetter(ch);
                ++file;
            }
        }
        // A full rank leaves the loop before its separator is read, while a short one such as "4/"
        // has already consumed the slash.
        if (!endedBySlash && *p) ++p;  // the '/' or the blank after the rank
    }
    return p;
}

}  // namespace

void readFen(const char* text, FenFields& out) {
    for (int sq = 0; sq < 128; ++sq) out.squares[sq] = onBoard(sq) ? EMPTY : OFF_BOARD;
    // Stays -1 when the side letter is missing or unknown.
    out.side = -1;
    out.castleRights = 0;
    out.epSquare = 0;

    const char* p = readPlacement(text, out.squares);
    if (!*p) return;
    if (*p == 'w' || *p == 'W') out.side = WHITE;
    if (*p == 'b' || *p == 'B') out.side = BLACK;
    ++p;
    if (!*p) return;
    ++p;  // the blank after the side letter
    if (!*p) return;
    out.castleRights = castleRightsFromField(p, out.squares);
    while (*p && *p != ' ') ++p;
    if (!*p) return;
    ++p;
    // Needs a second character, since squareFromText reads two.
    if (*p && *p != '-' && p[1]) out.epSquare = squareFromText(p);
}

uint8_t soundEpSquare(int ep, const uint8_t* squares, int side) {
    if (ep <= 0 || ep > 127 || !onBoard(ep) || (side != WHITE && side != BLACK)) return 0;
    const int forward = side == WHITE ? 1 : -1;  // the way the taking side's pawns go
    // White to move with e6 (69): the victim is on 68, its origin is 70, and takers may stand on
    // 52 or 84.
    if (rankOf(ep) != (side == WHITE ? 5 : 2)) return 0;
    const int victim = ep - forward;  // the double-stepped pawn
    const int origin = ep + forward;  // the square it left
    if (squares[ep] != EMPTY || squares[victim] != (side == WHITE ? BP : WP) || squares[origin] != EMPTY) return 0;
    const int taker = side == WHITE ? WP : BP;
    // Beside an edge file one neighbour lies outside the array (a5 gives -12), so onBoard must
    // come before the read.
    for (int beside : {victim - 16, victim + 16})
        if (onBoard(beside) && squares[beside] == taker) return static_cast<uint8_t>(ep);
    return 0;
}

}  // namespace varnek
