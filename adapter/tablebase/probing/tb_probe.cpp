/*
 * Answers position values from table files through a least-recently-used block cache. A position
 * becomes a stored material, a table number and an index; the index picks a block and a value in
 * it. With an en-passant square the value comes from the successors instead, which go through the
 * same lookup. Everything lives in one State: the public functions take its lock, and the helpers
 * in the unnamed namespace rely on it being held. Tables must be registered by initialise before a
 * lookup can succeed.
 */
#include "adapter/tablebase/probing/tb_probe.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "adapter/tablebase/probing/tb_file.h"
#include "adapter/tablebase/probing/tb_material.h"

namespace varnek::tablebase {
namespace {

// An index with this bit carries an en-passant square (bits 56-62) beside the plain index:
// such a position is answered by looking one move ahead, as the tables hold none.
constexpr uint64_t EP_FLAG = 1ULL << 63;
constexpr int EP_SHIFT = 56;
// Plain indexes stay far below bit 56: five men with pawns make 32 * 64^4 = 2^29 positions.
constexpr uint64_t PLAIN_MASK = (1ULL << EP_SHIFT) - 1;
constexpr size_t MIN_CACHE_BYTES = 32;

// One block of the cache, laid out in the memory the caller lends: a tag naming the block and
// its place in the least-recently-used chain, then the values.
struct CacheBlock {
    int32_t table;
    int32_t side;
    uint32_t block;
    // Neighbours in the chain as indexes into State::blocks, -1 at either end.
    int32_t older, newer;
    // Zero while the block holds no values and has no entry in State::where.
    int32_t used;
    // Fills the tag to 68 bytes, so that with 4096 two-byte values the block takes 8260, the size
    // setCache divides the lent memory by.
    char spare[44];
    int16_t values[BLOCK_VALUES];
};
static_assert(sizeof(CacheBlock) == CACHE_BLOCK_BYTES);

// One material with its two files; the arrays are indexed by the side to move. A refused side
// stays refused until the tables are cleared.
struct Table {
    Material material;
    std::string path[2];
    bool registered[2] = {};
    bool refused[2] = {};
    std::unique_ptr<TableFile> file[2];
};

struct State {
    std::mutex lock;
    void (*log)(const char*) = nullptr;
    std::vector<Table> tables;
    // Signature to table number. Numbers start at 1, which leaves 0 for "none" and the sign for
    // "exchanged".
    std::map<std::string, int> byName;
    // Borrowed from the caller of setCache, and not freed here.
    CacheBlock* blocks = nullptr;
    int blockCount = 0;
    int newest = -1, oldest = -1;
    std::unordered_map<uint64_t, int> where;  // (table, side, block) -> cache block
    std::unique_ptr<CacheBlock> scratch;      // the one block used when there is no cache
    CacheStatistics statistics;
};
State state;

// Runs with the lock held, so a logger must not call back into these functions: std::mutex is not
// recursive.
void logLine(const std::string& line) {
    if (state.log)
        state.log(line.c_str());
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

uint64_t blockKey(int table, int side, uint32_t block) {
    // Side takes bit 32 and the table the bits above, so no two blocks share a key.
    return static_cast<uint64_t>(table) << 33 | static_cast<uint64_t>(side) << 32 | block;
}

// Leaves the block's own links stale; makeNewest has to follow, or the block is lost to the chain.
void unlink(int i) {
    CacheBlock& b = state.blocks[i];
    if (b.older >= 0) state.blocks[b.older].newer = b.newer; else state.oldest = b.newer;
    if (b.newer >= 0) state.blocks[b.newer].older = b.older; else state.newest = b.older;
}
void makeNewest(int i) {
    CacheBlock& b = state.blocks[i];
    b.older = state.newest;
    b.newer = -1;
    if (state.newest >= 0) state.blocks[state.newest].newer = i;
    state.newest = i;
    // In an empty chain the block is both ends.
    if (state.oldest < 0) state.oldest = i;
}

void dropCache() {
    state.where.clear();
    state.blocks = nullptr;
    state.blockCount = 0;
    state.newest = state.oldest = -1;
}

bool validTable(int table, int side) {
    return table >= 1 && table <= static_cast<int>(state.tables.size()) && (side == 0 || side == 1);
}

// Opens the file of a table side on first use; a file that fails its checks is refused once.
bool openFile(int table, int side) {
    Table& t = state.tables[table - 1];
    if (!t.registered[side] || t.refused[side]) return false;
    // After closeFiles the object is still there but shut, and falls through to be opened again.
    if (t.file[side] && t.file[side]->isOpen()) return true;
    if (!t.file[side]) t.file[side] = std::make_unique<TableFile>();
    std::string error;
    if (!t.file[side]->open(t.path[side], t.material, side, error)) {
        t.refused[side] = true;
        logLine("Tablebase file " + t.path[side] + " refused: " + error);
        return false;
    }
    return true;
}

// The values of a block, from the cache or read into its oldest block.
const int16_t* blockValues(int table, int side, uint32_t block) {
    // A refused file is absent, blocks of it still in the cache included.
    if (state.tables[table - 1].refused[side]) return nullptr;
    const uint64_t key = blockKey(table, side, block);
    // A hit does not touch the file, so cached values can be read while it is closed.
    if (state.blockCount > 0) {
        if (auto it = state.where.find(key); it != state.where.end()) {
            ++state.statistics.hits;
            unlink(it->second);
            makeNewest(it->second);
            return state.blocks[it->second].values;
        }
    }
    ++state.statistics.misses;
    if (!openFile(table, side)) return nullptr;
    CacheBlock* target;
    int slot = -1;
    if (state.blockCount > 0) {
        slot = state.oldest;
        target = &state.blocks[slot];
        // The old key goes before the read overwrites the values. Should the read fail, the block
        // is unused, nothing points to its half-written contents, and it is still the oldest, next
        // to be filled.
        if (target->used) state.where.erase(blockKey(target->table, target->side, target->block));
        target->used = 0;
    } else {
        // Without a cache each read overwrites this block, so a returned pointer serves until the
        // next read; readPlain takes its value at once.
        if (!state.scratch) state.scratch.reset(new (std::nothrow) CacheBlock);
        if (!state.scratch) return nullptr;
        target = state.scratch.get();
    }
    std::string error;
    Table& t = state.tables[table - 1];
    if (!t.file[side]->readBlock(block, target->values, error)) {
        logLine("Tablebase file " + t.path[side] + " refused: " + error);
        // One bad block refuses the whole table side, including its blocks already cached.
        t.refused[side] = true;
        t.file[side]->close();
        return nullptr;
    }
    if (slot >= 0) {
        // Entered in the map after a successful read; a scratch block has no slot and is not
        // entered.
        target->table = table, target->side = side, target->block = block, target->used = 1;
        state.where[key] = slot;
        unlink(slot);
        makeNewest(slot);
    }
    return target->values;
}

int readPlain(int table, int side, uint64_t index) {
    const Table& t = state.tables[table - 1];
    if (index >= t.material.positions()) return VALUE_NONE;
    // Index 10000 lies in block 2 at place 10000 - 8192 = 1808.
    const int16_t* values = blockValues(table, side, static_cast<uint32_t>(index / BLOCK_VALUES));
    return values ? values[index % BLOCK_VALUES] : VALUE_NONE;
}

int findByMaterial(const Material& m) {
    const auto it = state.byName.find(m.name());
    return it == state.byName.end() ? 0 : it->second;
}

int probeUnlocked(const Position& p);

// A position with an en-passant square: the best of its moves, each looked up after it is made.
int readWithEp(int table, int side, uint64_t index) {
    // Answered from the successors, but only for a table whose file is there and sound.
    if (!openFile(table, side)) return VALUE_NONE;
    const Table& t = state.tables[table - 1];
    const uint64_t plain = index & PLAIN_MASK;
    // Also catches the ~0 that index() answers for bad input: it has EP_FLAG set, and its plain
    // part is 2^56 - 1.
    if (plain >= t.material.positions()) return VALUE_NONE;
    Position p = positionOf(t.material, plain, side);
    p.ep = static_cast<int>(index >> EP_SHIFT & 127);
    if (p.ep > 63 || !isLegalPlacement(p)) return VALUE_NONE;
    Move moves[MAX_MOVES];
    const int n = legalMoves(p, moves);
    // No moves: checkmated is -32767, stalemate a draw.
    if (n == 0) return inCheck(p) ? -MATE_VALUE : 0;
    // The lowest stored value, below what any move can yield.
    int best = -MATE_VALUE;
    for (int i = 0; i < n; ++i) {
        // A capture may lead to another material, so each successor is looked up from scratch. The
        // unlocked form is needed because the lock is already held.
        const int v = probeUnlocked(makeMove(p, moves[i]));
        // One unknown successor leaves the maximum unknown, as it might have been the best move.
        if (v == VALUE_NONE) return VALUE_NONE;
        best = std::max(best, valueThroughMove(v));
    }
    return best;
}

int probeUnlocked(const Position& p) {
    if (p.men == 2) return 0;
    const TableView v = viewOf(p);
    const int table = findByMaterial(v.material);
    if (table == 0 || !openFile(table, v.side)) return VALUE_NONE;
    uint64_t index = indexOf(v.material, v.square);
    if (v.ep != NO_SQUARE) {
        // viewOf has already mirrored the ranks of the square for an exchanged table; here it gets
        // the same king symmetry as the men.
        index |= EP_FLAG | static_cast<uint64_t>(normalise(v.material, v.square[0], v.ep)) << EP_SHIFT;
        return readWithEp(table, v.side, index);
    }
    return readPlain(table, v.side, index);
}

// The list element of the k-th man of a type.
int listElement(int type, int k) {
    switch (type) {
        case PAWN: return 4 + k;
        case KNIGHT: return 8 + k;
        case BISHOP: return 12 + k;
        case ROOK: return 16 + k;
        case QUEEN: return 20 + k;
        default: return 0;
    }
}

void freeUnlocked() {
    state.tables.clear();
    state.byName.clear();
    state.where.clear();
    // Table numbers are handed out again from 1. A block still marked used would, on eviction,
    // erase a key that may by then belong to another block.
    for (int i = 0; i < state.blockCount; ++i) state.blocks[i].used = 0;
    state.scratch.reset();
}

}  // namespace

void setLogger(void (*log)(const char*)) {
    std::lock_guard guard(state.lock);
    state.log = log;
}

void setCache(void* block, size_t bytes) {
    std::lock_guard guard(state.lock);
    // The old memory is forgotten before anything else, so its owner may free it once this
    // returns. The new memory must stay alive until the next setCache.
    dropCache();
    if (!block || bytes < MIN_CACHE_BYTES) return;
    // Whole blocks only: 1048576 bytes give 126. From 32 to 8259 bytes the count is 0 and reads go
    // through the scratch block.
    const int count = static_cast<int>(bytes / CACHE_BLOCK_BYTES);
    if (count == 0) return;
    state.blocks = static_cast<CacheBlock*>(block);
    state.blockCount = count;
    for (int i = 0; i < count; ++i) {
        CacheBlock* b = new (&state.blocks[i]) CacheBlock;
        b->used = 0;
        // Block 0 ends up as the oldest, so blocks fill in ascending order.
        makeNewest(i);
    }
}

int initialise(const char* path) {
    std::lock_guard guard(state.lock);
    freeUnlocked();
    int limit = 0;
    std::string text = path ? path : "";
    size_t start = 0;
    // The last folder sets start to size + 1, which ends the loop: "a;b" is cut at 0 and 2, then
    // start is 4.
    while (start <= text.size()) {
        size_t end = text.find_first_of(",;", start);
        if (end == std::string::npos) end = text.size();
        const std::string folder = text.substr(start, end - start);
        start = end + 1;
        if (folder.empty()) continue;
        std::error_code ec;
        std::vector<std::filesystem::path> files;
        // With the error code a folder that is missing or unreadable yields no files instead of an
        // exception.
        for (std::filesystem::directory_iterator it(folder, ec), last; !ec && it != last; it.increment(ec))
            files.push_back(it->path());
        // Directory order is unspecified; sorting makes the table numbers repeatable.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            Material m;
            int side = 0;
            if (!parseTableFileName(file.filename().string(), m, side)) continue;
            std::string error;
            // Checks the header alone; the full checks wait until openFile.
            if (!TableFile::checkHeader(file.string(), m, side, error)) {
                logLine("Tablebase file " + file.string() + " refused: " + error);
                continue;
            }
            int number = findByMaterial(m);
            if (number == 0) {
                // Growing the vector can move the tables, so the reference below is taken
                // afterwards.
                state.tables.emplace_back();
                state.tables.back().material = m;
                number = static_cast<int>(state.tables.size());
                state.byName[m.name()] = number;
            }
            Table& t = state.tables[number - 1];
            if (t.registered[side]) continue;  // the first folder listed wins
            t.registered[side] = true;
            t.path[side] = file.string();
            // A file for one side to move is enough to raise the limit, so a material within it
            // may still be without a table.
            limit = std::max(limit, m.men);
        }
    }
    return limit;
}

// Registrations and cached blocks stay; the next use reopens a file.
void closeFiles() {
    std::lock_guard guard(state.lock);
    for (Table& t : state.tables)
        for (auto& f : t.file)
            if (f) f->close();
}

// The lent cache memory stays in place, emptied; setCache(nullptr, 0) lets go of it.
void freeAll() {
    std::lock_guard guard(state.lock);
    freeUnlocked();
}

int findTable(const int32_t* counts) {
    if (!counts) return 0;
    PieceCounts c = {};
    // Turns the caller's order, pawn first, into piece types.
    constexpr uint8_t KINDS[5] = {PAWN, KNIGHT, BISHOP, ROOK, QUEEN};
    int men = 2;
    for (int colour = 0; colour < 2; ++colour)
        for (int k = 0; k < 5; ++k) {
            const int32_t n = counts[colour * 5 + k];
            // The square lists have four places for each kind.
            if (n < 0 || n > 4) return 0;
            c[colour][KINDS[k]] = n;
            men += n;
        }
    if (men > MAX_MEN) return 0;
    bool exchanged = false;
    const Material m = canonical(materialOf(c), exchanged);
    std::lock_guard guard(state.lock);
    const int table = findByMaterial(m);
    // For KRKQ the answer is the negated number of KQKR; without a table it is 0 either way.
    return exchanged ? -table : table;
}

bool present(int table, int side) {
    std::lock_guard guard(state.lock);
    // Opens the file, so a true answer means that its checks have passed.
    return validTable(table, side) && openFile(table, side);
}

uint64_t index(int table, int side, const int32_t* first, const int32_t* second, int ep, bool exchanged) {
    std::lock_guard guard(state.lock);
    if (!validTable(table, side) || !first || !second) return ~0ULL;
    const Material& m = state.tables[table - 1].material;
    const int flip = exchanged ? 56 : 0;
    uint8_t sq[MAX_MEN];
    int seen[2][TYPE_COUNT] = {};
    for (int i = 0; i < m.men; ++i) {
        const int32_t* list = m.colour[i] == WHITE ? first : second;
        // The counter hands out a side's men of one kind in list order: a second rook comes from
        // element 17.
        const int32_t s = list[listElement(m.type[i], m.type[i] == KING ? 0 : seen[m.colour[i]][m.type[i]]++)];
        if (s < 0 || s > 63) return ~0ULL;
        sq[i] = static_cast<uint8_t>(s ^ flip);
    }
    uint64_t result = indexOf(m, sq);
    if (ep != PROBE_NO_EP && ep >= 0 && ep < 64)
        result |= EP_FLAG | static_cast<uint64_t>(normalise(m, sq[0], ep ^ flip)) << EP_SHIFT;
    return result;
}

int readValue(int table, int side, uint64_t index) {
    std::lock_guard guard(state.lock);
    if (!validTable(table, side)) return VALUE_NONE;
    if (index & EP_FLAG) return readWithEp(table, side, index);
    return readPlain(table, side, index);
}

int probePosition(const Position& p) {
    std::lock_guard guard(state.lock);
    // One lock covers the position and all the successors it may need.
    return probeUnlocked(p);
}

CacheStatistics cacheStatistics() {
    std::lock_guard guard(state.lock);
    // Totals since the start of the process; setCache and initialise do not reset them.
    return state.statistics;
}

}  // namespace varnek::tablebase
