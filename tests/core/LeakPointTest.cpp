#include "core/mark/LeakPoint.h"
#include "core/error/LeakMarkError.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

namespace voidpin {
namespace {

using testing::ScratchFolder;

struct LineCase {
    const char* line;
    LeakPoint expected;
};

TEST(LeakPointFromLine, TakesTheIntegerPartOfTheFirstThreeNumbers) {
    const LineCase cases[] = {
        {"120.500000 -340.250000 64.000000", {120, -340, 64}}, // compilers' %f form
        {"-0.500000 12.999999 -7.100000", {0, 12, -7}},
        {"-128 64 24.5", {-128, 64, 24}}, // shortest form
        {"1e-05 2.5e3 -3E2", {0, 2500, -300}},
        {"+5 .5 5.", {5, 0, 5}},
        {"0e999999999 00012 -000.9", {0, 12, 0}},
        {" \t1.0\t\t2.0  3.0 ", {1, 2, 3}},    // any run of blanks separates
        {"10 20 30 - 40 50 60", {10, 20, 30}}, // segment lines: the rest is ignored
        {"2147483647.9 -2147483648.7 0", {2147483647, -2147483648, 0}},
    };
    for (const auto& c : cases) {
        const auto point = LeakPointFromLine(c.line);
        ASSERT_TRUE(point.has_value()) << c.line;
        EXPECT_EQ(*point, c.expected) << c.line;
    }
}

TEST(LeakPointFromLine, RefusesLinesWithoutAPoint) {
    const char* const lines[] = {
        "",
        "   ",
        "1 2",
        "1 2 abc",
        "1.2.3 4 5",
        "1,5 2 3",
        "- 1 2",
        "1e 2 3",
        "1e+ 2 3",
        ". 2 3",
        "0x10 2 3",
        "1 2 3x",
        "2147483648 0 0",
        "0 -2147483649 0",
        "1e10 0 0",
        "99999999999999999999 0 0",
    };
    for (const char* line : lines)
        EXPECT_FALSE(LeakPointFromLine(line).has_value()) << '"' << line << '"';
}

struct SizeCase {
    const char* text;
    MarkerSize expected;
};

TEST(MarkerSizeFromText, CutsThreeNumbersAtCommas) {
    const SizeCase cases[] = {
        {"20,200,20", {20, 200, 20}},
        {"", {0, 0, 0}},
        {"50", {0, 0, 50}},
        {"10,20", {10, 0, 20}},
        {"1,2,3,4", {1, 2, 3}},
        {" 8, 16 ,32", {8, 16, 32}},
        {"-20 ,200,20", {20, 200, 20}},
        {"-20,-200,-20", {-20, -200, -20}},
        {"$10,0x10,x10", {16, 16, 16}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MarkerSizeFromText(c.text), c.expected) << '"' << c.text << '"';
}

TEST(ReadPointAndSize, UsesOnlyTheFirstLineWhateverItsBreak) {
    ScratchFolder folder;
    const std::string files[] = {
        "1.5 2.5 3.5\n9 9 9\n", "1.5 2.5 3.5\r\n9 9 9\r\n",         "1.5 2.5 3.5\r9 9 9",
        "1.5 2.5 3.5",          std::string("1.5 2.5 3.5\0 9", 14),
    };
    int n = 0;
    for (const auto& bytes : files) {
        const std::string leak = folder.write("leak" + std::to_string(n++) + ".lin", bytes);
        const PointAndSize result = ReadPointAndSize(leak, "8,16,32");
        EXPECT_EQ(result.point, (LeakPoint{1, 2, 3})) << leak;
        EXPECT_EQ(result.size, (MarkerSize{8, 16, 32}));
    }
}

TEST(ReadPointAndSize, LooksNoFurtherThanTheLineLimit) {
    ScratchFolder folder;
    // The third number straddles the limit, so only "12" of it is seen.
    std::string line(kLeakLineLimit - 8, ' ');
    line.replace(0, 4, "1 2 ");
    line += "      12345 6";
    const auto leak = folder.write("long.lin", line);
    EXPECT_EQ(ReadPointAndSize(leak, "").point, (LeakPoint{1, 2, 12}));
}

TEST(ReadPointAndSize, FailsWithThePathInTheMessage) {
    ScratchFolder folder;
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {folder.file("missing.lin"), "Cannot open file " + folder.file("missing.lin")},
        {folder.path(), "Cannot open file " + folder.path()},
        {folder.write("empty.lin", ""), "No leak point in file " + folder.file("empty.lin")},
        {folder.write("blank.lin", "\n1 2 3\n"),
         "No leak point in file " + folder.file("blank.lin")},
        {folder.write("short.lin", "1 2\n3\n"),
         "No leak point in file " + folder.file("short.lin")},
        // Reading a process's memory at offset 0 fails after a successful open.
        {"/proc/self/mem", "Cannot read file /proc/self/mem"},
    };
    for (const auto& c : cases) {
        try {
            ReadPointAndSize(c.path, "20,200,20");
            ADD_FAILURE() << "no failure for " << c.path;
        } catch (const LeakMarkError& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

} // namespace
} // namespace voidpin
