// "Mark Hole": the steps of Mark Leak, with the marker on the hole the trace leaves the map
// through, found while the wait cursor shows.
#include "FormHarness.h"

#include "core/mark/CheckMap.h"

#include "support/MapText.h"
#include "support/MarkedText.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace voidpin {
namespace {

using namespace std::chrono_literals;
using test::FormHarness;
using testing::boxBrush;
using testing::entity;
using testing::FileSnapshot;
using testing::ScratchFolder;

constexpr int kMarkHoleX = 140, kMarkHoleY = 176;

// A room 256 by 256 by 128 inside, walls 16 thick, with a slit 2 units wide through its east
// wall at y 127..129.
const std::string kSlitRoom = entity("\"classname\" \"worldspawn\"\r\n",
                                     boxBrush(-16, -16, -16, 272, 272, 0) +       // floor
                                         boxBrush(-16, -16, 128, 272, 272, 144) + // ceiling
                                         boxBrush(-16, 0, 0, 0, 256, 128) +       // west
                                         boxBrush(-16, -16, 0, 272, 0, 128) +     // south
                                         boxBrush(-16, 256, 0, 272, 272, 128) +   // north
                                         boxBrush(256, 0, 0, 272, 127, 128) +     // east, two
                                         boxBrush(256, 129, 0, 272, 256, 128));   // pieces
// From the middle of the room out through the slit; its first point is far from it.
const std::string kTraceThroughSlit = "64 128 64\n256 128 64\n272 128 64\n400 128 64\n";

// The map and the trace as a compile leaves them: the trace written after the map.
struct Compiled {
    ScratchFolder folder;
    std::string map;
    std::string leak;
    Compiled(const std::string& mapText, const std::string& traceText,
             std::chrono::seconds traceAfterMap = 60s) {
        map = folder.write("e1m1.map", mapText);
        leak = folder.write("e1m1.pts", traceText);
        const auto mapTime = std::filesystem::file_time_type::clock::now() - 1h;
        std::filesystem::last_write_time(map, mapTime);
        std::filesystem::last_write_time(leak, mapTime + traceAfterMap);
    }
};

TEST(MarkHole, MarksTheMapAtTheHoleAndSaysWhere) {
    Compiled compiled(kSlitRoom, kTraceThroughSlit);
    FormHarness h;
    h.form.FilesDropped({compiled.map});
    ASSERT_EQ(h.form.LeakFileName, compiled.leak);
    std::string mapWhenWaitEnded;
    h.fake.whenWaitEnds = [&] { mapWhenWaitEnded = testing::readBytes(compiled.map); };
    h.click(kMarkHoleX, kMarkHoleY);

    const LeakPoint hole{h.form.LeakX, h.form.LeakY, h.form.LeakZ};
    EXPECT_GE(hole.x, 256);
    EXPECT_LE(hole.x, 272);
    EXPECT_GE(hole.y, 127);
    EXPECT_LE(hole.y, 129);
    EXPECT_GE(hole.z, 0);
    EXPECT_LE(hole.z, 128);
    EXPECT_EQ((std::array{h.form.SizeX, h.form.SizeY, h.form.SizeZ}), (std::array{20, 200, 20}));
    EXPECT_EQ(testing::readBytes(compiled.map), kSlitRoom + testing::markerText(hole));

    ASSERT_EQ(h.fake.boxes.size(), 1U);
    EXPECT_EQ(h.fake.boxes[0].text, "Leak has been marked at the hole (" + std::to_string(hole.x) +
                                        " " + std::to_string(hole.y) + " " +
                                        std::to_string(hole.z) + ")");
    EXPECT_EQ(h.fake.boxes[0].caption, "Information");
    EXPECT_EQ(h.fake.boxes[0].icon, BoxIcon::NoIcon);
    // The search and the mark ran under the wait cursor, which was gone before the box came.
    EXPECT_EQ(h.fake.waitsBegun, 1);
    EXPECT_EQ(h.fake.waitsEnded, 1);
    EXPECT_EQ(mapWhenWaitEnded, kSlitRoom + testing::markerText(hole));
    EXPECT_FALSE(h.fake.boxes[0].waitCursorShown);
    EXPECT_TRUE(h.fake.questions.empty());
}

TEST(MarkHole, AFailureShowsTheErrorBoxAndLeavesTheMapAlone) {
    const std::string world = "\"classname\" \"worldspawn\"\r\n";
    const struct {
        const char* what;
        std::string map;
        bool traceThere;
        std::string (*message)(const std::string& leak, const std::string& map);
    } cases[] = {
        {"a map without brushes", entity(world), true,
         [](const std::string& leak, const std::string&) {
             return "No hole found along the trace in " + leak + ".";
         }},
        {"a floor alone, nothing inside", entity(world, boxBrush(-16, -16, -16, 272, 272, 0)), true,
         [](const std::string& leak, const std::string&) {
             return "No hole found along the trace in " + leak + ".";
         }},
        {"a leak file that is not there", kSlitRoom, false,
         [](const std::string& leak, const std::string&) {
             return "Cannot open file " + leak + ".";
         }},
        {"a map that cannot be read", "}\r\n", true,
         [](const std::string&, const std::string& map) {
             return "Cannot read map " + map + " at line 1.";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Compiled compiled(c.map, kTraceThroughSlit);
        if (!c.traceThere) {
            std::filesystem::remove(compiled.leak);
        }
        const FileSnapshot before = FileSnapshot::of(compiled.map);
        FormHarness h;
        h.form.LeakFileName = compiled.leak;
        h.form.MapFileName = compiled.map;
        h.click(kMarkHoleX, kMarkHoleY);

        ASSERT_EQ(h.fake.boxes.size(), 1U);
        EXPECT_EQ(h.fake.boxes[0].text, c.message(compiled.leak, compiled.map));
        EXPECT_EQ(h.fake.boxes[0].caption, "Voidpin");
        EXPECT_EQ(h.fake.boxes[0].icon, BoxIcon::Stop);
        EXPECT_FALSE(h.fake.boxes[0].waitCursorShown);
        EXPECT_EQ(h.fake.waitsBegun, h.fake.waitsEnded);
        EXPECT_TRUE(FileSnapshot::of(compiled.map) == before);
        EXPECT_EQ(h.form.LeakX, 0);
    }
}

TEST(MarkHole, WithoutTheMapAsksForTheFiles) {
    for (const char* leak : {"", "/maps/a.pts"}) {
        for (const char* map : {""}) {
            FormHarness h;
            h.form.LeakFileName = leak;
            h.form.MapFileName = map;
            h.click(kMarkHoleX, kMarkHoleY);
            ASSERT_EQ(h.fake.boxes.size(), 1U) << leak << "|" << map;
            EXPECT_EQ(h.fake.boxes[0].text, "Please select leakfile and mapfile");
            EXPECT_EQ(h.fake.boxes[0].caption, "Error");
            EXPECT_EQ(h.fake.boxes[0].icon, BoxIcon::NoIcon);
            EXPECT_EQ(h.fake.waitsBegun, 0);
            EXPECT_TRUE(h.fake.questions.empty());
        }
    }
}

// The slit room with a second opening, a door 64 wide in its north wall at x 32..96.
const std::string kTwoHoleRoom =
    entity("\"classname\" \"worldspawn\"\r\n",
           boxBrush(-16, -16, -16, 272, 272, 0) + boxBrush(-16, -16, 128, 272, 272, 144) +
               boxBrush(-16, 0, 0, 0, 256, 128) + boxBrush(-16, -16, 0, 272, 0, 128) +
               boxBrush(-16, 256, 0, 32, 272, 128) + boxBrush(96, 256, 0, 272, 272, 128) +
               boxBrush(256, 0, 0, 272, 127, 128) + boxBrush(256, 129, 0, 272, 256, 128)) +
    entity("\"classname\" \"light\"\r\n\"origin\" \"128 128 64\"\r\n");

TEST(MarkHole, WithAMapAndNoTraceMarksEveryHoleOfItsOwnCheck) {
    const std::string sealedRoom =
        kSlitRoom.substr(0, kSlitRoom.rfind("}")) + boxBrush(256, 120, 0, 272, 136, 128) + "}\r\n" +
        entity("\"classname\" \"light\"\r\n\"origin\" \"128 128 64\"\r\n");
    struct Case {
        const char* what;
        std::string map;
        std::size_t markers;
        std::string boxStart;
    };
    const Case cases[] = {
        {"two holes", kTwoHoleRoom, 2, "2 holes have been marked, at ("},
        {"a sealed room", sealedRoom, 0, "The map is sealed: there is no hole to mark"},
        {"a light above the sealed room",
         sealedRoom + entity("\"classname\" \"light\"\r\n\"origin\" \"128 128 400\"\r\n"), 1,
         "Leak has been marked: light at 128 128 400 stands outside the map"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        const std::string map = folder.write("alone.map", c.map);
        FormHarness h;
        h.form.FilesDropped({map});
        ASSERT_EQ(h.form.LeakFileName, "");
        h.click(kMarkHoleX, kMarkHoleY);

        ASSERT_EQ(h.fake.boxes.size(), 1U);
        EXPECT_EQ(h.fake.boxes[0].text.rfind(c.boxStart, 0), 0U) << h.fake.boxes[0].text;
        EXPECT_EQ(h.fake.boxes[0].caption, "Information");
        EXPECT_EQ(h.fake.waitsBegun, 1);
        EXPECT_EQ(h.fake.waitsEnded, 1);
        const std::string after = testing::readBytes(map);
        std::size_t markers = 0;
        for (auto at = after.find("LEAK_MARK"); at != std::string::npos;
             at = after.find("LEAK_MARK", at + 1))
            ++markers;
        EXPECT_EQ(markers, c.markers);
        if (c.markers == 0) {
            EXPECT_EQ(after, c.map);
        }
    }
}

// A map chosen alone gets the watch's point file beside it as its leak file. That file is the
// map's own check written out, no compiler's trace: Mark Hole marks every hole as with the map
// alone, also when the map was saved again since the watch wrote it.
TEST(MarkHole, WithThePointFileTheWatchWroteMarksEveryHoleOfTheMapsOwnCheck) {
    for (const bool savedSince : {false, true}) {
        SCOPED_TRACE(savedSince ? "saved since" : "as written");
        ScratchFolder folder;
        const std::string map = folder.write("alone.map", kTwoHoleRoom);
        FormHarness h;
        h.form.FilesDropped({map});
        ASSERT_TRUE(h.fake.runWindowWorkUntil([&] { return !h.form.LeakFileName.empty(); }));
        ASSERT_EQ(h.form.LeakFileName, folder.file("alone.pts"));
        std::string saved = kTwoHoleRoom;
        if (savedSince) {
            // The light moved: the leak's path is another, and the point file is still the
            // one written for the map before.
            saved.replace(saved.find("128 128 64"), 10, "64 200 32");
            folder.write("alone.map", saved);
        }
        const LeakCheck check = CheckMap(map).check;
        ASSERT_EQ(check.holes.size(), 2U);
        h.click(kMarkHoleX, kMarkHoleY);

        ASSERT_EQ(h.fake.boxes.size(), 1U);
        const std::vector<LeakPoint> holes = HoleCentres(check);
        EXPECT_EQ(h.fake.boxes[0].text,
                  "2 holes have been marked, at (" + std::to_string(holes[0].x) + " " +
                      std::to_string(holes[0].y) + " " + std::to_string(holes[0].z) + ") and (" +
                      std::to_string(holes[1].x) + " " + std::to_string(holes[1].y) + " " +
                      std::to_string(holes[1].z) + ")");
        EXPECT_EQ(h.fake.waitsBegun, 1);
        EXPECT_EQ(h.fake.waitsEnded, 1);
        EXPECT_EQ(testing::readBytes(map),
                  saved + testing::markerText(holes[0]) + testing::markerText(holes[1]));
    }
}

TEST(MarkHole, AsksFirstWhenTheTraceIsOlderThanTheMap) {
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        Compiled compiled(kSlitRoom, kTraceThroughSlit, -60s);
        const FileSnapshot before = FileSnapshot::of(compiled.map);
        FormHarness h;
        h.form.FilesDropped({compiled.leak, compiled.map});
        h.fake.answerYes = yes;
        int waitsWhileAsking = -1;
        h.fake.whileAsking = [&] { waitsWhileAsking = h.fake.waitsBegun; };
        h.click(kMarkHoleX, kMarkHoleY);

        ASSERT_EQ(h.fake.questions.size(), 1U);
        EXPECT_EQ(h.fake.questions[0].text, "The leak file is older than the map, so it may come "
                                            "from an earlier compile. Mark anyway?");
        EXPECT_EQ(h.fake.questions[0].caption, "Voidpin");
        EXPECT_EQ(waitsWhileAsking, 0); // asked before the map is read
        if (yes) {
            ASSERT_EQ(h.fake.boxes.size(), 1U);
            EXPECT_EQ(h.fake.boxes[0].text.rfind("Leak has been marked at the hole (", 0), 0U);
            EXPECT_GE(h.form.LeakX, 256);
        } else {
            EXPECT_TRUE(h.fake.boxes.empty());
            EXPECT_EQ(h.fake.waitsBegun, 0);
            EXPECT_TRUE(FileSnapshot::of(compiled.map) == before);
        }
    }
}

} // namespace
} // namespace voidpin
