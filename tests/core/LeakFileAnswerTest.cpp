// A leak file beside a map: Voidpin's own point file says no more than the map's check, so it
// answers with every place of the check; a compiler's trace answers with the hole it leaves
// through.
#include "core/mark/CheckMap.h"
#include "core/mark/LocateHole.h"
#include "core/mark/PointFile.h"

#include "support/MapText.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace voidpin {
namespace {

using testing::boxBrush;
using testing::entity;
using testing::ScratchFolder;

// A room 256 by 256 by 128 inside, walls 16 thick, a light in it, and two ways out: a slit
// 2 wide through the east wall at y 127..129, and a door 64 wide in the north wall at
// x 32..96.
std::string twoHoleRoom(const std::string& lightAt = "128 128 64") {
    return entity("\"classname\" \"worldspawn\"\r\n",
                  boxBrush(-16, -16, -16, 272, 272, 0) + boxBrush(-16, -16, 128, 272, 272, 144) +
                      boxBrush(-16, 0, 0, 0, 256, 128) + boxBrush(-16, -16, 0, 272, 0, 128) +
                      boxBrush(-16, 256, 0, 32, 272, 128) + boxBrush(96, 256, 0, 272, 272, 128) +
                      boxBrush(256, 0, 0, 272, 127, 128) + boxBrush(256, 129, 0, 272, 256, 128)) +
           entity("\"classname\" \"light\"\r\n\"origin\" \"" + lightAt + "\"\r\n");
}

// A compiler's trace from the light out through the slit, as qbsp writes it.
const std::string kTraceThroughSlit = "128 128 64\n256 128 64\n272 128 64\n400 128 64\n";

bool atTheSlit(const LeakPoint& p) {
    return p.x >= 240 && p.x <= 288 && p.y >= 111 && p.y <= 145;
}

TEST(LeakFileAnswer, VoidpinsOwnPointFileAnswersWithEveryPlaceOfTheMapsCheck) {
    for (const Game game : {Game::Quake, Game::HalfLife, Game::Quake2, Game::Quake3}) {
        SCOPED_TRACE(std::string(NameOf(game)));
        const ScratchFolder folder;
        const std::string map = folder.write("room.map", twoHoleRoom());
        const MapCheck checked = CheckMap(map, game);
        ASSERT_EQ(checked.check.holes.size(), 2U);
        // As the watch writes them beside the map; Half-Life's two forms each answer.
        const std::vector<WrittenPointFile> files =
            WritePointFiles(map, checked.game, checked.compiler, checked.check.path);
        ASSERT_FALSE(files.empty());
        for (const WrittenPointFile& file : files) {
            SCOPED_TRACE(file.path);
            const LeakFileAnswer answer = AnswerLeakFile(file.path, map, game);
            ASSERT_TRUE(answer.ownCheck);
            EXPECT_EQ(HoleCentres(*answer.ownCheck), HoleCentres(checked.check));
        }
        // `--trace FILE`'s form is Voidpin's too.
        const WrittenPointFile trace = WriteTrace(folder.file("path.pts"), checked.check.path);
        EXPECT_TRUE(AnswerLeakFile(trace.path, map, game).ownCheck);
    }
}

TEST(LeakFileAnswer, ACompilersTraceAnswersWithTheHoleItLeavesThrough) {
    const ScratchFolder folder;
    const std::string map = folder.write("room.map", twoHoleRoom());
    const MapCheck checked = CheckMap(map);
    const std::string own =
        WritePointFiles(map, checked.game, checked.compiler, checked.check.path).at(0).text;
    struct Case {
        const char* what;
        std::string text;
    };
    // Told by every byte, not by the look of its numbers: one point off, or a line more, and
    // the file is a compiler's.
    std::string onePointOff = own;
    onePointOff.insert(onePointOff.find('\n'), ".5");
    const Case cases[] = {
        {"qbsp's trace through the slit", kTraceThroughSlit},
        {"Voidpin's path with one point moved", onePointOff},
        {"Voidpin's path and a line more", own + "400 128 64\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string leak = folder.write("room.pts", c.text);
        const LeakFileAnswer answer = AnswerLeakFile(leak, map);
        EXPECT_FALSE(answer.ownCheck);
        if (c.text == kTraceThroughSlit) {
            EXPECT_TRUE(atTheSlit(answer.place.point))
                << answer.place.point.x << " " << answer.place.point.y;
        }
    }
}

TEST(LeakFileAnswer, WhatTheWatchWroteIsVoidpinsWhileItHoldsItAfterTheMapChanged) {
    const ScratchFolder folder;
    const std::string map = folder.write("room.map", twoHoleRoom());
    const MapCheck before = CheckMap(map);
    const std::vector<WrittenPointFile> written =
        WritePointFiles(map, before.game, before.compiler, before.check.path);
    ASSERT_EQ(written.size(), 1U);
    // Saved again with the light moved: the path the watch wrote is no longer the check's, and
    // only what the watch knows it wrote tells the file.
    folder.write("room.map", twoHoleRoom("64 200 32"));
    const MapCheck after = CheckMap(map);
    ASSERT_NE(after.check.path, before.check.path);
    EXPECT_FALSE(AnswerLeakFile(written[0].path, map).ownCheck);
    const LeakFileAnswer answer = AnswerLeakFile(written[0].path, map, {}, {}, {}, written);
    ASSERT_TRUE(answer.ownCheck);
    EXPECT_EQ(HoleCentres(*answer.ownCheck), HoleCentres(after.check));
    // A compile wrote its trace over it: the compiler's answer.
    folder.write("room.pts", kTraceThroughSlit);
    EXPECT_FALSE(AnswerLeakFile(written[0].path, map, {}, {}, {}, written).ownCheck);
}

} // namespace
} // namespace voidpin
