// The traces real compilers wrote for leaking maps (ericw-tools qbsp: ".pts" only; SDHLT:
// ".lin" segments and ".pts" points), each beside its map: dropped on the window, each is
// chosen and "Mark Leak" takes its first point. (The dialogs' filters and the command line
// are tested with each backend.)
#include "FormHarness.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace voidpin {
namespace {

namespace fs = std::filesystem;
using test::FormHarness;
using testing::ScratchFolder;

constexpr int kMarkLeakX = 140, kMarkLeakY = 156;

struct BenchTrace {
    std::string map;
    std::string trace;
    bool besideMap; // the one a map dropped alone brings along
};

fs::path benchFolder() {
    return fs::path(VOIDPIN_LEAK_BENCH).lexically_normal().make_preferred();
}

std::vector<BenchTrace> benchTraces() {
    std::vector<fs::path> cases;
    for (const auto& entry : fs::directory_iterator(benchFolder() / "cases"))
        cases.push_back(entry.path());
    std::sort(cases.begin(), cases.end());
    std::vector<BenchTrace> traces;
    for (const fs::path& folder : cases) {
        const std::string id = folder.filename().string();
        const fs::path quake = folder / "quake" / id;
        const fs::path hl = folder / "hl" / id;
        traces.push_back({quake.string() + ".map", quake.string() + ".pts", true});
        traces.push_back({hl.string() + ".map", hl.string() + ".lin", true});
        traces.push_back({hl.string() + ".map", hl.string() + ".pts", false});
    }
    return traces;
}

// The first three numbers of the first line, each cut toward zero: read here as floating
// point, where the window reads the integer part of the text.
std::array<int, 3> firstPoint(const std::string& trace) {
    std::ifstream in(trace);
    std::string line;
    std::getline(in, line);
    std::istringstream numbers(line);
    std::array<double, 3> point{};
    numbers >> point[0] >> point[1] >> point[2];
    EXPECT_TRUE(numbers) << trace << ": " << line;
    return {static_cast<int>(std::trunc(point[0])), static_cast<int>(std::trunc(point[1])),
            static_cast<int>(std::trunc(point[2]))};
}

std::array<int, 3> markedPoint(FormHarness& h) {
    h.click(kMarkLeakX, kMarkLeakY);
    EXPECT_EQ(h.fake.boxes.empty() ? std::string{} : h.fake.boxes.back().text,
              "Leak has been marked");
    return {h.form.LeakX, h.form.LeakY, h.form.LeakZ};
}

TEST(LeakBench, EveryTraceDroppedGivesItsFirstPoint) {
    if (!fs::is_directory(benchFolder() / "cases"))
        GTEST_SKIP() << "no leak bench at " << benchFolder().string();
    const std::vector<BenchTrace> traces = benchTraces();
    ASSERT_EQ(traces.size(), 72U);
    for (const BenchTrace& bench : traces) {
        SCOPED_TRACE(bench.trace);
        const std::array<int, 3> expected = firstPoint(bench.trace);
        // The bench's maps stay as they are: the marks go into copies.
        ScratchFolder scratch;
        const std::string copy = scratch.write("copy.map", testing::readBytes(bench.map));

        FormHarness dropped;
        if (bench.besideMap)
            dropped.form.FilesDropped({bench.map});
        else
            dropped.form.FilesDropped({bench.trace, bench.map});
        EXPECT_EQ(dropped.form.LeakFileName, bench.trace);
        dropped.form.MapFileName = copy;
        EXPECT_EQ(markedPoint(dropped), expected);
    }
}

} // namespace
} // namespace voidpin
