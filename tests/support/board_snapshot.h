// A copy of every board member that make and unmake must restore, for byte-for-byte checks.
// Left out, as allowed: nodeCount, the MoveList fields make writes into the plies it leaves, and
// the pawn summary cache.
#pragma once

#include <cstring>
#include <string>

#include "engine/board/cv_board.h"

namespace varnek::test {

// Take one snapshot before make and another after unmake, both of the same board object: pointer
// members are compared as addresses, so they are meaningful only within one board.
struct BoardSnapshot {
    uint8_t squares[128];
    uint8_t sideToMove, opponent;
    int16_t ply;
    const PlyState* state;
    const MoveList* list;
    const uint16_t* whiteAttacks;
    const uint16_t* blackAttacks;
    PieceEntry pieces[32];
    PieceEntry* firstPiece[2];
    PieceEntry* kingEntry[2];
    uint8_t kingSquare[2];
    uint16_t typeMask[14];
    // The content behind the state pointer, copied because the pointer can return to the same
    // address while the record there has changed.
    PlyState plyState;
    PawnFileSummary pawnSummary;
    uint8_t inCheck;

    // Reads through b.state and b.list, so both must point at valid records when the snapshot is
    // taken.
    explicit BoardSnapshot(const CVBoard& b) {
        std::memcpy(squares, b.squares, sizeof squares);
        sideToMove = b.sideToMove;
        opponent = b.opponent;
        ply = b.ply;
        state = b.state;
        list = b.list;
        whiteAttacks = b.whiteAttacks;
        blackAttacks = b.blackAttacks;
        for (int i = 0; i < 32; ++i) pieces[i] = b.pieces[i];
        for (int c = 0; c < 2; ++c) {
            firstPiece[c] = b.firstPiece[c];
            kingEntry[c] = b.kingEntry[c];
            kingSquare[c] = b.kingSquare[c];
        }
        std::memcpy(typeMask, b.typeMask, sizeof typeMask);
        // memcpy takes over padding bytes as well, which the memcmp in differenceFrom compares; a
        // member-wise copy need not keep them.
        std::memcpy(&plyState, b.state, sizeof plyState);
        std::memcpy(&pawnSummary, &b.list->pawnSummary, sizeof pawnSummary);
        inCheck = b.list->inCheck;
    }

    // Empty when equal, else the name of the first member that differs.
    std::string differenceFrom(const BoardSnapshot& o) const {
        // The checks stop at the first difference, so the name returned may hide further members
        // that differ.
        if (std::memcmp(squares, o.squares, sizeof squares)) return "squares";
        if (sideToMove != o.sideToMove || opponent != o.opponent) return "side";
        if (ply != o.ply || state != o.state || list != o.list) return "ply";
        if (whiteAttacks != o.whiteAttacks || blackAttacks != o.blackAttacks) return "attack pointers";
        // Compared field by field, so padding inside a PieceEntry cannot count as a difference.
        for (int i = 0; i < 32; ++i)
            if (pieces[i].code != o.pieces[i].code || pieces[i].square != o.pieces[i].square ||
                pieces[i].prev != o.pieces[i].prev || pieces[i].next != o.pieces[i].next)
                return "piece entry " + std::to_string(i);
        for (int c = 0; c < 2; ++c)
            if (firstPiece[c] != o.firstPiece[c] || kingEntry[c] != o.kingEntry[c] || kingSquare[c] != o.kingSquare[c])
                return "list heads";
        if (std::memcmp(typeMask, o.typeMask, sizeof typeMask)) return "typeMask";
        if (std::memcmp(&plyState, &o.plyState, sizeof plyState)) return "ply state";
        // Compares 54 bytes from pawnBits on, although the whole record was copied. Whatever lies
        // outside that span may differ unreported, so a change to the layout of PawnFileSummary
        // has to be matched here.
        if (std::memcmp(&pawnSummary.pawnBits, &o.pawnSummary.pawnBits, 54)) return "pawn summary";
        if (inCheck != o.inCheck) return "inCheck";
        return "";
    }
};

}  // namespace varnek::test
