// Every stored input of every fuzz target, replayed through the target: the seed corpora
// (tests/fuzz/corpus/<target>/) keep working, and the inputs that once found a fault
// (tests/fuzz/regressions/<target>/) stay fixed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/targets/fuzz_support.h"
#include "tests/support/quiet_error_stream.h"
#include "tests/fuzz/targets/fuzz_targets.h"

namespace varnek::fuzz {
namespace {

// Kept at namespace scope because the fault handler is a plain function pointer and can carry no
// state of its own.
std::vector<std::string> faults;
void keepFault(const char* target, const std::string& fault) { faults.push_back(std::string(target) + ": " + fault); }

using varnek::test::QuietErrorStream;

std::vector<std::filesystem::path> storedInputs(const std::string& kind, const std::string& target) {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path folder = std::filesystem::path(VARNEK_SOURCE_DIR) / "tests/fuzz" / kind / target;
    std::error_code ec;
    // The error-code overloads turn a missing folder into an empty list instead of an exception. A
    // target without regressions therefore passes, while an empty corpus is caught by the test's
    // own expectation.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file()) files.push_back(it->path());
    // Directory order is unspecified. Sorting gives each run the same sequence, which matters
    // because a kept engine lives on from one input to the next.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<uint8_t> contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FuzzReplay : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzReplay, StoredInputsPassTheTarget) {
    const Target& target = GetParam();
    const std::vector<std::filesystem::path> corpus = storedInputs("corpus", target.name);
    EXPECT_FALSE(corpus.empty()) << "no seed corpus for " << target.name;
    std::vector<std::filesystem::path> inputs = corpus;
    for (const auto& file : storedInputs("regressions", target.name)) inputs.push_back(file);

    // keepFault returns, so a broken check ends only that input's run; the default handler would
    // abort the whole test binary.
    setFaultHandler(keepFault);
    for (const std::filesystem::path& file : inputs) {
        faults.clear();
        const std::vector<uint8_t> bytes = contents(file);
        {
            QuietErrorStream quiet;
            target.run(bytes.data(), bytes.size());
        }
        // An expectation rather than an assertion, so the remaining files are still replayed and
        // the two resets below always follow the loop.
        EXPECT_TRUE(faults.empty()) << file.filename() << ": " << (faults.empty() ? "" : faults.front());
    }
    setFaultHandler(nullptr);
    stopKeptEngine();  // the other tests find the engine as the test binary started
}

// The target's name becomes the test's suffix, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(FuzzTargets, FuzzReplay, ::testing::ValuesIn(TARGETS),
                         [](const ::testing::TestParamInfo<Target>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace varnek::fuzz
