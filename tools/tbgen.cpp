// varnek_tbgen: generates distance-to-mate tablebase files.
//   varnek_tbgen --out DIR [--men 3|4|5] [SIGNATURE ...]
// Without signatures every material of three up to the given number of men (default 4);
// with them, those (any colour order, e.g. KQKR or KRKQ) and the smaller tables they need.
// Both sides to move, one file per material and side. Exit code 2 for bad arguments.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "adapter/tablebase/probing/tb_file.h"
#include "adapter/tablebase/probing/tb_generate.h"

namespace tb = varnek::tablebase;

namespace {

// Generates tables so that each finds the ones it depends on already in memory. main collects the
// materials in canonical form, visit turns them into an order with dependencies first and counts
// the users of each table, and the main loop generates a table, writes both its files and lets go
// of tables whose last user is done. The lookup given to generateTable sees only what is still
// held, so order, counts and successorMaterials must agree. Progress and errors go to the error
// stream, results to standard output.
int usage() {
    std::fprintf(stderr, "usage: varnek_tbgen --out DIR [--men 3|4|5] [SIGNATURE ...]\n");
    return 2;
}

// Both members go by the same materials. A table that no other needs may have no entry in
// usesLeft; reading it with [] then creates one with 0.
struct Plan {
    std::vector<tb::Material> order;        // dependencies first
    std::map<std::string, int> usesLeft;    // tables still to generate that need this one
};

// Walks the dependencies depth first and appends m after all of them: if A needs B and C, the
// order is B, C, A. Sharing done between calls plans a material once, however often it is
// requested or needed.
void visit(const tb::Material& m, Plan& plan, std::set<std::string>& done) {
    if (!done.insert(m.name()).second) return;
    for (const tb::Material& s : tb::successorMaterials(m)) {
        visit(s, plan, done);
        // Counted even when the visit above returned at once, because a table already planned has
        // gained one more user. Counting only new ones would free it too early.
        ++plan.usesLeft[s.name()];
    }
    plan.order.push_back(m);
}

// Redrawn in place on the error stream when the percentage changes.
void showProgress(const std::string& name, size_t at, size_t of, double fraction) {
    constexpr int WIDTH = 30;
    // Remembered between calls to skip redraws that would look the same.
    static int lastPercent = -1;
    static size_t lastTable = 0;
    // The table number is compared too, as a new table may start at the percentage where the last
    // one stopped.
    if (static_cast<int>(fraction * 100) == lastPercent && at == lastTable) return;
    lastPercent = static_cast<int>(fraction * 100), lastTable = at;
    // A fraction of 0.5 gives 15 marks and 15 dots. It must stay within 0 and 1, or one of the two
    // lengths below would be negative.
    const int filled = static_cast<int>(fraction * WIDTH);
    std::fprintf(stderr, "\r[%3zu/%zu] %-6s [%s%s] %3d%%", at, of, name.c_str(), std::string(filled, '#').c_str(),
                 std::string(WIDTH - filled, '.').c_str(), static_cast<int>(fraction * 100));
    std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
    std::string out;
    int men = 4;
    std::vector<tb::Material> requested;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Without a value after it, --out fails this test and ends up in the signature branch.
        if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (arg == "--men" && i + 1 < argc) {
            const std::string v = argv[++i];
            if (v != "3" && v != "4" && v != "5") return usage();
            // Has an effect only when no signature is given; named materials may have more men
            // than this.
            men = v[0] - '0';
        } else {
            tb::Material m;
            if (!tb::parseSignature(arg, m) || m.men < 3) {
                std::fprintf(stderr, "varnek_tbgen: not a material signature of 3 to 5 men: %s\n", arg.c_str());
                return 2;
            }
            bool exchanged = false;
            // Brings both colour orders to one form, so KRKQ and KQKR share a name and are
            // generated once. The exchanged flag is only needed for the call.
            requested.push_back(tb::canonical(m, exchanged));
        }
    }
    if (out.empty()) return usage();
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    // This test decides, not ec, since what matters is that the folder exists, whether new or old.
    if (!std::filesystem::is_directory(out)) {
        std::fprintf(stderr, "varnek_tbgen: cannot create folder %s\n", out.c_str());
        return 1;
    }
    if (requested.empty())
        for (int n = 3; n <= men; ++n)
            for (const tb::Material& m : tb::allMaterials(n)) requested.push_back(m);

    Plan plan;
    std::set<std::string> done;
    for (const tb::Material& m : requested) visit(m, plan, done);

    // Owns the tables that later ones still need, by name.
    std::map<std::string, std::unique_ptr<tb::GeneratedTable>> kept;
    // Lends a pointer that holds until the table is erased from kept, which happens only between
    // generations. Null tells the generator that the table is not there.
    const tb::TableFinder find = [&](const tb::Material& m) -> const tb::GeneratedTable* {
        const auto it = kept.find(m.name());
        return it == kept.end() ? nullptr : it->second.get();
    };
    tb::GenerationCounts total;
    uint64_t bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (size_t k = 0; k < plan.order.size(); ++k) {
        const tb::Material& m = plan.order[k];
        const std::string name = m.name();
        tb::GenerationCounts counts;
        std::string missing;
        auto table = tb::generateTable(
            m, find, [&](double f) { showProgress(name, k + 1, plan.order.size(), f); }, counts, missing);
        // On failure missing holds the name of the table that could not be found.
        if (!table) {
            std::fprintf(stderr, "\nvarnek_tbgen: %s needs %s, which is missing\n", name.c_str(), missing.c_str());
            return 1;
        }
        // Both files are written before the table moves into kept, after which table is empty.
        for (int side = 0; side < 2; ++side) {
            const std::string path = out + "/" + tb::tableFileName(m, side);
            std::string error;
            if (!tb::writeTableFile(path, m, side, table->values[side].data(), error)) {
                std::fprintf(stderr, "\nvarnek_tbgen: %s\n", error.c_str());
                return 1;
            }
            bytes += std::filesystem::file_size(path, ec);
        }
        // Blanks out the progress line, which takes 54 columns when the number of tables has three
        // digits, and returns to its start.
        std::fprintf(stderr, "\r%-60s\r", "");
        std::printf("%-6s %12llu positions  %11llu wins  %11llu losses  %11llu draws  longest mate %d\n", name.c_str(),
                    static_cast<unsigned long long>(counts.positions), static_cast<unsigned long long>(counts.wins),
                    static_cast<unsigned long long>(counts.losses), static_cast<unsigned long long>(counts.draws),
                    counts.longestMate);
        std::fflush(stdout);
        total.positions += counts.positions, total.wins += counts.wins, total.losses += counts.losses;
        total.draws += counts.draws;
        kept[name] = std::move(table);
        // Tables no later one needs leave memory.
        if (plan.usesLeft[name] == 0) kept.erase(name);
        // Takes back the uses that visit counted for this table, over the same list. A table with
        // two users stays after the first and is erased after the second.
        for (const tb::Material& s : tb::successorMaterials(m))
            if (--plan.usesLeft[s.name()] == 0) kept.erase(s.name());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Each table has one file per side to move, hence twice the number of tables; MB here means a
    // million bytes.
    std::printf("tables %zu (%zu files, %.1f MB), positions %llu, wins %llu, losses %llu, draws %llu, time %.1f s\n",
                plan.order.size(), 2 * plan.order.size(), bytes / 1e6, static_cast<unsigned long long>(total.positions),
                static_cast<unsigned long long>(total.wins), static_cast<unsigned long long>(total.losses),
                static_cast<unsigned long long>(total.draws), seconds);
    return 0;
}
