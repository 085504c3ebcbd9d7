// The picture of a leak: a brush's section on a cut, and what the picture of a small room
// with its north wall missing holds, in numbers.
#include "core/picture/LeakPicture.h"
#include "core/mark/CheckMap.h"
#include "core/picture/BrushCut.h"
#include "core/picture/SvgPicture.h"
#include "support/MapText.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace voidpin {
namespace {

using testing::lightRoom;
using testing::ScratchFolder;

// Planes facing out: inside is normal . p < distance.
Brush brushOf(std::vector<Plane> planes, Box bounds) {
    Brush brush;
    brush.planes = std::move(planes);
    brush.bounds = bounds;
    return brush;
}

bool near(const Vec2& a, const Vec2& b) {
    return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9;
}

// The polygon's corners are these, in this order round it, from any of them.
bool sameCorners(const std::vector<Vec2>& got, const std::vector<Vec2>& want) {
    if (got.size() != want.size())
        return false;
    for (std::size_t start = 0; start < got.size(); ++start) {
        bool all = true;
        for (std::size_t i = 0; i < want.size() && all; ++i)
            all = near(got[(start + i) % got.size()], want[i]);
        if (all)
            return true;
    }
    return false;
}

TEST(CutBrush, GivesTheSectionWhereThePlanePassesAndNoneWhereItMisses) {
    // A wedge: the box 0..64 on each axis cut by the slope x + z <= 64.
    const double r = 1 / std::sqrt(2.0);
    const Brush wedge = brushOf({{{-1, 0, 0}, 0},
                                 {{0, -1, 0}, 0},
                                 {{0, 0, -1}, 0},
                                 {{1, 0, 0}, 64},
                                 {{0, 1, 0}, 64},
                                 {{0, 0, 1}, 64},
                                 {{r, 0, r}, 64 * r}},
                                {{0, 0, 0}, {64, 64, 64}});
    // Level at z 16: x runs 0..48 (the slope), y 0..64; counter-clockwise seen from above.
    EXPECT_TRUE(sameCorners(CutBrush(wedge, {2, 16}), {{0, 0}, {48, 0}, {48, 64}, {0, 64}}));
    // Upright at y 32, seen as x, z: the triangle under the slope.
    EXPECT_TRUE(sameCorners(CutBrush(wedge, {1, 32}), {{0, 0}, {64, 0}, {0, 64}}));
    // Upright at x 8, seen as y, z: z runs 0..56.
    EXPECT_TRUE(sameCorners(CutBrush(wedge, {0, 8}), {{0, 0}, {64, 0}, {64, 56}, {0, 56}}));
    // Missing it, or touching a face only.
    EXPECT_TRUE(CutBrush(wedge, {2, 80}).empty());
    EXPECT_TRUE(CutBrush(wedge, {2, 64}).empty());
    EXPECT_TRUE(CutBrush(wedge, {0, -8}).empty());
}

TEST(LeakPicture, DrawsTheRoomItsMissingWallThePathAndTheLight) {
    const ScratchFolder scratch;
    const std::string path = scratch.write(
        "room.map", lightRoom(false, testing::entity("\"classname\" \"func_wall\"\r\n",
                                                     testing::boxBrush(96, 96, 0, 160, 160, 32))));
    MapReadOptions options;
    options.keepOtherBrushes = true;
    MapContents map;
    const MapCheck checked = CheckMap(path, options, &map);
    ASSERT_TRUE(checked.check.leaks);
    ASSERT_EQ(checked.check.holes.size(), 1u);
    const std::vector<LeakPicture> pictures = LeakPicturesOf(
        map, checked.check, {"room.map", "leaks 1"}, {"128 256 64  0 256 0  256 256 128  1"});
    ASSERT_EQ(pictures.size(), 1u);
    const LeakPicture& picture = pictures[0];
    EXPECT_EQ(picture.title, "room.map leaks 1: hole 1");
    EXPECT_EQ(picture.line, "128 256 64  0 256 0  256 256 128  1");
    ASSERT_EQ(picture.panels.size(), 3u);

    // The whole map at the hole's height, z 64: the three walls standing there, the func_wall
    // (32 high) not cut; the opening along y 256 from x 0 to 256.
    const PicturePanel& whole = picture.panels[0];
    EXPECT_EQ(whole.cut.axis, 2);
    EXPECT_EQ(whole.cut.at, 64);
    EXPECT_EQ(whole.caption, "the whole map, level cut at z 64");
    EXPECT_EQ(whole.sealing.size(), 3u);
    EXPECT_TRUE(whole.other.empty());
    ASSERT_EQ(whole.openings.size(), 1u);
    EXPECT_EQ(whole.openings[0].number, 1);
    EXPECT_TRUE(near(whole.openings[0].box.min, {0, 256}));
    EXPECT_TRUE(near(whole.openings[0].box.max, {256, 256}));
    bool westWall = false;
    for (const auto& section : whole.sealing)
        westWall = westWall || sameCorners(section, {{-16, 0}, {0, 0}, {0, 256}, {-16, 256}});
    EXPECT_TRUE(westWall);
    // The path from the light, through the opening, out.
    ASSERT_GE(whole.path.size(), 2u);
    EXPECT_TRUE(near(whole.path.front(), {128, 128}));
    EXPECT_GT(whole.path.back().y, 256);
    ASSERT_EQ(whole.markers.size(), 1u);
    EXPECT_EQ(whole.markers[0].label, "light");

    // The close-up: 512 units each way of the hole's centre.
    const PicturePanel& close = picture.panels[1];
    EXPECT_TRUE(near(close.area.min, {128 - 512, 256 - 512}));
    EXPECT_TRUE(near(close.area.max, {128 + 512, 256 + 512}));
    // Upright across the opening (the way through it is along y): the plane x 128, seen as
    // y, z: floor, ceiling, south wall; the func_wall outlined.
    const PicturePanel& upright = picture.panels[2];
    EXPECT_EQ(upright.cut.axis, 0);
    EXPECT_EQ(upright.cut.at, 128);
    EXPECT_EQ(upright.sealing.size(), 3u);
    ASSERT_EQ(upright.other.size(), 1u);
    EXPECT_TRUE(sameCorners(upright.other[0], {{96, 0}, {160, 0}, {160, 32}, {96, 32}}));

    // The SVG: one titled group for the place, its line as the title.
    const std::string svg = SvgOfPictures(pictures, {"room.map", "leaks 1"});
    EXPECT_NE(svg.find("<g class=\"place\" id=\"place-1\">\n<title>128 256 64  0 256 0  256 256 "
                       "128  1</title>"),
              std::string::npos);
}

TEST(LeakPicture, NoneForASealedMap) {
    const ScratchFolder scratch;
    MapReadOptions options;
    options.keepOtherBrushes = true;
    MapContents map;
    const MapCheck checked = CheckMap(scratch.write("room.map", lightRoom(true)), options, &map);
    EXPECT_TRUE(LeakPicturesOf(map, checked.check, {"room.map", "sealed"}, {}).empty());
}

} // namespace
} // namespace voidpin
