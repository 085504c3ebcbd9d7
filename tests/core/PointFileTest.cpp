// The leak's path beside the map, as each game's compiler writes its trace, and taken away
// only while it is what Voidpin wrote.
#include "core/mark/PointFile.h"

#include "core/error/LeakMarkError.h"
#include "core/map/text/TracePath.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

namespace voidpin {
namespace {

using testing::folderListing;
using testing::readBytes;
using testing::ScratchFolder;

// From a light at 128 64 64 out through a window to the void.
const std::vector<Vec3> kPath{{128, 64, 64}, {264.5, 128, 64}, {300, 128, 64}};

TEST(PointFile, IsWrittenAsTheGamesCompilerWritesItsTrace) {
    struct Case {
        Game game;
        std::vector<std::string> names;
        bool entityFirst;
        std::optional<Game> toldFromItsForm;
    };
    const Case cases[] = {
        {Game::Quake, {"e1m1.pts"}, true, std::nullopt},
        {Game::HalfLife, {"e1m1.lin", "e1m1.pts"}, true, Game::HalfLife},
        {Game::Quake2, {"e1m1.pts"}, false, Game::Quake2},
        {Game::Quake3, {"e1m1.lin"}, false, Game::Quake3},
    };
    for (const auto& c : cases) {
        const ScratchFolder scratch;
        const std::string map = scratch.write("e1m1.map", "{\n}\n");
        const auto written = WritePointFiles(map, c.game, DefaultCompilerOf(c.game), kPath);
        ASSERT_EQ(written.size(), c.names.size()) << NameOf(c.game);
        for (std::size_t i = 0; i < written.size(); ++i) {
            EXPECT_EQ(written[i].path, scratch.file(c.names[i])) << NameOf(c.game);
            EXPECT_EQ(readBytes(written[i].path), written[i].text) << NameOf(c.game);
            // Read back as a trace: the same path, from the end the compiler starts at, and
            // told to be the compiler's as its own trace is.
            const LeakTrace trace = ReadLeakTrace(written[i].path);
            EXPECT_EQ(trace.points.front(), c.entityFirst ? kPath.front() : kPath.back())
                << written[i].path;
            EXPECT_EQ(trace.points.back(), c.entityFirst ? kPath.back() : kPath.front())
                << written[i].path;
            EXPECT_EQ(trace.compilerGame, c.toldFromItsForm) << written[i].path;
        }
    }
    // No file is left beside them but the map and the point files.
    const ScratchFolder scratch;
    const std::string map = scratch.write("e1m1.map", "{\n}\n");
    WritePointFiles(map, Game::HalfLife, DefaultCompilerOf(Game::HalfLife), kPath);
    EXPECT_EQ(folderListing(scratch.path()), "e1m1.lin\ne1m1.map\ne1m1.pts\n");
}

TEST(PointFile, LeavesOutWhatNoEditorReachesAndWalksLongWaysInLongerSteps) {
    const ScratchFolder scratch;
    const std::string map = scratch.write("e1m1.map", "{\n}\n");
    // An entity at 1e30 outside a map a million units across.
    const std::vector<Vec3> path{{1e30, 0, 0}, {0, 0, 0}, {-900000, 0, 0}, {-900000, 1, 0}};
    const auto written =
        WritePointFiles(map, Game::HalfLife, DefaultCompilerOf(Game::HalfLife), path);
    ASSERT_EQ(written.size(), 2u);
    const LeakTrace walked = ReadLeakTrace(written[1].path);
    EXPECT_EQ(walked.points.front(), (Vec3{0, 0, 0}));
    EXPECT_EQ(walked.points.back(), (Vec3{-900000, 1, 0}));
    EXPECT_LE(walked.points.size(), 50'002u);
    EXPECT_TRUE(
        WritePointFiles(map, Game::Quake, DefaultCompilerOf(Game::Quake), {{1e30, 0, 0}}).empty());
}

TEST(PointFile, IsTakenAwayOnlyWhileItIsWhatWasWritten) {
    const ScratchFolder scratch;
    const std::string map = scratch.write("e1m1.map", "{\n}\n");
    // A compiler's trace is there first: written over, as the compiler would.
    scratch.write("e1m1.lin", "0 0 0 - 1 1 1\n");
    const auto written =
        WritePointFiles(map, Game::HalfLife, DefaultCompilerOf(Game::HalfLife), kPath);
    // The editor's user, or a compile, wrote the .lin again since.
    scratch.write("e1m1.lin", "9 9 9 - 8 8 8\n");
    TakeAwayPointFiles(written);
    EXPECT_EQ(readBytes(scratch.file("e1m1.lin")), "9 9 9 - 8 8 8\n");
    EXPECT_EQ(folderListing(scratch.path()), "e1m1.lin\ne1m1.map\n");
    TakeAwayPointFiles(written); // what is gone stays gone, and nothing fails
    EXPECT_EQ(folderListing(scratch.path()), "e1m1.lin\ne1m1.map\n");
}

TEST(PointFile, AFolderThatCannotBeWrittenIsSaidSo) {
    const ScratchFolder scratch;
    const std::string map = scratch.file("missing/e1m1.map");
    try {
        WritePointFiles(map, Game::Quake, DefaultCompilerOf(Game::Quake), kPath);
        FAIL() << "written into a folder that is not there";
    } catch (const LeakMarkError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot create file " + scratch.file("missing/e1m1.pts"));
    }
}

} // namespace
} // namespace voidpin
