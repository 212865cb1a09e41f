// The adapter's access to the endgame tablebases: the host's settings, preparing and releasing
// the probing code under a lock, and the probes the engine makes through its callback.
#pragma once

#include <cstdint>
#include <string>

namespace varnek::adapter {

inline constexpr int TB_NO_EP = 127;  // the probing code's "no en-passant square"

struct TablebaseSettings {
    int cacheKilobytes;
    std::string path;
};
// "CacheSizeKB" and "Path" of section "Tablebase" in the host's Dravolis.ini.
TablebaseSettings readTablebaseSettings(const std::string& defaultFolder);

// Prepares the probing code for its first user, with the host's settings; answers the largest
// number of pieces covered.
int TablebaseInit(const std::string& defaultFolder);
// The same with settings of the caller's own (the UCI front end's options); a cache below the
// floor of 1024 KB is raised to it. Later users share what the first one set up.
int TablebaseInit(const TablebaseSettings& settings);
// The last user releases the probing code and its cache.
void TablebaseShutdown();
void TablebaseCloseFiles();
int TablebasePieceLimit();

void resetTablebaseHits();
uint32_t tablebaseHits();

// The probing code's value as the probe reports it: 0 draw, n > 0 mate in n, -n mated in n.
int32_t probeValue(int value);
// The en-passant square as the probing code takes it: kept only when a pawn of the side to move
// (its squares in pawnSquares, count of them) could take on it, else TB_NO_EP.
int probeEpSquare(int ep, int side, const int32_t* pawnSquares, int pawnCount);

// The engine's probe, through the callback record: counts, square lists (rank * 8 + file), side
// (0 White), en-passant square (0 none); answers 1 with the value in result, 0 when the position
// is not in the tables.
int32_t TBProbeList(int32_t* counts, int32_t* whiteSquares, int32_t* blackSquares, int32_t side,
                    int32_t ep, int32_t* result);
// The host's probe of a 64-square board with the host's piece codes; more than five pieces: 0.
int32_t TBProbeBoard(const uint8_t* board, int32_t side, int32_t ep, int32_t* result);

}  // namespace varnek::adapter
