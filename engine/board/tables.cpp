/*
 * Fills the process-wide lookup tables the board code reads: hash keys, 16-bit bit tables, square
 * and line bitboards, and castling masks. A single flag guards the build, so repeated calls cost
 * one test until a release clears it. The key generator starts afresh from its fixed seed on each
 * build, so a rebuild writes the same values again.
 */
#include "engine/board/tables.h"

#include <bit>

namespace varnek {

uint64_t zobrist[1024];
uint8_t lowBit16[65536];
uint8_t highBit16[65536];
uint8_t bitCount16[65536];
uint64_t squareBit[128];
uint64_t rankBits[8];
uint64_t fileBits[8];
uint8_t castleMask[128];

namespace {

// Additive lagged-Fibonacci generator over 55 words; its fixed seed makes the keys identical in
// every run.
class LaggedFibonacci {
public:
    // Each result is the sum, modulo 2^32, of the values produced 55 and 24 calls earlier. Both
    // indices step down together, which keeps that distance fixed.
    uint32_t next() {
        y_[k_] += y_[j_];
        uint32_t result = y_[k_];
        j_ = j_ == 0 ? 54 : j_ - 1;
        k_ = k_ == 0 ? 54 : k_ - 1;
        return result;
    }

private:
    uint32_t y_[55] = {
        0x03f0a9b4u, 0x1bbf8475u, 0x96b343b3u, 0x7d22528du, 0xf9915475u, 0x95387ccau, 0xc21d7f90u,
        0x05c125b1u, 0xdacb9e73u, 0xcb3f4727u, 0x6c15c659u, 0xfa7b481au, 0xa88e8dccu, 0x640abfb9u,
        0x10231b07u, 0x69d91f12u, 0x523504ddu, 0xba66eec0u, 0x49cb520bu, 0x69484adcu, 0x6ef9e4c4u,
        0x231b5114u, 0x988622e5u, 0xed361ba3u, 0xf379031eu, 0x5ad75c38u, 0x42286387u, 0xef087eb0u,
        0x429a4a7eu, 0xdcbcbabau, 0x52c6235cu, 0xb0dc91acu, 0x702b6452u, 0x30892dddu, 0xe4fd469eu,
        0x9a126362u, 0x09163089u, 0x9643a1bcu, 0x544646d9u, 0x1fb520ccu, 0x31f85c18u, 0x2cc7b3c9u,
        0xf6f9ad71u, 0x13c9d42du, 0xb289c9ceu, 0x9e64eb89u, 0x36b5b98du, 0x2bf81344u, 0xd03ad4beu,
        0x503faeeeu, 0x6446969au, 0xf9d26976u, 0xaac0fffdu, 0x27803eccu, 0x559d3728u,
    };
    int j_ = 23;
    int k_ = 54;
};

bool tablesBuilt = false;

void buildKeys() {
    LaggedFibonacci generator;
    // The draw order is part of the keys: low word first, entries in index order. An extra draw
    // would change every later key.
    for (uint64_t& key : zobrist) {
        uint64_t low = generator.next();
        uint64_t high = generator.next();
        key = low | (high << 32);
    }
}

void buildBitTables() {
    // Zero has no set bit, so it gets 127 here and the loop starts at 1.
    lowBit16[0] = highBit16[0] = 127;
    bitCount16[0] = 0;
    for (int i = 1; i < 65536; ++i) {
        lowBit16[i] = static_cast<uint8_t>(std::countr_zero(static_cast<unsigned>(i)));
        // For i = 0x50 the low bit is 4, the high bit 31 - 25 = 6 and the count 2.
        highBit16[i] = static_cast<uint8_t>(31 - std::countl_zero(static_cast<unsigned>(i)));
        bitCount16[i] = static_cast<uint8_t>(std::popcount(static_cast<unsigned>(i)));
    }
}

void buildSquareTables() {
    // Cleared first because the loop below ORs into them.
    for (int f = 0; f < 8; ++f) rankBits[f] = fileBits[f] = 0;
    for (int sq = 0; sq < 128; ++sq) {
        // For example e4 is square 67, file 4 and rank 3, giving bit 35.
        squareBit[sq] = onBoard(sq) ? uint64_t{1} << (fileOf(sq) * 8 + rankOf(sq)) : 0;
        if (onBoard(sq)) {
            rankBits[rankOf(sq)] |= squareBit[sq];
            fileBits[fileOf(sq)] |= squareBit[sq];
        }
        castleMask[sq] = 15;
    }
    // Each mask clears the rights tied to its square: e1 holds 15 - 1 - 2 = 12, dropping both
    // White rights.
    castleMask[makeSquare(0, 0)] = 13;  // a1
    castleMask[makeSquare(4, 0)] = 12;  // e1
    castleMask[makeSquare(7, 0)] = 14;  // h1
    castleMask[makeSquare(0, 7)] = 7;   // a8
    castleMask[makeSquare(4, 7)] = 3;   // e8
    castleMask[makeSquare(7, 7)] = 11;  // h8
}

}  // namespace

void buildGlobalTables() {
    if (tablesBuilt) return;
    buildKeys();
    buildBitTables();
    buildSquareTables();
    tablesBuilt = true;
}

void releaseGlobalTables() { tablesBuilt = false; }

}  // namespace varnek
