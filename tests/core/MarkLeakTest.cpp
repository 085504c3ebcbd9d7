#include "core/mark/MarkLeak.h"
#include "core/error/LeakMarkError.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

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

// The worked example's marker in the given face form, each line followed by CR LF.
std::string markerIn(FaceFormat format) {
    std::string text;
    for (const auto& line :
         MarkerEntityLines({120, -340, 64}, {20, 200, 20}, "RED", "LEAK_MARK", "My_Leak", format))
        text += line + "\r\n";
    return text;
}

const std::string kWorld = "{\r\n\"classname\" \"worldspawn\"\r\n";
const std::string kStandardFace = "( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) BRICK 0 0 0 1 1\r\n";
const std::string kValveFace =
    "( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) BRICK [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1\r\n";

class MarkLeakTest : public ::testing::Test {
protected:
    MarkResult mark(const std::string& map) {
        return MarkLeak(m_leak, map, "RED", "LEAK_MARK", "My_Leak", "20,200,20");
    }
    // The window's mark of the map, for a test to set options or the point on.
    LeakMarkRequest request(const std::string& map) const {
        return {.leakPath = m_leak,
                .point = std::nullopt,
                .morePoints = {},
                .mapPath = map,
                .texture = "RED",
                .entityClass = "LEAK_MARK",
                .entityName = "My_Leak",
                .sizeText = "20,200,20",
                .options = {}};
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

struct FormCase {
    const char* name;
    std::string map;
    std::optional<FaceFormat> chosen;
    FaceFormat expected;
};

TEST_F(MarkLeakTest, TheMarkersFacesTakeTheFormOfTheMapsOwnBrushes) {
    const std::string light = "{\r\n\"classname\" \"light\"\r\n}\r\n";
    const FormCase cases[] = {
        {"Valve", kWorld + "{\r\n" + kValveFace + "}\r\n}\r\n", {}, FaceFormat::Valve},
        {"standard", kWorld + "{\r\n" + kStandardFace + "}\r\n}\r\n", {}, FaceFormat::Standard},
        {"Quake 2",
         kWorld + "{\r\n( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) e1u1/x 0 0 0 1 1 0 0 0\r\n}\r\n}\r\n",
         {},
         FaceFormat::Quake2},
        {"comments and a brush entity first",
         "// Game: Quake\r\n// Format: Valve\r\n" + kWorld + "}\r\n" + light +
             "{\r\n\"classname\" \"func_wall\"\r\n// brush 0\r\n{\r\n" + kStandardFace +
             "}\r\n}\r\n",
         {},
         FaceFormat::Standard},
        {"entities only, header Standard",
         "// Format: Standard\r\n" + kWorld + "}\r\n" + light,
         {},
         FaceFormat::Standard},
        {"entities only, header Quake2",
         "// Format: Quake2\r\n" + kWorld + "}\r\n",
         {},
         FaceFormat::Quake2},
        {"entities only, header Valve",
         "// Format: Valve\r\n" + kWorld + "}\r\n",
         {},
         FaceFormat::Valve},
        {"entities only, mapversion 220",
         kWorld + "\"mapversion\" \"220\"\r\n}\r\n",
         {},
         FaceFormat::Valve},
        {"brushDef, as NetRadiant writes Quake 3",
         kWorld + "{\r\nbrushDef\r\n{\r\n( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) ( ( 0.03125 0 0 ) ( 0 "
                  "0.03125 0 ) ) common/caulk 0 0 0\r\n}\r\n}\r\n}\r\n",
         {},
         FaceFormat::BrushDefQuake3},
        {"brushDef after a patch, without surface numbers",
         kWorld + "{\r\npatchDef2\r\n{\r\nx\r\n( 3 3 0 0 0 )\r\n(\r\n)\r\n}\r\n}\r\n{\r\n"
                  "brushDef\r\n{\r\n( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) ( ( 1 0 0 ) ( 0 1 0 ) ) x\r\n}"
                  "\r\n}\r\n}\r\n",
         {},
         FaceFormat::BrushDef},
        {"a chosen form outweighs the map's", kWorld + "{\r\n" + kStandardFace + "}\r\n}\r\n",
         FaceFormat::Valve, FaceFormat::Valve},
        {"a chosen form for an empty map", "", FaceFormat::Quake2, FaceFormat::Quake2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string map = m_folder.write("form.map", c.map);
        LeakMarkRequest chosen = request(map);
        chosen.options.faceFormat = c.chosen;
        const MarkReport report = Mark(chosen);
        ASSERT_EQ(report.result, MarkResult::Marked);
        EXPECT_EQ(readBytes(map), c.map + markerIn(c.expected));
        EXPECT_EQ(report.faceFormat, c.expected);
        EXPECT_EQ(report.used.point, (LeakPoint{120, -340, 64}));
    }
}

TEST_F(MarkLeakTest, AFirstFaceThatTheMapsReadChunksCutIsReadWhole) {
    // The first face is the only one, so cutting it wrongly would leave the form unknown and
    // give Valve 220; the cut goes inside its points and inside its tail.
    const std::string face = "( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) BRICK 0 0 0 1 1 0 0 0\r\n";
    for (const std::size_t cutInFace : {std::size_t{3}, face.find("BRICK") + 8}) {
        const std::string head = kWorld + "\"message\" \"";
        const std::string beforeFace = "\"\r\n{\r\n";
        const std::size_t padding = kMapChunkSize - cutInFace - head.size() - beforeFace.size();
        const std::string text =
            head + std::string(padding, 'x') + beforeFace + face + "}\r\n}\r\n";
        ASSERT_EQ(text.substr(kMapChunkSize - cutInFace, 3), face.substr(0, 3));
        const std::string map = m_folder.write("big.map", text);
        mark(map);
        EXPECT_TRUE(readBytes(map) == text + markerIn(FaceFormat::Quake2)) << cutInFace;
    }
}

// A map as id Software released theirs: tabs between keys and values, textures named with
// "+0" and "*", negative scales, point entities between brush entities.
TEST_F(MarkLeakTest, AStandardMapLikeIdsParsesInOneFormAfterMarking) {
    const std::string map = m_folder.write(
        "e1m1.map",
        "{\n\"sounds\"\t\"6\"\n\"classname\"\t\"worldspawn\"\n\"wad\"\t\"gfx/base.wad\"\n"
        "\"worldtype\"\t\"2\"\n{\n"
        "( 1216 -1088 -152 ) ( 1216 -1152 -152 ) ( 1088 -1152 -152 ) +0basebtn 0 0 0 1.000000 "
        "1.000000\n"
        "( 1216 -1088 -136 ) ( 1088 -1088 -136 ) ( 1088 -1152 -136 ) *04water1 -16 8 90 -1.000000 "
        "1.000000\n"
        "( 1088 -1152 -136 ) ( 1088 -1088 -136 ) ( 1088 -1088 -152 ) sky4 0 0 0 1 -1\n}\n}\n"
        "{\n\"classname\"\t\"info_player_start\"\n\"origin\"\t\"480 -352 "
        "88\"\n\"angle\"\t\"90\"\n}\n"
        "{\n\"classname\"\t\"func_door\"\n\"angle\"\t\"-1\"\n{\n"
        "( 1216 -1088 -152 ) ( 1216 -1152 -152 ) ( 1088 -1152 -152 ) +abutton 0 0 0 1 1\n}\n}\n");
    mark(map);

    const std::regex standardFace(R"(\( -?\d+ -?\d+ -?\d+ \) \( -?\d+ -?\d+ -?\d+ \) )"
                                  R"(\( -?\d+ -?\d+ -?\d+ \) \S+( -?[\d.]+){5}\r)");
    std::istringstream lines(readBytes(map));
    int faces = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("(", 0) != 0)
            continue;
        ++faces;
        EXPECT_TRUE(std::regex_match(line, standardFace)) << line;
    }
    EXPECT_EQ(faces, 4 + 6);
}

struct ReplaceCase {
    const char* name;
    std::string map;
    std::string expected;
    std::size_t removed;
};

TEST_F(MarkLeakTest, ReplacingTakesOutEarlierMarkersOfTheSameClassAndName) {
    const std::string world = kWorld + "{\r\n" + kStandardFace + "}\r\n}\r\n";
    const std::string mine = markerIn(FaceFormat::Standard);
    std::string other;
    for (const auto& line :
         MarkerEntityLines({0, 0, 0}, {8, 8, 8}, "RED", "LEAK_MARK", "Other", FaceFormat::Valve))
        other += line + "\r\n";
    std::string lfOnly = world + mine;
    for (auto at = lfOnly.find("\r\n"); at != std::string::npos; at = lfOnly.find("\r\n", at))
        lfOnly.erase(at, 1);
    const std::string noFinalBreak = mine.substr(0, mine.size() - 2);
    const ReplaceCase cases[] = {
        {"none", world + other, world + other + mine, 0},
        {"one", world + mine + other, world + other + mine, 1},
        {"three", mine + world + mine + other + mine, world + other + mine, 3},
        {"LF only", lfOnly, world + mine, 1},
        // The removed marker's own lines go; the line break before it stays, so the new one
        // follows on lines of its own.
        {"the last without a final line break", world + noFinalBreak, world + mine, 1},
        {"the map's last line not a marker, without a break", world + mine + "}",
         world + "}\r\n" + noFinalBreak, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string map = m_folder.write("replace.map", c.map);
        LeakMarkRequest replacing = request(map);
        replacing.options.replaceEarlierMarkers = true;
        const MarkReport report = Mark(replacing);
        EXPECT_EQ(readBytes(map), c.expected);
        EXPECT_EQ(report.markersRemoved, c.removed);
    }
}

TEST_F(MarkLeakTest, AMarkerThatTheMapsReadChunksCutIsReplaced) {
    const std::string mine = markerWithBreaksAfter();
    for (const std::size_t cutInMarker :
         {std::size_t{1}, std::size_t{2}, mine.size() / 2, mine.size() - 1}) {
        const std::string head = "{\r\n\"classname\" \"worldspawn\"\r\n\"message\" \"";
        const std::string tail = "\"\r\n}\r\n";
        const std::size_t padding = kMapChunkSize - cutInMarker - head.size() - tail.size();
        const std::string world = head + std::string(padding, 'x') + tail;
        const std::string map = m_folder.write("big.map", world + mine + "// end\r\n");
        LeakMarkRequest replacing = request(map);
        replacing.options.replaceEarlierMarkers = true;
        const MarkReport report = Mark(replacing);
        EXPECT_EQ(report.markersRemoved, 1u) << cutInMarker;
        EXPECT_TRUE(readBytes(map) == world + "// end\r\n" + mine) << cutInMarker;
    }
}

TEST_F(MarkLeakTest, AReplaceThatCannotWriteKeepsEveryMarker) {
    const std::string map = m_folder.write("kept.map", kWorld + "}\r\n" + markerWithBreaksAfter());
    ASSERT_TRUE(testing::makeReadOnly(map));
    const auto before = FileSnapshot::of(map);
    LeakMarkRequest replacing = request(map);
    replacing.options.replaceEarlierMarkers = true;
    EXPECT_THROW(Mark(replacing), LeakMarkError);
    EXPECT_EQ(FileSnapshot::of(map), before);
    EXPECT_EQ(testing::folderListing(m_folder.path()), "kept.map\ntrace.lin\n");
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

TEST_F(MarkLeakTest, AGivenPointCentresTheMarkerAndTheLeakFileIsNotRead) {
    const std::string map = m_folder.write("m.map", "}\r\n");
    LeakMarkRequest atPoint = request(map);
    atPoint.leakPath = m_folder.file("missing.lin");
    atPoint.point = LeakPoint{8, -16, 32};
    const MarkReport report = Mark(atPoint);
    ASSERT_EQ(report.result, MarkResult::Marked);
    EXPECT_EQ(report.used.point, (LeakPoint{8, -16, 32}));
    std::string marker;
    for (const auto& line :
         MarkerEntityLines({8, -16, 32}, {20, 200, 20}, "RED", "LEAK_MARK", "My_Leak"))
        marker += line + "\r\n";
    EXPECT_EQ(readBytes(map), "}\r\n" + marker);

    // A marker for each further point, in one rewrite.
    atPoint.morePoints = {{100, 0, 0}, {-4, 5, 6}};
    ASSERT_EQ(Mark(atPoint).result, MarkResult::Marked);
    std::string three = marker;
    for (const LeakPoint& p : atPoint.morePoints)
        for (const auto& line : MarkerEntityLines(p, {20, 200, 20}, "RED", "LEAK_MARK", "My_Leak"))
            three += line + "\r\n";
    EXPECT_EQ(readBytes(map), "}\r\n" + marker + three);

    atPoint.mapPath.clear();
    EXPECT_EQ(Mark(atPoint).result, MarkResult::PathsMissing);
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
