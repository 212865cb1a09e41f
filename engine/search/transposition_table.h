// The search's hash table of positions: one slot per index, no buckets, no chaining.
//
// The slot of a position is the high word of its hashKey AND mask. The side to move is bit 0 of
// that word, so White-to-move positions fill the even slots and Black-to-move ones the odd. An
// entry remembers the search generation ("age") that wrote it: anything from an earlier search
// gives way to a new store, while within one search deeper and exact results of other positions
// are kept.
//
// Search threads share the table without locks. A slot is five 32-bit words, each read and
// written with one relaxed atomic access, and its first word is the key's low half XOR the three
// data words: a slot read while another thread rewrites it (one thread's move with another's
// score) fails the key check and counts as a miss. A slot that really holds another position
// under the same key can still hit, so a table move is checked before it is played.
#pragma once

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "engine/board/slot_prefetch.h"
#include "engine/board/types.h"

namespace varnek {

// Bound type in bits 0-2 of an entry's flags; all three set marks a slot that holds nothing.
inline constexpr uint8_t UPPER = 1, LOWER = 2, EXACT = 4;
inline constexpr uint8_t BOUND_BITS = 7;
inline constexpr uint8_t EMPTY_SLOT_BOUND = 7;

// Node flags, kept with the node by the search and written into its entry with the bound.
inline constexpr uint8_t MATE_THREAT = 0x08, THREAT_PENDING = 0x10, THREAT_EXTENDED = 0x20, CHECK_CUT = 0x40;

// A mate score is valid at any remaining depth, so its entry claims the deepest search there is.
inline constexpr int16_t MATE_ENTRY_DEPTH = 60;

// The age counts down once per search and wraps from 0 back to the first age.
inline constexpr uint8_t FIRST_AGE = 127;

class TranspositionTable {
public:
    // Field by field (sizes and offsets locked below the class):
    //   keyLow, keyHigh  the position's hashKey; keyHigh also picks the slot
    //   move             best move, EMPTY_MOVE when none
    //   score            side to move's view; an exact mate score is stored independent of the
    //                    node's ply, a bound beyond the mate bound is cut to the bound
    //   depth            remaining depth in whole plies, MATE_ENTRY_DEPTH for mate scores
    //   flags            bound bits and node flags
    //   age              the table's age when the entry was stored
    //   (two bytes of padding keep the array's keys word-aligned)
    struct Entry {
        uint32_t keyLow;
        uint32_t keyHigh;
        Move move;
        int16_t score;
        int16_t depth;
        uint8_t flags;
        uint8_t age;
    };

    TranspositionTable() = default;
    ~TranspositionTable();
    TranspositionTable(const TranspositionTable&) = delete;
    TranspositionTable& operator=(const TranspositionTable&) = delete;

    // Replaces the array by `n` (a power of two) empty entries and clears the table. When memory
    // is short it takes the largest half, quarter, ... of n it can get; answers the count taken.
    uint32_t allocate(uint32_t n);
    // Every slot empty, age back to the first age.
    void clear();
    // One step per search: older entries become replaceable.
    void nextAge() { age = age == 0 ? FIRST_AGE : static_cast<uint8_t>(age - 1); }

    // Copies the slot out when it holds this position. A table without entries never hits.
    bool probe(uint64_t key, Entry& out) const;
    // The slot of a key as a target for make to load ahead of its probe: both its ends, as a
    // 20-byte slot can span two cache lines (an empty target while the table has no slots).
    SlotPrefetch slotPrefetch() const {
        if (!slots) return {};
        return {reinterpret_cast<const char*>(slots), mask, sizeof(Slot), sizeof(Slot) - 1};
    }
    // The entry in slot `index` as stored (for tests and tools).
    Entry slotAt(uint32_t index) const { return unpack(slots[index]); }
    // Writes e into its slot unless the slot holds a more valuable result of this search; e
    // takes the table's age when it is written.
    void store(Entry& e);
    // Sets score, depth and bound of e (key and move already set) from the node's window, with
    // mate scores made independent of the node's ply.
    static void fill(Entry& e, int alpha, int beta, int score, int depth, int ply, uint8_t flags);
    // The score of an EXACT entry seen from a node at `ply` (bounds are read as stored).
    static Score exactScoreAtPly(int storedScore, int ply);

    uint32_t size = 0;
    uint32_t mask = 0;
    uint8_t age = FIRST_AGE;

private:
    // An entry as the table keeps it: check = keyLow ^ move ^ scoreDepth ^ flagsAge.
    struct Slot {
        uint32_t check;
        uint32_t keyHigh;
        uint32_t move;        // Move::word()
        uint32_t scoreDepth;  // score in the low half, depth in the high half
        uint32_t flagsAge;    // flags in bits 0-7, age in bits 8-15
    };
    static Slot pack(const Entry& e);
    static Entry unpack(const Slot& s);
    static Slot load(const Slot& slot);
    static void save(Slot& slot, const Slot& s);
    static bool keepsSlot(const Entry& slot, const Entry& e, uint8_t currentAge);

    Slot* slots = nullptr;
};

using TableEntry = TranspositionTable::Entry;

static_assert(sizeof(TableEntry) == 20);
static_assert(offsetof(TableEntry, keyLow) == 0);
static_assert(offsetof(TableEntry, keyHigh) == 4);
static_assert(offsetof(TableEntry, move) == 8);
static_assert(offsetof(TableEntry, score) == 12);
static_assert(offsetof(TableEntry, depth) == 14);
static_assert(offsetof(TableEntry, flags) == 16);
static_assert(offsetof(TableEntry, age) == 17);
static_assert(std::atomic_ref<uint32_t>::is_always_lock_free);

inline constexpr TableEntry EMPTY_TABLE_ENTRY{0, 0, EMPTY_MOVE, 0, 0, EMPTY_SLOT_BOUND, 0};

inline TranspositionTable::Slot TranspositionTable::pack(const Entry& e) {
    Slot s;
    s.keyHigh = e.keyHigh;
    s.move = e.move.word();
    s.scoreDepth = static_cast<uint16_t>(e.score) | static_cast<uint32_t>(static_cast<uint16_t>(e.depth)) << 16;
    s.flagsAge = e.flags | static_cast<uint32_t>(e.age) << 8;
    s.check = e.keyLow ^ s.move ^ s.scoreDepth ^ s.flagsAge;
    return s;
}

inline TableEntry TranspositionTable::unpack(const Slot& s) {
    Entry e;
    e.keyLow = s.check ^ s.move ^ s.scoreDepth ^ s.flagsAge;
    e.keyHigh = s.keyHigh;
    e.move = std::bit_cast<Move>(s.move);
    e.score = static_cast<int16_t>(s.scoreDepth & 0xFFFF);
    e.depth = static_cast<int16_t>(s.scoreDepth >> 16);
    e.flags = static_cast<uint8_t>(s.flagsAge);
    e.age = static_cast<uint8_t>(s.flagsAge >> 8);
    return e;
}

inline TranspositionTable::Slot TranspositionTable::load(const Slot& slot) {
    auto word = [](const uint32_t& w) {
        return std::atomic_ref<uint32_t>(const_cast<uint32_t&>(w)).load(std::memory_order_relaxed);
    };
    return {word(slot.check), word(slot.keyHigh), word(slot.move), word(slot.scoreDepth), word(slot.flagsAge)};
}

inline void TranspositionTable::save(Slot& slot, const Slot& s) {
    auto word = [](uint32_t& w, uint32_t v) { std::atomic_ref<uint32_t>(w).store(v, std::memory_order_relaxed); };
    word(slot.check, s.check);
    word(slot.keyHigh, s.keyHigh);
    word(slot.move, s.move);
    word(slot.scoreDepth, s.scoreDepth);
    word(slot.flagsAge, s.flagsAge);
}

inline bool TranspositionTable::probe(uint64_t key, Entry& out) const {
    if (!slots) return false;
    const auto high = static_cast<uint32_t>(key >> 32);
    // The key and the bound are read off the packed words; most probes miss, and only a hit
    // is unpacked.
    const Slot s = load(slots[high & mask]);
    if (s.keyHigh != high || (s.check ^ s.move ^ s.scoreDepth ^ s.flagsAge) != static_cast<uint32_t>(key) ||
        (s.flagsAge & BOUND_BITS) == EMPTY_SLOT_BOUND)
        return false;
    out = unpack(s);
    return true;
}

// The slot survives only a shallower or equally deep store of another position in the same
// search, and at equal depth only when it is exact and the newcomer is a mere bound.
inline bool TranspositionTable::keepsSlot(const Entry& slot, const Entry& e, uint8_t currentAge) {
    const bool samePosition = slot.keyLow == e.keyLow && slot.keyHigh == e.keyHigh;
    const bool slotExact = (slot.flags & BOUND_BITS) == EXACT;
    const bool newExact = (e.flags & BOUND_BITS) == EXACT;
    return slot.age == currentAge && slot.depth >= e.depth && !samePosition &&
           (slot.depth > e.depth || (slotExact && !newExact));
}

inline void TranspositionTable::store(Entry& e) {
    if (!slots) return;
    Slot& slot = slots[e.keyHigh & mask];
    if (keepsSlot(unpack(load(slot)), e, age)) return;
    e.age = age;
    save(slot, pack(e));
}

inline void TranspositionTable::fill(Entry& e, int alpha, int beta, int score, int depth, int ply, uint8_t flags) {
    // A mate bound is weakened to the mate bound itself, which then holds at any depth; an exact
    // mate keeps its distance, counted from the node instead of the root.
    int stored = score;
    int storedDepth = depth;
    uint8_t bound = EXACT;
    if (score <= alpha) {
        bound = UPPER;
        if (score < -MATE_BOUND) {
            stored = -MATE_BOUND;
            storedDepth = MATE_ENTRY_DEPTH;
        }
    } else if (score >= beta) {
        bound = LOWER;
        if (score > MATE_BOUND) {
            stored = MATE_BOUND;
            storedDepth = MATE_ENTRY_DEPTH;
        }
    } else if (score > MATE_BOUND || score < -MATE_BOUND) {
        stored = score > 0 ? score + ply - 1 : score - ply + 1;
        storedDepth = MATE_ENTRY_DEPTH;
    }
    e.flags = static_cast<uint8_t>(flags | bound);
    e.score = static_cast<int16_t>(stored);
    e.depth = static_cast<int16_t>(storedDepth);
}

inline Score TranspositionTable::exactScoreAtPly(int storedScore, int ply) {
    if (storedScore > MATE_BOUND) return static_cast<Score>(storedScore - ply + 1);
    if (storedScore < -MATE_BOUND) return static_cast<Score>(storedScore + ply - 1);
    return static_cast<Score>(storedScore);
}

}  // namespace varnek
