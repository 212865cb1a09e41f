/*
 * Shares one set of tablebases between several users and answers probes given as square lists or
 * as a board of 64 bytes. The first TablebaseInit allocates the cache and registers the files; the
 * last TablebaseShutdown undoes both, under a spin lock that guards the user count. TBProbeBoard
 * turns its board into lists for TBProbeList, which finds the table, swaps the lists if it is
 * stored exchanged and converts the value. A probe returns 0 when it has no answer and leaves the
 * result untouched.
 */
#include "adapter/tablebase/tablebase_access.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "adapter/tablebase/probing_code.h"
#include "platform/ini_file.h"
#include "platform/system.h"

namespace varnek::adapter {
namespace {

constexpr const char* HOST_INI = "Dravolis.ini";
constexpr size_t INI_VALUE_SIZE = 510;
constexpr int MIN_CACHE_KILOBYTES = 1024;
constexpr int MAX_PROBE_PIECES = 5;

// Process-wide as the probing code is: its users, whatever adapter instance they come from.
struct Tablebases {
    volatile int32_t lock = 0;
    int users = 0;
    int pieceLimit = 0;
    char* cache = nullptr;
    std::atomic<uint32_t> hits{0};  // counted by the searching thread, read by the reporting one
};
Tablebases tablebases;

// The exchange hands back the former value: 0 means the lock was free and is now taken. It cannot
// be taken twice by one thread.
void takeLock() {
    while (platform::atomicExchange(&tablebases.lock, 1) == 1) platform::yieldProcessor();
}
void releaseLock() { platform::atomicExchange(&tablebases.lock, 0); }

}  // namespace

TablebaseSettings readTablebaseSettings(const std::string& defaultFolder) {
    TablebaseSettings settings;
    const std::string cache = platform::readIniString(HOST_INI, "Tablebase", "CacheSizeKB", "", INI_VALUE_SIZE);
    // atoi makes 0 of text that is no number, which the next line raises to the minimum.
    settings.cacheKilobytes = cache.empty() ? MIN_CACHE_KILOBYTES : std::atoi(cache.c_str());
    if (settings.cacheKilobytes < MIN_CACHE_KILOBYTES) settings.cacheKilobytes = MIN_CACHE_KILOBYTES;
    const std::string fallback = defaultFolder + "Tablebase";
    settings.path = platform::readIniString(HOST_INI, "Tablebase", "Path", fallback.c_str(), INI_VALUE_SIZE);
    if (settings.path.empty()) settings.path = fallback;
    return settings;
}

int TablebaseInit(const std::string& defaultFolder) { return TablebaseInit(readTablebaseSettings(defaultFolder)); }

int TablebaseInit(const TablebaseSettings& settings) {
    takeLock();
    // Later users share what the first one set up: their settings are ignored and they get the
    // same limit.
    if (tablebases.users == 0) {
        // Repeated here because settings can also come straight from a caller, without
        // readTablebaseSettings.
        const int kilobytes = settings.cacheKilobytes < MIN_CACHE_KILOBYTES ? MIN_CACHE_KILOBYTES : settings.cacheKilobytes;
        const size_t bytes = static_cast<size_t>(kilobytes) * 1024;
        tablebases.cache = new (std::nothrow) char[bytes];
        // If the allocation fails, probing goes on without a cache, only slower.
        probing::setCache(tablebases.cache, tablebases.cache ? bytes : 0);
        tablebases.pieceLimit = probing::initialise(settings.path.c_str());
    }
    ++tablebases.users;
    const int limit = tablebases.pieceLimit;
    releaseLock();
    return limit;
}

void TablebaseShutdown() {
    takeLock();
    // A surplus call finds no users and does nothing.
    if (tablebases.users > 0 && --tablebases.users == 0) {
        probing::closeFiles();
        probing::freeAll();
        // Must come before delete[], as the probing code still points into this memory.
        probing::setCache(nullptr, 0);
        delete[] tablebases.cache;
        tablebases.cache = nullptr;
        tablebases.pieceLimit = 0;
    }
    releaseLock();
}

void TablebaseCloseFiles() { probing::closeFiles(); }
int TablebasePieceLimit() { return tablebases.pieceLimit; }
void resetTablebaseHits() { tablebases.hits.store(0, std::memory_order_relaxed); }
uint32_t tablebaseHits() { return tablebases.hits.load(std::memory_order_relaxed); }

int32_t probeValue(int value) {
    if (value == 0 || value == 32767) return 0;
    if (value > 0) return 32767 - value;
    // Mated in n becomes -n: -32765 gives -2. The formula would turn -32767, already checkmated,
    // into 0, a draw, so that value is passed on as it is.
    if (value >= -32766) return -32767 - value;
    return value == -32767 ? -32767 : 32767;
}

int probeEpSquare(int ep, int side, const int32_t* pawnSquares, int pawnCount) {
    if (ep == 0) return TB_NO_EP;
    auto pawnOn = [&](int square) {
        for (int i = 0; i < pawnCount; ++i)
            if (pawnSquares[i] == square) return true;
        return false;
    };
    // The capturing pawn stands diagonally beside the square. For Black and e3 (20) these are d4
    // (27) and f4 (29), for White and e6 (44) d5 (35) and f5 (37). The bounds leave out the
    // neighbour that would wrap round the board at the a- and h-files.
    const bool canTake = side != 0 ? (ep > 16 && pawnOn(ep + 7)) || (ep < 23 && pawnOn(ep + 9))
                                   : (ep > 40 && pawnOn(ep - 9)) || (ep < 47 && pawnOn(ep - 7));
    return canTake ? ep : TB_NO_EP;
}

int32_t TBProbeList(int32_t* counts, int32_t* whiteSquares, int32_t* blackSquares, int32_t side,
                    int32_t ep, int32_t* result) {
    if (!counts || !whiteSquares || !blackSquares || !result) return 0;
    // 1. The table of this material.
    int table = probing::findTable(counts);
    if (table == 0) return 0;
    // 2. A table stored with the colours exchanged takes Black's list first and the other side.
    const bool exchanged = table < 0;
    if (exchanged) table = -table;
    const int32_t* first = exchanged ? blackSquares : whiteSquares;
    const int32_t* second = exchanged ? whiteSquares : blackSquares;
    // White to move in KRKQ is Black to move in the stored KQKR: an exchange flips the side.
    const int tableSide = (side != 0) != exchanged ? 1 : 0;
    // 3. The file for that side.
    if (!probing::present(table, tableSide)) return 0;
    // 4. The en-passant square only when a pawn of the side to move can take on it.
    const int32_t* movers = side != 0 ? blackSquares : whiteSquares;
    const int moverPawns = counts[side != 0 ? 5 : 0];
    // Pawns start at element 4. The test uses the caller's own lists and square; index() does the
    // mirroring for an exchanged table.
    const int epSquare = probeEpSquare(ep, side, movers + 4, moverPawns < 0 ? 0 : moverPawns > 4 ? 4 : moverPawns);
    // 5.-6. Index and value.
    const uint64_t index = probing::index(table, tableSide, first, second, epSquare, exchanged);
    *result = probeValue(probing::readValue(table, tableSide, index));
    tablebases.hits.fetch_add(1, std::memory_order_relaxed);
    return 1;
}

int32_t TBProbeBoard(const uint8_t* board, int32_t side, int32_t ep, int32_t* result) {
    if (!board || !result) return 0;
    // The board's pieces as counts and square lists; kings in element 0, each kind in its four slots.
    int32_t counts[10] = {}, squares[2][24] = {};
    int occupied = 0;
    for (int sq = 0; sq < 64; ++sq) {
        const uint8_t code = board[sq];
        if (code == 0) continue;
        if (++occupied > MAX_PROBE_PIECES) return 0;
        // Bit 3 is the colour and the low three bits the kind, so 9 is a black pawn and 14 the
        // black king.
        const int colour = code >> 3, kind = code & 7;  // kind 1..6 pawn, knight, bishop, rook, queen, king
        if (colour > 1 || kind < 1 || kind > 6) return 0;
        if (kind == 6) {
            squares[colour][0] = sq;
            continue;
        }
        int32_t& count = counts[colour * 5 + kind - 1];
        // A fifth man of a kind would spill into the next kind's places.
        if (count == 4) return 0;
        // The second knight goes to 4 * 2 + 1 = 9.
        squares[colour][4 * kind + count++] = sq;
    }
    // The en-passant test reads the board itself; the list probe repeats it with the same answer.
    int32_t epSquare = ep;
    if (ep != 0) {
        // The comparisons with 0 and 64 keep the reads on the board even for an ep outside its
        // usual ranks.
        const uint8_t pawn = side != 0 ? 9 : 1;
        const bool canTake = side != 0 ? (ep > 16 && ep + 7 < 64 && board[ep + 7] == pawn) ||
                                             (ep < 23 && ep + 9 < 64 && board[ep + 9] == pawn)
                                       : (ep > 40 && ep - 9 >= 0 && board[ep - 9] == pawn) ||
                                             (ep < 47 && ep - 7 >= 0 && board[ep - 7] == pawn);
        // 0 stands for no en-passant square in TBProbeList.
        if (!canTake) epSquare = 0;
    }
    return TBProbeList(counts, squares[0], squares[1], side, epSquare, result);
}

}  // namespace varnek::adapter
