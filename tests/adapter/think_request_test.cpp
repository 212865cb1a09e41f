// The search request's translation: corrected castling and en-passant fields, the position
// text, the move texts and the requests refused before the engine sees them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "adapter/host/think_request.h"

namespace varnek::adapter {
namespace {

// A request whose board holds the placement of a FEN (ranks 8 to 1).
ThinkRequest requestOf(const char* placement, bool whiteToMove, uint8_t castling = 0, uint8_t ep = 0) {
    ThinkRequest r{};
    int rank = 7, file = 0;
    for (const char* c = placement; *c; ++c) {
        if (*c == '/') {
            --rank, file = 0;
        } else if (*c >= '1' && *c <= '8') {
            file += *c - '0';
        } else {
            const char* letters = "PNBRQK";
            const char* at = std::strchr(letters, std::toupper(*c));
            uint8_t code = static_cast<uint8_t>(at - letters + 1);
            if (std::islower(*c)) code |= HOST_BLACK;
            r.board[rank * 8 + file++] = code;
        }
    }
    r.whiteToMove = whiteToMove;
    r.castling = castling;
    r.epSquare = ep;
    return r;
}

constexpr uint8_t ALL_RIGHTS = WHITE_SHORT | WHITE_LONG | BLACK_SHORT | BLACK_LONG;
constexpr uint8_t sq(char file, char rank) { return static_cast<uint8_t>((rank - '1') * 8 + (file - 'a')); }

TEST(ThinkRequest, PositionTextsAfterCorrection) {
    struct Case {
        const char* placement;
        bool white;
        uint8_t castling, ep;
        const char* text;
        uint8_t castlingAfter, epAfter;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", true, ALL_RIGHTS, 0,
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 0", ALL_RIGHTS, 0},
        // White long castling claimed without a rook on a1.
        {"r3k2r/8/8/8/8/8/8/4K2R", true, ALL_RIGHTS, 0, "r3k2r/8/8/8/8/8/8/4K2R w Kkq - 0 0",
         WHITE_SHORT | BLACK_SHORT | BLACK_LONG, 0},
        // No king on its square: both rights of that side go.
        {"r3k2r/8/8/8/8/8/8/R2K3R", false, ALL_RIGHTS, 0, "r3k2r/8/8/8/8/8/8/R2K3R b kq - 0 0",
         BLACK_SHORT | BLACK_LONG, 0},
        {"4k3/8/8/8/8/8/8/4K3", true, ALL_RIGHTS, 0, "4k3/8/8/8/8/8/8/4K3 w - - 0 0", 0, 0},
        // e3 with Black to move but no Black pawn on d4 or f4.
        {"4k3/8/8/8/4P3/8/8/4K3", false, 0, sq('e', '3'), "4k3/8/8/8/4P3/8/8/4K3 b - - 0 0", 0, 0},
        // e3 with a Black pawn on d4 beside the pawn that stepped.
        {"4k3/8/8/8/3pP3/8/8/4K3", false, 0, sq('e', '3'), "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 0", 0, sq('e', '3')},
        // d6 with White to move and a White pawn on e5.
        {"4k3/8/8/3pP3/8/8/8/4K3", true, 0, sq('d', '6'), "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 0", 0, sq('d', '6')},
        // a6: the neighbour on the a-side would be off the board, the one on b5 is White.
        {"4k3/8/8/pP6/8/8/8/4K3", true, 0, sq('a', '6'), "4k3/8/8/pP6/8/8/8/4K3 w - a6 0 0", 0, sq('a', '6')},
        // h6 without a pawn beside: the a-file pawn does not count across the board's edge.
        {"4k3/8/8/P6p/8/8/8/4K3", true, 0, sq('h', '6'), "4k3/8/8/P6p/8/8/8/4K3 w - - 0 0", 0, 0},
        // The wrong side's pawn beside, and a square whose pawn would be off the board.
        {"4k3/8/8/3pp3/8/8/8/4K3", true, 0, sq('d', '6'), "4k3/8/8/3pp3/8/8/8/4K3 w - - 0 0", 0, 0},
        {"4k3/8/8/8/8/8/8/4K3", false, 0, sq('e', '8'), "4k3/8/8/8/8/8/8/4K3 b - - 0 0", 0, 0},
    };
    for (const Case& c : cases) {
        ThinkRequest r = requestOf(c.placement, c.white, c.castling, c.ep);
        correctRequest(r);
        EXPECT_EQ(positionText(r), c.text) << c.placement;
        EXPECT_EQ(r.castling, c.castlingAfter) << c.placement;
        EXPECT_EQ(r.epSquare, c.epAfter) << c.placement;
    }
}

TEST(ThinkRequest, MoveTexts) {
    auto word = [](int ff, int fr, int tf, int tr, int promotion) {
        return static_cast<RequestMove>(ff | fr << 3 | tf << 6 | tr << 9 | promotion << 12);
    };
    struct Case {
        RequestMove move;
        const char* text;
    } cases[] = {
        {word(4, 1, 4, 3, 0), "e2e4"}, {word(4, 6, 4, 7, 4), "e7e8Q"}, {word(0, 6, 1, 7, 5), "a7b8R"},
        {word(7, 1, 7, 0, 6), "h2h1B"}, {word(2, 6, 2, 7, 7), "c7c8N"}, {word(4, 0, 6, 0, 0), "e1g1"},
        // Promotion values 1 to 3 name no piece.
        {word(4, 6, 4, 7, 2), "e7e8"},
    };
    for (const Case& c : cases) {
        char text[6];
        requestMoveText(c.move, text);
        EXPECT_STREQ(text, c.text);
    }
}

TEST(ThinkRequest, RequestsRefusedBeforeTheEngine) {
    struct Case {
        const char* placement;
        bool startPosition;
        int16_t moveCount;
        bool refused;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3", false, 0, false},
        {"4k3/8/8/8/8/8/8/4K3", false, 512, false},
        {"4k3/8/8/8/8/8/8/4K3", false, 513, true},
        {"4k3/8/8/8/8/8/8/4K3", false, -1, true},
        {"8/8/8/8/8/8/8/4K3", false, 0, true},                // no Black king
        {"4k3/8/8/8/8/8/8/4KK2", false, 0, true},             // two White kings
        {"P3k3/8/8/8/8/8/8/4K3", false, 0, true},             // pawn on the last rank
        {"4k3/8/8/8/8/8/8/p3K3", false, 0, true},             // pawn on the first rank
        {"4k3/pppppppp/pppppppp/8/8/8/8/4K3", false, 0, true},  // seventeen Black pieces
        {"8/8/8/8/8/8/8/8", true, 3, false},                  // the start position ignores the board
    };
    for (const Case& c : cases) {
        ThinkRequest r = requestOf(c.placement, true);
        r.startPosition = c.startPosition;
        r.moveCount = c.moveCount;
        EXPECT_EQ(requestRefusal(r) != nullptr, c.refused) << c.placement << " " << c.moveCount;
    }
    // Piece codes outside the host's set.
    for (uint8_t code : {7, 8, 15, 16, 255}) {
        ThinkRequest r = requestOf("4k3/8/8/8/8/8/8/4K3", true);
        r.board[20] = code;
        EXPECT_NE(requestRefusal(r), nullptr) << int(code);
    }
}

}  // namespace
}  // namespace varnek::adapter
