#include "core/map/text/TracePath.h"
#include "core/error/LeakMarkError.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

namespace voidpin {
namespace {

using testing::ScratchFolder;

TEST(ReadTracePath, ReadsEachFormOfTrace) {
    struct TraceCase {
        const char* form;
        std::string text;
        std::vector<Vec3> path;
    };
    const TraceCase cases[] = {
        // qbsp: the entity, then portal centres each but the last written twice.
        {"qbsp points",
         "32 -300 40\n2288 1840.5 -1312\n2288 1840.5 -1312\n-1e1 0 2\n",
         {{32, -300, 40}, {2288, 1840.5, -1312}, {-10, 0, 2}}},
        {"SDHLT segments",
         "2752.000000 -980.000000 3616.000000 - 2752.000000 -980.000000 3552.000000\n"
         "2752.000000 -980.000000 3552.000000 - 3132.500000 212.000000 3552.000000\n",
         {{2752, -980, 3616}, {2752, -980, 3552}, {3132.5, 212, 3552}}},
        {"segments that do not join",
         "0 0 0 - 1 0 0\r\n5 0 0 - 5 5 0\r\n",
         {{0, 0, 0}, {1, 0, 0}, {5, 0, 0}, {5, 5, 0}}},
        {"SDHLT points, CR LF, blank lines, no final break",
         "2752.000000 -980.000000 3616.000000\r\n2752.000000 -980.000000 3616.000000\r\n"
         "\r\n  \t\r\n2752.000000 -980.000000 3614.000000",
         {{2752, -980, 3616}, {2752, -980, 3614}}},
    };
    for (const auto& c : cases) {
        ScratchFolder folder;
        EXPECT_EQ(ReadTracePath(folder.write("trace", c.text)), c.path) << c.form;
    }
}

TEST(ReadTracePath, RefusesLinesOfNeitherFormNamingTheLine) {
    struct RefusalCase {
        std::string text;
        int line;
    };
    const RefusalCase cases[] = {
        {"1 2 3\n1 2\n", 2},    {"1 2 3\n\n1 2 3 4\n", 3}, {"1 2 3 - 4 5\n", 1},
        {"1 2 3 + 4 5 6\n", 1}, {"1 2 3\r\n1 2 x\r\n", 2}, {"1 2 3\rnan 2 3\r", 2},
    };
    for (const auto& c : cases) {
        ScratchFolder folder;
        const std::string path = folder.write("bad.lin", c.text);
        try {
            ReadTracePath(path);
            ADD_FAILURE() << c.text << ": read without complaint";
        } catch (const LeakMarkError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Cannot read leak file " + path + " at line " + std::to_string(c.line));
        }
    }
    ScratchFolder folder;
    const std::string empty = folder.write("empty.pts", "\n\n");
    try {
        ReadTracePath(empty);
        ADD_FAILURE() << "an empty trace read without complaint";
    } catch (const LeakMarkError& error) {
        EXPECT_EQ(std::string(error.what()), "No leak point in file " + empty);
    }
}

} // namespace
} // namespace voidpin
