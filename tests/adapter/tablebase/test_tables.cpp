/*
 * Builds the tables the tests need on disk and reads them back into memory. The folder is settled
 * once per process: under a file lock the headers are checked, and if one fails the whole set is
 * generated again. Loading a table goes through the same step, so the files are in place before
 * the first is opened. Failures to generate, write or read are thrown as exceptions.
 */
#include "tests/adapter/tablebase/test_tables.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>

#include "adapter/tablebase/probing/tb_file.h"

namespace varnek::test {
namespace tb = tablebase;
namespace {

// KQKR comes last because generation follows this order and its captures look up 3-man tables.
std::vector<tb::Material> wanted() {
    std::vector<tb::Material> list = tb::allMaterials(3);
    tb::Material m;
    tb::parseSignature("KQKR", m);
    list.push_back(m);
    return list;
}

bool complete(const std::string& folder) {
    for (const tb::Material& m : wanted())
        for (int side = 0; side < 2; ++side) {
            std::string error;
            if (!tb::TableFile::checkHeader(folder + "/" + tb::tableFileName(m, side), m, side, error)) return false;
        }
    return true;
}

void generateInto(const std::string& folder) {
    // The process id keeps work folders apart, and a place inside the target folder lets the files
    // be moved by a plain rename.
    const std::string work = folder + "/work-" + std::to_string(getpid());
    std::filesystem::create_directories(work);
    std::map<std::string, std::unique_ptr<tb::GeneratedTable>> kept;
    const tb::TableFinder find = [&](const tb::Material& m) -> const tb::GeneratedTable* {
        const auto it = kept.find(m.name());
        return it == kept.end() ? nullptr : it->second.get();
    };
    for (const tb::Material& m : wanted()) {
        tb::GenerationCounts counts;
        std::string missing;
        auto table = tb::generateTable(m, find, nullptr, counts, missing);
        if (!table) throw std::runtime_error("test tables: " + m.name() + " needs " + missing);
        for (int side = 0; side < 2; ++side) {
            std::string error;
            const std::string name = tb::tableFileName(m, side);
            if (!tb::writeTableFile(work + "/" + name, m, side, table->values[side].data(), error))
                throw std::runtime_error(error);
        }
        // Kept for the materials still to come, whose generation reaches it through find.
        kept[m.name()] = std::move(table);
    }
    // Files get their final names only after the whole set is written, so an interrupted
    // generation leaves no half-written table under a name that complete() checks.
    for (const auto& entry : std::filesystem::directory_iterator(work))
        std::filesystem::rename(entry.path(), folder + "/" + entry.path().filename().string());
    std::filesystem::remove_all(work);
}

}  // namespace

const std::string& testTableFolder() {
    static const std::string folder = [] {
        const std::string f = std::string(VARNEK_TOOLS_DIR) + "/tablebase-test-tables";
        std::filesystem::create_directories(f);
        // A process that waited here runs complete() after the first has finished, finds the files
        // and generates nothing. Closing the descriptor releases the lock.
        const int lock = open((f + "/.lock").c_str(), O_CREAT | O_RDWR, 0644);
        if (lock >= 0) flock(lock, LOCK_EX);
        if (!complete(f)) generateInto(f);
        if (lock >= 0) close(lock);
        return f;
    }();
    return folder;
}

tb::GeneratedTable loadTestTable(const std::string& signature) {
    tb::GeneratedTable t;
    if (!tb::parseSignature(signature, t.material)) throw std::runtime_error("bad signature " + signature);
    for (int side = 0; side < 2; ++side) {
        tb::TableFile file;
        std::string error;
        const std::string path = testTableFolder() + "/" + tb::tableFileName(t.material, side);
        if (!file.open(path, t.material, side, error)) throw std::runtime_error(path + ": " + error);
        // Sized in whole blocks because block b is read to offset b * BLOCK_VALUES; the tail
        // beyond positions() is cut off afterwards.
        t.values[side].resize(file.blockCount() * static_cast<size_t>(tb::BLOCK_VALUES));
        for (uint32_t b = 0; b < file.blockCount(); ++b)
            if (!file.readBlock(b, t.values[side].data() + static_cast<size_t>(b) * tb::BLOCK_VALUES, error))
                throw std::runtime_error(path + ": " + error);
        t.values[side].resize(t.material.positions());
    }
    return t;
}

}  // namespace varnek::test
