/*
 * Builds the adapter's ThinkRequest from parsed arguments and refuses input the engine's own
 * checks reject. buildRequest keeps a PositionBoard beside the request: the FEN is checked before
 * it is loaded, then each move is tested on the current position and played, so the next is judged
 * where it occurs. writePosition and requestMoveWord translate into the request's own encoding. An
 * empty answer means success; after any other answer the request may be half filled and must not
 * be used.
 */
#include "host/request_builder.h"

#include <cctype>
#include <cstring>
#include <sstream>

#include "engine/board/cv_board.h"
#include "engine/board/position_board.h"
#include "engine/board/position_check.h"

namespace varnek::host {
namespace {

using namespace varnek::adapter;

// FEN letters in the request's piece codes.
uint8_t requestPiece(char letter) {
    const char* white = "PNBRQK";  // codes 1..6
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    const char* at = std::strchr(white, std::toupper(static_cast<unsigned char>(letter)));
    // strchr also finds the terminating zero, hence the second test. 'n' is found at index 1 and
    // gives code 2 with HOST_BLACK added.
    if (!at || !*at) return HOST_EMPTY;
    const uint8_t code = static_cast<uint8_t>(at - white + 1);
    return letter == lower ? static_cast<uint8_t>(code | HOST_BLACK) : code;
}

// The fields of a FEN the engine accepted, into the request.
void writePosition(const std::string& fen, ThinkRequest& request) {
    std::istringstream in(fen);
    // A FEN that ends early leaves these defaults standing for the fields it lacks.
    std::string placement, side = "w", castling = "-", ep = "-";
    in >> placement >> side >> castling >> ep;
    // A FEN starts at the eighth rank, so its first letter lands on 7 * 8 + 0 = 56, which is a8.
    int rank = 7, file = 0;
    for (char c : placement) {
        if (c == '/') {
            --rank, file = 0;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            file += c - '0';
        } else if (rank >= 0 && file < 8) {
            request.board[rank * 8 + file++] = requestPiece(c);
        }
    }
    request.whiteToMove = side == "w";
    // The bits are only added, which relies on buildRequest having cleared the request; "-" adds
    // none.
    for (char c : castling) {
        if (c == 'K') request.castling |= WHITE_SHORT;
        if (c == 'Q') request.castling |= WHITE_LONG;
        if (c == 'k') request.castling |= BLACK_SHORT;
        if (c == 'q') request.castling |= BLACK_LONG;
    }
    // "e3" gives 2 * 8 + 4 = 20; "-" is one character long and leaves the field at 0.
    if (ep.size() == 2) request.epSquare = static_cast<uint8_t>((ep[1] - '1') * 8 + (ep[0] - 'a'));
}

}  // namespace

// 0 stands for unreadable text. Only "a1a1" would also pack to 0, and that is no move.
RequestMove requestMoveWord(const std::string& text) {
    if (text.size() < 4 || text.size() > 5) return 0;
    auto file = [](char c) { return c >= 'a' && c <= 'h' ? c - 'a' : -1; };
    auto rank = [](char c) { return c >= '1' && c <= '8' ? c - '1' : -1; };
    const int ff = file(text[0]), fr = rank(text[1]), tf = file(text[2]), tr = rank(text[3]);
    if (ff < 0 || fr < 0 || tf < 0 || tr < 0) return 0;
    int promotion = 0;
    if (text.size() == 5) {
        const char* letters = "qrbn";  // promotion pieces 4..7
        const char* at = std::strchr(letters, std::tolower(static_cast<unsigned char>(text[4])));
        if (!at || !*at) return 0;
        promotion = static_cast<int>(at - letters) + 4;
    }
    // Three bits per coordinate, then the promotion: e7e8q is 4 + (6 << 3) + (4 << 6) + (7 << 9) +
    // (4 << 12) = 20276. The largest word, 32767, fits in 15 bits.
    return static_cast<RequestMove>(ff | fr << 3 | tf << 6 | tr << 9 | promotion << 12);
}

std::string buildRequest(const HostArguments& arguments, ThinkRequest& request) {
    request = ThinkRequest{};
    // 1. The position, as the engine would read it.
    PositionBoard position;
    if (arguments.fen.empty()) {
        request.startPosition = 1;
        request.whiteToMove = 1;
    } else {
        if (std::string why = checkPositionText(arguments.fen.c_str()); !why.empty())
            return "bad FEN \"" + arguments.fen + "\": " + why;
        position.setFen(arguments.fen.c_str());
        CVBoard board;
        position.loadInto(board);
        // A position can be well formed and still impossible: the side that has just moved may not
        // have left its king attackable.
        if (sideToMoveCanTakeKing(board))
            return "illegal position \"" + arguments.fen + "\": the side to move could take the king";
        writePosition(arguments.fen, request);
    }
    // 2. Each move legal in the position it is played in.
    if (arguments.moves.size() > REQUEST_MOVE_SLOTS) return "more than 512 moves";
    for (const std::string& move : arguments.moves) {
        const RequestMove word = requestMoveWord(move);
        CVBoard board;
        position.loadInto(board);
        // The form is tested first, so checkMoveText sees only texts that packed into a word.
        std::string why = word == 0 ? "not a move in coordinate form" : checkMoveText(board, move.c_str());
        if (why.empty()) {
            PositionBoard next = position;
            next.enterMove(move.c_str());
            // The limits are tested on the position after the move, so a legal move can still be
            // refused for what it leads to.
            if (const char* reason = checkBoardLimits(next.squares)) why = reason;
            position = next;
        }
        if (!why.empty()) return "illegal move \"" + move + "\": " + why;
        request.moves[request.moveCount++] = word;
    }
    // 3. The clock and the lines.
    request.linesWanted = static_cast<int16_t>(arguments.lines);
    request.clockMode = static_cast<int16_t>(arguments.clockMode);
    request.depth = static_cast<int16_t>(arguments.depth);
    request.secondsLeft = arguments.seconds;
    request.secondsPerMove = arguments.increment;
    request.movesToGo = static_cast<int16_t>(arguments.movesToGo);
    request.ponder = arguments.ponder ? 1 : 0;
    return {};
}

}  // namespace varnek::host
