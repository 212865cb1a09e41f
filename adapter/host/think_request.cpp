/*
 * Checks a search request from the host, corrects it and writes it as text for the engine.
 * requestRefusal only reads the request, correctRequest clears castling and en-passant fields the
 * board does not bear out, and positionText then writes the fields as they stand, so the
 * correction has to come before it. Moves are converted one at a time by requestMoveText, without
 * looking at the board.
 */
#include "adapter/host/think_request.h"

namespace varnek::adapter {
namespace {

// The letters at 0, 7, 8 and 15 stand for no piece; they fill the gaps so that a code indexes its
// letter directly, as 13 (8 + 5, a black queen) gives 'q'.
constexpr const char PIECE_LETTERS[] = "XPNBRQKYxpnbrqky";  // index: host piece code mod 16

constexpr int square(int file, int rank) { return rank * 8 + file; }
constexpr int fileOf(int sq) { return sq % 8; }
constexpr int rankOf(int sq) { return sq / 8; }

// The low three bits must name a piece, so 7, 8 (the black bit alone) and 15 are refused along
// with everything from 16 up.
bool knownPiece(uint8_t code) {
    const int kind = code & 7;
    return code == HOST_EMPTY || (code < 16 && kind >= HOST_PAWN && kind <= HOST_KING);
}

// A pawn of `side` (0 or HOST_BLACK) beside `sq` on the a-side or the h-side.
bool pawnBeside(const uint8_t* board, int sq, int side) {
    const uint8_t pawn = static_cast<uint8_t>(HOST_PAWN | side);
    // The file tests stop a wrap to another rank: one below a5 (32) is h4 (31), which is not
    // beside it.
    return (fileOf(sq) > 0 && board[sq - 1] == pawn) || (fileOf(sq) < 7 && board[sq + 1] == pawn);
}

}  // namespace

const char* requestRefusal(const ThinkRequest& request) {
    // Stands before the start-position return, so the count is checked for both kinds of request.
    if (request.moveCount < 0 || request.moveCount > REQUEST_MOVE_SLOTS) return "move count outside 0..512";
    if (request.startPosition) return nullptr;
    int kings[2] = {0, 0}, pieces[2] = {0, 0};
    for (int sq = 0; sq < 64; ++sq) {
        const uint8_t code = request.board[sq];
        if (!knownPiece(code)) return "unknown piece code on the board";
        if (code == HOST_EMPTY) continue;
        // Gives 0 for White and 1 for Black; knownPiece has already ruled out codes that would
        // index past the two counters.
        const int colour = code >> 3;
        ++pieces[colour];
        if ((code & 7) == HOST_KING) ++kings[colour];
        if ((code & 7) == HOST_PAWN && (rankOf(sq) == 0 || rankOf(sq) == 7)) return "pawn on the first or last rank";
    }
    if (kings[0] != 1 || kings[1] != 1) return "not exactly one king per colour";
    if (pieces[0] > 16 || pieces[1] > 16) return "more than 16 pieces of a colour";
    return nullptr;
}

void correctRequest(ThinkRequest& request) {
    const uint8_t* board = request.board;
    // 1. Castling: the king on its square and the rook in its corner.
    struct Right {
        uint8_t bit;
        int kingSquare, rookSquare;
        uint8_t king, rook;
    };
    constexpr Right RIGHTS[] = {
        {WHITE_SHORT, square(4, 0), square(7, 0), HOST_KING, HOST_ROOK},
        {WHITE_LONG, square(4, 0), square(0, 0), HOST_KING, HOST_ROOK},
        {BLACK_SHORT, square(4, 7), square(7, 7), HOST_KING | HOST_BLACK, HOST_ROOK | HOST_BLACK},
        {BLACK_LONG, square(4, 7), square(0, 7), HOST_KING | HOST_BLACK, HOST_ROOK | HOST_BLACK},
    };
    for (const Right& r : RIGHTS)
        if (board[r.kingSquare] != r.king || board[r.rookSquare] != r.rook) request.castling &= ~r.bit;
    // Drops bits above the four rights, which the loop does not touch.
    request.castling &= WHITE_SHORT | WHITE_LONG | BLACK_SHORT | BLACK_LONG;

    // 2. En passant: the pawn that just stepped twice in front of the square and a pawn of the
    //    side to move beside it. A square whose neighbour would lie off the board is cleared.
    const int ep = request.epSquare;
    bool keep = false;
    if (ep > 0 && ep < 64) {
        if (request.whiteToMove) {
            // For e6 (44) the black pawn must be on e5 (36) and a white pawn on d5 (35) or f5
            // (37).
            const int pawnSquare = ep - 8;
            keep = pawnSquare >= 0 && board[pawnSquare] == (HOST_PAWN | HOST_BLACK) && pawnBeside(board, pawnSquare, 0);
        } else {
            const int pawnSquare = ep + 8;
            keep = pawnSquare < 64 && board[pawnSquare] == HOST_PAWN && pawnBeside(board, pawnSquare, HOST_BLACK);
        }
    }
    if (!keep) request.epSquare = 0;
}

std::string positionText(const ThinkRequest& request) {
    std::string text;
    for (int rank = 7; rank >= 0; --rank) {
        // Empty squares are counted until a piece or the end of the rank, then written as one
        // digit from 1 to 8.
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const uint8_t code = request.board[square(file, rank)];
            if (code == HOST_EMPTY) {
                ++empty;
                continue;
            }
            if (empty) text += static_cast<char>('0' + empty);
            empty = 0;
            text += PIECE_LETTERS[code % 16];
        }
        if (empty) text += static_cast<char>('0' + empty);
        if (rank > 0) text += '/';
    }
    text += request.whiteToMove ? " w " : " b ";
    const char* castleLetters = "KQkq";
    const size_t before = text.size();
    // The letters follow the bit order of the castling constants, so the value 9 (1 + 8) gives
    // "Kq".
    for (int bit = 0; bit < 4; ++bit)
        if (request.castling & (1 << bit)) text += castleLetters[bit];
    if (text.size() == before) text += '-';
    text += ' ';
    if (request.epSquare > 0 && request.epSquare < 64) {
        text += static_cast<char>('a' + fileOf(request.epSquare));
        text += static_cast<char>('1' + rankOf(request.epSquare));
    } else {
        text += '-';
    }
    text += " 0 0";
    return text;
}

// For example, 20276 is 4 + 6 * 8 + 4 * 64 + 7 * 512 + 4 * 4096 and gives "e7e8Q", which with its
// zero byte fills all 6 characters. The word 0 gets no special treatment and would come out as
// "a1a1".
void requestMoveText(RequestMove move, char* text) {
    static constexpr char PROMOTION_LETTERS[] = "QRBN";  // promotion piece 4..7
    text[0] = static_cast<char>('a' + (move & 7));
    text[1] = static_cast<char>('1' + ((move >> 3) & 7));
    text[2] = static_cast<char>('a' + ((move >> 6) & 7));
    text[3] = static_cast<char>('1' + ((move >> 9) & 7));
    const int promotion = (move >> 12) & 7;
    int length = 4;
    // Promotion values 1 to 3 have no letter, and the test keeps the index from going negative.
    if (promotion >= 4) text[length++] = PROMOTION_LETTERS[promotion - 4];
    text[length] = '\0';
}

}  // namespace varnek::adapter
