// A slow, obviously-correct chess position for tests: an 8x8 array of piece letters, a plain
// legal move generator (pseudo-legal moves filtered by "is my king attacked after the move"),
// and the board's move records and keys recomputed from first principles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/board/types.h"

namespace varnek::test {

struct RefMove {
    int from, to;      // 0..63 as file * 8 + rank
    char promotion;    // 0, or 'q', 'r', 'b', 'n'
    bool operator==(const RefMove&) const = default;
};

class RefPosition {
public:
    // An en-passant field that no capture could use (wrong rank for the side to move, occupied,
    // no double-stepped pawn in front with an empty square behind it, no pawn to take) is dropped.
    explicit RefPosition(const std::string& fen);

    std::vector<RefMove> legalMoves() const;
    void play(const RefMove& m);
    void playNull();
    bool attacked(int square, int byColour) const;
    bool inCheck() const { return attacked(kingSquare(side), side ^ 1); }
    int kingSquare(int colour) const;

    // The engine's move record for m in this position.
    Move toEngineMove(const RefMove& m) const;
    // The engine's squares array (piece codes, 0x88 layout, OFF_BOARD in the other half).
    void toEngineSquares(uint8_t out[128]) const;
    // hashKey, pawnKey and pawnKingKey from the definitions, including the rule that an
    // en-passant square counts only when an enemy pawn attacks it.
    uint64_t hashKey() const;
    uint64_t pawnKey() const;
    uint64_t pawnKingKey() const;
    int engineEpSquare() const;  // 0 unless an enemy pawn can capture on the e.p. square

    char at(int s) const { return board[s]; }
    std::string moveText(const RefMove& m) const;
    // The position as FEN text (clocks 0 and 1).
    std::string fen() const;

    char board[64];    // '.' or a piece letter, index file * 8 + rank
    int side = 0;      // 0 White, 1 Black
    int castling = 0;  // bits as the engine's
    int ep = -1;       // square passed over by the last double step, -1 when none

private:
    void addPawnMoves(int from, std::vector<RefMove>& out) const;
    void addPieceMoves(int from, std::vector<RefMove>& out) const;
    void addCastling(std::vector<RefMove>& out) const;
    bool epFieldUsable() const;
    uint64_t keyOf(bool pieces, bool pawns, bool kings, bool seed, bool castle) const;
};

// Legal move paths of `depth` plies, by the plain generator.
uint64_t refPerft(const RefPosition& position, int depth);

inline int to0x88(int s) { return (s / 8) * 16 + s % 8; }
inline int from0x88(int sq) { return (sq >> 4) * 8 + (sq & 15); }

}  // namespace varnek::test
