// Retrograde generation of exact distance-to-mate tables: every position of a material with
// both sides to move, from the mates backward through the moves that stay within the material;
// captures and promotions leave it and take their values from the smaller tables.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "adapter/tablebase/probing/tb_material.h"

namespace varnek::tablebase {

// A table in memory, values in the stored encoding of the probing code, by side to move.
struct GeneratedTable {
    Material material;
    std::vector<int16_t> values[2];
};

struct GenerationCounts {
    uint64_t positions = 0;  // legal positions, both sides to move
    uint64_t wins = 0, losses = 0, draws = 0;
    int longestMate = 0;  // in moves
};

// The table of a material found among those already generated (nullptr when missing).
using TableFinder = std::function<const GeneratedTable*(const Material&)>;
// Called now and then with the fraction of the work done.
using ProgressReport = std::function<void(double fraction)>;

// The stored value of any position, from the tables the finder knows (two kings: a draw);
// VALUE_NONE when its table is missing.
int generatedValue(const Position& p, const TableFinder& find);

// Generates the table of m (a stored material, see canonical()); every material that a capture
// or promotion reaches must be known to find. nullptr when one is missing (its name in missing).
std::unique_ptr<GeneratedTable> generateTable(const Material& m, const TableFinder& find, const ProgressReport& progress,
                                              GenerationCounts& counts, std::string& missing);

// The stored materials one capture or promotion away from m (three men or more).
std::vector<Material> successorMaterials(const Material& m);
// Every stored material of exactly `men` men.
std::vector<Material> allMaterials(int men);

}  // namespace varnek::tablebase
