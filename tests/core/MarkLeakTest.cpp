#include "core/MarkLeak.h"
#include "core/LeakMarkError.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace voidpin {
namespace {

using testing::FileSnapshot;
using testing::readBytes;
using testing::ScratchFolder;

// The worked example's marker, each line followed by CR LF.
std::string markerWithBreaksAfter() {
    std::string text;
    for (const auto& line :
         MarkerEntityLines({120, -340, 64}, {20, 200, 20}, "RED", "LEAK_MARK", "My_Leak"))
        text += line + "\r\n";
    return text;
}

// The same marker with CR LF before each line instead, for a map without a final break.
std::string markerWithBreaksBefore() {
    std::string text;
    for (const auto& line :
         MarkerEntityLines({120, -340, 64}, {20, 200, 20}, "RED", "LEAK_MARK", "My_Leak"))
        text += "\r\n" + line;
    return text;
}

class MarkLeakTest : public ::testing::Test {
protected:
    MarkResult mark(const std::string& map) {
        return MarkLeak(m_leak, map, "RED", "LEAK_MARK", "My_Leak", "20,200,20");
    }
    ScratchFolder m_folder;
    std::string m_leak =
        m_folder.write("trace.lin", "120.500000 -340.250000 64.000000\n121.0 -340.0 64.0\n");
};

struct AppendCase {
    const char* name;
    std::string map;
    std::string expected;
};

TEST_F(MarkLeakTest, AppendsByTheEndOfTheMapAndNormalisesItsLineBreaks) {
    const std::string after = markerWithBreaksAfter();
    const std::string before = markerWithBreaksBefore();
    const std::string high = "\xE9\xFF{\x7F";
    const AppendCase cases[] = {
        {"empty", "", after},
        {"ends with CR LF", "}\r\n", "}\r\n" + after},
        {"ends without a break", "}", "}" + before},
        {"LF only", "{\n\"classname\" \"worldspawn\"\n}\n",
         "{\r\n\"classname\" \"worldspawn\"\r\n}\r\n" + after},
        {"CR only", "{\r}", "{\r\n}" + before},
        {"mixed, high bytes", "a\r\n\nb" + high + "\r", "a\r\n\r\nb" + high + "\r\n" + after},
    };
    for (const auto& c : cases) {
        const std::string map = m_folder.write(std::string(c.name) + ".map", c.map);
        EXPECT_EQ(mark(map), MarkResult::Marked);
        EXPECT_EQ(readBytes(map), c.expected) << c.name;
    }
}

TEST_F(MarkLeakTest, EachRunAppendsOneMoreMarker) {
    const std::string map = m_folder.write("twice.map", "}\r\n");
    mark(map);
    mark(map);
    EXPECT_EQ(readBytes(map), "}\r\n" + markerWithBreaksAfter() + markerWithBreaksAfter());
    // Nothing but the map is left in the folder.
    EXPECT_EQ(testing::folderListing(m_folder.path()), "trace.lin\ntwice.map\n");
}

TEST_F(MarkLeakTest, ReportsThePointAndSizeItUsed) {
    const std::string map = m_folder.write("m.map", "");
    PointAndSize used;
    MarkLeak(m_leak, map, "RED", "", "", "-8,16,$20", &used);
    EXPECT_EQ(used.point, (LeakPoint{120, -340, 64}));
    EXPECT_EQ(used.size, (MarkerSize{-8, 16, 32}));
}

TEST_F(MarkLeakTest, AnEmptyPathTouchesNothing) {
    const std::string map = m_folder.write("m.map", "}\n");
    const auto before = FileSnapshot::of(map);
    const std::string missingLeak = m_folder.file("missing.lin");
    EXPECT_EQ(MarkLeak("", map, "RED", "C", "N", "20,200,20"), MarkResult::PathsMissing);
    EXPECT_EQ(MarkLeak(missingLeak, "", "RED", "C", "N", "20,200,20"), MarkResult::PathsMissing);
    EXPECT_EQ(MarkLeak("", "", "", "\"", "\"", ""), MarkResult::PathsMissing);
    EXPECT_EQ(FileSnapshot::of(map), before);
}

#ifndef _WIN32
// Links to files need special rights on Windows, where maps are not reached through them.
TEST_F(MarkLeakTest, ThroughASymbolicLinkTheTargetIsMarkedAndKeepsItsMode) {
    const std::string target = m_folder.write("real.map", "}\n");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    const std::string link = m_folder.file("link.map");
    ASSERT_EQ(::symlink("real.map", link.c_str()), 0);

    mark(link);

    struct stat info {};
    ASSERT_EQ(::lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(readBytes(target), "}\r\n" + markerWithBreaksAfter());
}
#endif

TEST_F(MarkLeakTest, AnEmptyLeakFileMarksNothing) {
    // An empty trace has no point: the map must not get a marker at the origin.
    const std::string map = m_folder.write("m.map", "}\n");
    const auto before = FileSnapshot::of(map);
    const std::string empty = m_folder.write("empty.lin", "");
    EXPECT_THROW(MarkLeak(empty, map, "RED", "C", "N", "20,200,20"), LeakMarkError);
    EXPECT_EQ(FileSnapshot::of(map), before);
}

} // namespace
} // namespace voidpin
