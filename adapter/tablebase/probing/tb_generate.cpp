#include "adapter/tablebase/probing/tb_generate.h"

#include <algorithm>
#include <set>

#include "adapter/tablebase/probing/tb_probe.h"

namespace varnek::tablebase {
namespace {

// Work state of one position: its distance to mate in plies once known (odd: the side to
// move wins, even: it loses), or one of these marks.
constexpr int16_t UNKNOWN = -1;  // not decided yet; a draw when generation ends
constexpr int16_t ILLEGAL = -2;
// exitLoss marks: the position has a capture or promotion that does not lose, so it is never lost.
constexpr int16_t CANNOT_LOSE = -2;
constexpr int MAX_PLIES = 4000;

int16_t storedFromPlies(int d) {
    if (d < 0) return 0;
    return static_cast<int16_t>(d % 2 ? MATE_VALUE - (d + 1) / 2 : d / 2 - MATE_VALUE);
}

struct Work {
    const Material& m;
    uint64_t n;
    std::vector<int16_t> dist[2];
    std::vector<uint8_t> open[2];       // moves within the material not yet known to lose
    std::vector<int16_t> exitLoss[2];   // longest loss through a capture or promotion, or a mark
    std::vector<std::vector<uint64_t>> buckets;

    explicit Work(const Material& material) : m(material), n(material.positions()) {}
    void push(int plies, int side, uint64_t index) {
        if (plies >= MAX_PLIES) return;
        if (static_cast<int>(buckets.size()) <= plies) buckets.resize(plies + 1);
        buckets[plies].push_back(static_cast<uint64_t>(side) << 63 | index);
    }
};

}  // namespace

int generatedValue(const Position& p, const TableFinder& find) {
    if (p.men == 2) return 0;
    const TableView v = viewOf(p);
    const GeneratedTable* t = find(v.material);
    if (!t) return VALUE_NONE;
    return t->values[v.side][indexOf(v.material, v.square)];
}

std::unique_ptr<GeneratedTable> generateTable(const Material& m, const TableFinder& find, const ProgressReport& progress,
                                              GenerationCounts& counts, std::string& missing) {
    for (const Material& s : successorMaterials(m))
        if (!find(s)) {
            missing = s.name();
            return nullptr;
        }
    Work w(m);
    const double total = 2.0 * static_cast<double>(w.n);
    Move moves[MAX_MOVES];
    // 1. Every position: legal or not, its moves within the material, and what the captures
    //    and promotions out of it give.
    for (int side = 0; side < 2; ++side) {
        w.dist[side].assign(w.n, UNKNOWN);
        w.open[side].assign(w.n, 0);
        w.exitLoss[side].assign(w.n, 0);
        for (uint64_t i = 0; i < w.n; ++i) {
            if (progress && (i & 0xFFFFF) == 0) progress(0.5 * (side * w.n + i) / total);
            const Position p = positionOf(m, i, side);
            if (!isLegalPlacement(p)) {
                w.dist[side][i] = ILLEGAL;
                continue;
            }
            const int count = legalMoves(p, moves);
            if (count == 0) {
                if (inCheck(p)) w.push(0, side, i);
                w.exitLoss[side][i] = CANNOT_LOSE;  // stalemate: a draw
                continue;
            }
            int inside = 0, bestWin = MAX_PLIES, longestLoss = 0;
            bool cannotLose = false;
            for (int k = 0; k < count; ++k) {
                if (moves[k].captured < 0 && moves[k].promotion == KING) {
                    ++inside;
                    continue;
                }
                const int v = generatedValue(makeMove(p, moves[k]), find);
                if (v == 0 || v == VALUE_NONE) {
                    cannotLose = true;
                } else if (v < 0) {  // the opponent is mated in 32767 + v moves
                    cannotLose = true;
                    bestWin = std::min(bestWin, 2 * (MATE_VALUE + v) + 1);
                } else {
                    longestLoss = std::max(longestLoss, 2 * (MATE_VALUE - v));
                }
            }
            w.open[side][i] = static_cast<uint8_t>(inside);
            w.exitLoss[side][i] = cannotLose ? CANNOT_LOSE : static_cast<int16_t>(longestLoss);
            if (bestWin < MAX_PLIES) w.push(bestWin, side, i);
            if (inside == 0 && !cannotLose) w.push(longestLoss, side, i);
        }
    }
    // 2. Backward by distance: a lost position makes each predecessor won one ply later; a won
    //    one closes a move of each predecessor, which is lost when its last move closes.
    Position before[MAX_MOVES];
    for (size_t d = 0; d < w.buckets.size(); ++d) {
        if (progress) progress(0.5 + 0.5 * std::min(1.0, static_cast<double>(d) / 100.0));
        for (size_t e = 0; e < w.buckets[d].size(); ++e) {
            const uint64_t entry = w.buckets[d][e];
            const int side = static_cast<int>(entry >> 63);
            const uint64_t i = entry & ~(1ULL << 63);
            if (w.dist[side][i] != UNKNOWN) continue;
            w.dist[side][i] = static_cast<int16_t>(d);
            const Position p = positionOf(m, i, side);
            const int count = predecessors(p, before, MAX_MOVES);
            const int other = side ^ 1;
            for (int k = 0; k < count; ++k) {
                const uint64_t q = indexOf(m, before[k].square);
                if (w.dist[other][q] != UNKNOWN) continue;
                if (d % 2 == 0) {
                    w.push(static_cast<int>(d) + 1, other, q);
                } else if (--w.open[other][q] == 0 && w.exitLoss[other][q] != CANNOT_LOSE) {
                    w.push(std::max<int>(static_cast<int>(d) + 1, w.exitLoss[other][q]), other, q);
                }
            }
        }
        std::vector<uint64_t>().swap(w.buckets[d]);
    }
    // 3. The stored values and the counts.
    auto table = std::make_unique<GeneratedTable>();
    table->material = m;
    for (int side = 0; side < 2; ++side) {
        table->values[side].resize(w.n);
        std::vector<uint8_t>().swap(w.open[side]);
        std::vector<int16_t>().swap(w.exitLoss[side]);
        for (uint64_t i = 0; i < w.n; ++i) {
            const int d = w.dist[side][i];
            table->values[side][i] = storedFromPlies(d);
            if (d == ILLEGAL) continue;
            ++counts.positions;
            if (d == UNKNOWN) ++counts.draws;
            else if (d % 2) ++counts.wins, counts.longestMate = std::max(counts.longestMate, (d + 1) / 2);
            else ++counts.losses;
        }
        std::vector<int16_t>().swap(w.dist[side]);
    }
    if (progress) progress(1.0);
    return table;
}

std::vector<Material> successorMaterials(const Material& m) {
    std::set<std::string> seen;
    std::vector<Material> out;
    PieceCounts base = {};
    for (int i = 2; i < m.men; ++i) ++base[m.colour[i]][m.type[i]];
    auto add = [&](const PieceCounts& c) {
        bool exchanged = false;
        const Material s = canonical(materialOf(c), exchanged);
        if (s.men >= 3 && seen.insert(s.name()).second) out.push_back(s);
    };
    for (int c = 0; c < 2; ++c) {
        for (int t = QUEEN; t <= PAWN; ++t) {
            if (base[c][t] == 0) continue;
            PieceCounts captured;
            std::copy(&base[0][0], &base[0][0] + 2 * TYPE_COUNT, &captured[0][0]);
            --captured[c][t];
            add(captured);
            // A pawn of the other colour may promote as it captures.
            if (captured[c ^ 1][PAWN] > 0)
                for (int n = QUEEN; n <= KNIGHT; ++n) {
                    PieceCounts both;
                    std::copy(&captured[0][0], &captured[0][0] + 2 * TYPE_COUNT, &both[0][0]);
                    --both[c ^ 1][PAWN], ++both[c ^ 1][n];
                    add(both);
                }
        }
        if (base[c][PAWN] > 0)
            for (int n = QUEEN; n <= KNIGHT; ++n) {
                PieceCounts promoted;
                std::copy(&base[0][0], &base[0][0] + 2 * TYPE_COUNT, &promoted[0][0]);
                --promoted[c][PAWN], ++promoted[c][n];
                add(promoted);
            }
    }
    return out;
}

std::vector<Material> allMaterials(int men) {
    std::vector<Material> out;
    std::set<std::string> seen;
    const int others = men - 2;
    // Every multiset of types for the other men, every split of them between the colours.
    std::vector<int> types(others, QUEEN);
    std::function<void(int, int)> choose = [&](int at, int from) {
        if (at == others) {
            for (int mask = 0; mask < (1 << others); ++mask) {
                PieceCounts c = {};
                for (int k = 0; k < others; ++k) ++c[(mask >> k & 1) ? BLACK : WHITE][types[k]];
                bool exchanged = false;
                const Material s = canonical(materialOf(c), exchanged);
                if (seen.insert(s.name()).second) out.push_back(s);
            }
            return;
        }
        for (int t = from; t <= PAWN; ++t) {
            types[at] = t;
            choose(at + 1, t);
        }
    };
    if (others >= 1) choose(0, QUEEN);
    std::stable_sort(out.begin(), out.end(), [](const Material& a, const Material& b) {
        auto pawnCount = [](const Material& x) { return std::count(x.type, x.type + x.men, PAWN); };
        return pawnCount(a) < pawnCount(b);
    });
    return out;
}

}  // namespace varnek::tablebase
