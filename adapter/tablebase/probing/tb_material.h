// Material signatures ("KQKR": White's men, then Black's, each king first and the others
// strongest first) and the index of a position within its table.
//
// A table is stored once per signature, with the stronger side as White; the colour-exchanged
// signature is found through it (colours swapped, ranks mirrored, the other side to move).
// Index layout: White's king, Black's king, White's other men, Black's other men, in the
// signature's order; index = kingSlot * 64^(men-1) + the other squares as base-64 digits. The
// White king is brought by a symmetry of the board into the quadrant a1-d4 (16 slots) when
// there are no pawns, into files a-d (32 slots) with pawns; as the board has no middle file or
// rank, the king's square alone fixes the symmetry, and each position has exactly one index.
#pragma once

#include <cstdint>
#include <string>

#include "adapter/tablebase/probing/tb_board.h"

namespace varnek::tablebase {

struct Material {
    int men = 0;
    uint8_t type[MAX_MEN] = {};
    uint8_t colour[MAX_MEN] = {};
    bool pawns = false;

    std::string name() const;
    int kingSlots() const { return pawns ? 32 : 16; }
    uint64_t positions() const;
    bool operator==(const Material& o) const { return name() == o.name(); }
};

// counts[colour][type] for QUEEN..PAWN (kings implied, one each).
using PieceCounts = int[2][TYPE_COUNT];
Material materialOf(const PieceCounts& counts);
// Parses a signature such as "KQKR" or "KRPKR" (letters of a side in any order); false for
// anything else, more than MAX_MEN men or fewer than two.
bool parseSignature(const std::string& text, Material& out);
// The stored form of a material: the stronger side as White; exchanged tells whether the
// colours were swapped to get there.
Material canonical(const Material& m, bool& exchanged);
Material canonicalOf(const Position& p, bool& exchanged);

// Index of the squares given in the table's layout (sq[i] for the man i of m).
uint64_t indexOf(const Material& m, const uint8_t* sq);
// The squares in the table's layout for an index (the White king inside its slot region).
void squaresOf(const Material& m, uint64_t index, uint8_t* sq);
// The symmetry that brings the White king into its region, applied to one square.
int normalise(const Material& m, int whiteKing, int sq);

// A position of any element order, as the stored table of its material sees it: colours
// swapped and ranks mirrored when the table is stored exchanged, men in the table's layout.
// Answers the stored material and the side to move in the table.
struct TableView {
    Material material;
    uint8_t square[MAX_MEN];
    int side;
    int ep;
};
TableView viewOf(const Position& p);
// The position of an index of a table with the side to move.
Position positionOf(const Material& m, uint64_t index, int side);

}  // namespace varnek::tablebase
