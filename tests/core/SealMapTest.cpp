// Sealing a map: the brushes that close each hole, where they stand and how they look, and the
// map written only when the check finds it closed with them.
#include "core/mend/SealMap.h"
#include "core/error/LeakMarkError.h"
#include "core/mark/CheckMap.h"

#include "support/MapText.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace voidpin {
namespace {

using testing::boxBrush;
using testing::boxBrushIn;
using testing::entity;
using testing::readBytes;
using testing::ScratchFolder;

const std::string kWorld = "\"classname\" \"worldspawn\"\r\n";
const std::string kLight = entity("\"classname\" \"light\"\r\n\"origin\" \"128 128 64\"\r\n");

// A room 256 by 256 by 128 inside, walls 16 thick; each case gives its east and north walls.
std::string room(const std::string& eastWall, const std::string& northWall,
                 const std::string& more = "") {
    return testing::roomWorld(eastWall, northWall) + kLight + more;
}
const std::string kEastWall = boxBrush(256, 0, 0, 272, 256, 128);
const std::string kNorthWall = boxBrush(-16, 256, 0, 272, 272, 128);
// The east wall with a window 32 square at y 112..144, z 48..80.
const std::string kEastWindow =
    boxBrush(256, 0, 0, 272, 112, 128) + boxBrush(256, 144, 0, 272, 256, 128) +
    boxBrush(256, 112, 0, 272, 144, 48) + boxBrush(256, 112, 80, 272, 144, 128);
// The north wall with a door 64 wide and 96 high at x 32..96.
const std::string kNorthDoor = boxBrush(-16, 256, 0, 32, 272, 128) +
                               boxBrush(96, 256, 0, 272, 272, 128) +
                               boxBrush(32, 256, 96, 96, 272, 128);

std::string point(const Vec3& p) {
    return "( " + std::to_string(static_cast<int>(p.x)) + " " +
           std::to_string(static_cast<int>(p.y)) + " " + std::to_string(static_cast<int>(p.z)) +
           " ) ";
}

// A brush bounded by the planes through each face's three points, the points wound here so
// that each face faces away from `inside`.
std::string brushThrough(const std::vector<std::array<Vec3, 3>>& faces, const Vec3& inside) {
    std::string text = "{\r\n";
    for (auto face : faces) {
        const Vec3 normal = cross(face[0] - face[1], face[2] - face[1]);
        if (dot(normal, inside - face[1]) > 0)
            std::swap(face[0], face[2]);
        text += point(face[0]) + point(face[1]) + point(face[2]) +
                "BRICK [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1\r\n";
    }
    return text + "}\r\n";
}

// The room's north-east corner cut off by a wall 16 thick running from (128, 256) to
// (256, 128), with an opening 32 units wide (along x - y) at its middle: a slanted hole.
std::string slantedCorner() {
    const auto piece = [](double fromAlong, double toAlong) {
        // Between x + y = 384 and x + y = 400, along x - y from `fromAlong` to `toAlong`,
        // z 0..128.
        const Vec3 inside{196 + (fromAlong + toAlong) / 4, 196 - (fromAlong + toAlong) / 4, 64};
        return brushThrough({{{{384, 0, 0}, {0, 384, 0}, {0, 384, 64}}},
                             {{{400, 0, 0}, {0, 400, 0}, {0, 400, 64}}},
                             {{{0, -fromAlong, 0}, {100, 100 - fromAlong, 0}, {0, -fromAlong, 64}}},
                             {{{0, -toAlong, 0}, {100, 100 - toAlong, 0}, {0, -toAlong, 64}}},
                             {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
                             {{{0, 0, 128}, {1, 0, 128}, {0, 1, 128}}}},
                            inside);
    };
    return boxBrush(256, 0, 0, 272, 144, 128) + boxBrush(0, 256, 0, 144, 272, 128) +
           piece(-144, -16) + piece(16, 144);
}

bool within(const Box& inner, const Box& outer) {
    for (int axis = 0; axis < 3; ++axis)
        if (inner.min[axis] < outer.min[axis] - 1e-9 || inner.max[axis] > outer.max[axis] + 1e-9)
            return false;
    return true;
}

TEST(SealMap, ClosesEachHoleWithTheFewestBrushesStandingInTheWall) {
    struct Case {
        const char* name;
        std::string map;
        std::size_t brushes;
        Box within; // where every brush must stand
        std::optional<Box> exactly;
    };
    const Case cases[] = {
        {"a window, square to an axis: one box, the opening's own",
         room(kEastWindow, kNorthWall),
         1,
         {{256, 112, 48}, {272, 144, 80}},
         Box{{256, 112, 48}, {272, 144, 80}}},
        {"a missing wall: one box across the room's end, not into it",
         room(kEastWall, ""),
         1,
         {{-16, 256, -16}, {272, 272, 144}},
         std::nullopt},
        {"a slit two units wide between two brushes",
         room(boxBrush(256, 0, 0, 272, 127, 128) + boxBrush(256, 129, 0, 272, 256, 128),
              kNorthWall),
         1,
         {{256, 127, 0}, {272, 129, 128}},
         std::nullopt},
        {"a slanted opening in a wall across a corner",
         room(slantedCorner(), ""),
         1,
         {{176, 176, 0}, {224, 224, 128}},
         std::nullopt},
        {"two holes: a brush each",
         room(kEastWindow, kNorthDoor),
         2,
         {{32, 112, 0}, {272, 272, 96}},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchFolder scratch;
        const std::string path = scratch.write("room.map", c.map);
        ASSERT_TRUE(CheckMap(path, Game::Quake).check.leaks);
        const SealPlan plan = PlanSeal({path, {}, std::nullopt});
        ASSERT_TRUE(plan.leaks);
        std::size_t brushes = 0;
        for (const HoleSealed& hole : plan.holes)
            for (const SealShape& brush : hole.brushes) {
                ++brushes;
                EXPECT_TRUE(within(brush.bounds, c.within))
                    << brush.bounds.min.x << " " << brush.bounds.min.y << " " << brush.bounds.min.z
                    << " to " << brush.bounds.max.x << " " << brush.bounds.max.y << " "
                    << brush.bounds.max.z;
                if (c.exactly) {
                    EXPECT_TRUE(within(brush.bounds, *c.exactly) &&
                                within(*c.exactly, brush.bounds));
                }
            }
        EXPECT_EQ(brushes, c.brushes);

        WriteSeal(path, plan);
        const std::string after = readBytes(path);
        EXPECT_EQ(after.substr(0, c.map.size()), c.map) << "the map's own text is kept";
        EXPECT_EQ(after.substr(c.map.size()), plan.sealText());
        EXPECT_FALSE(CheckMap(path, Game::Quake).check.leaks);
        EXPECT_FALSE(CheckMap(path, Game::HalfLife).check.leaks);
    }
}

TEST(SealMap, FacesLookLikeTheWallBesideThemInTheMapsFaceForm) {
    struct Case {
        const char* name;
        std::string map;
        std::optional<std::string> texture;
        std::vector<std::string> faceEnds; // how each face line of the seal ends, some of them
    };
    const auto windowWall = [](const std::string& texture, const std::string& tail, bool brushDef) {
        return boxBrushIn(256, 0, 0, 272, 112, 128, texture, tail, brushDef) +
               boxBrushIn(256, 144, 0, 272, 256, 128, texture, tail, brushDef) +
               boxBrushIn(256, 112, 0, 272, 144, 48, texture, tail, brushDef) +
               boxBrushIn(256, 112, 80, 272, 144, 128, texture, tail, brushDef);
    };
    const auto roomIn = [&](const std::string& texture, const std::string& tail, bool brushDef,
                            const std::string& entityKeys) {
        return entity(kWorld,
                      boxBrushIn(-16, -16, -16, 272, 272, 0, texture, tail, brushDef) +
                          boxBrushIn(-16, -16, 128, 272, 272, 144, texture, tail, brushDef) +
                          boxBrushIn(-16, 0, 0, 0, 256, 128, texture, tail, brushDef) +
                          boxBrushIn(-16, -16, 0, 272, 0, 128, texture, tail, brushDef) +
                          boxBrushIn(-16, 256, 0, 272, 272, 128, texture, tail, brushDef) +
                          windowWall(texture, tail, brushDef)) +
               entity(entityKeys);
    };
    const std::string light = "\"classname\" \"light\"\r\n\"origin\" \"128 128 64\"\r\n";
    const std::string player =
        "\"classname\" \"info_player_start\"\r\n\"origin\" \"128 128 64\"\r\n";
    const Case cases[] = {
        {"Valve 220: the wall's texture and axes",
         room(kEastWindow, kNorthWall),
         std::nullopt,
         {"WALL [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1"}},
        {"Valve 220, a texture given: aligned to the world",
         room(kEastWindow, kNorthWall),
         "SEAL",
         {"SEAL [ 0 1 0 0 ] [ 0 0 -1 0 ] 0 1 1"}},
        {"standard: offsets, turn and scale as the wall's",
         roomIn("city4_2", " 8 16 0 0.5 0.5", false, light),
         std::nullopt,
         {"city4_2 8 16 0 0.5 0.5"}},
        {"Quake 2: the surface numbers too",
         roomIn("e1u1/wall1_1", " 0 0 0 1 1 1 0 0", false, player),
         std::nullopt,
         {"e1u1/wall1_1 0 0 0 1 1 1 0 0"}},
        {"brushDef: the texture matrix",
         roomIn("base_wall/metal", " 0 0 0", true, player),
         std::nullopt,
         {"( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) base_wall/metal 0 0 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchFolder scratch;
        const std::string path = scratch.write("room.map", c.map);
        const SealPlan plan = PlanSeal({path, {}, c.texture});
        ASSERT_EQ(plan.holes.size(), 1u);
        const std::string text = plan.sealText();
        for (const std::string& end : c.faceEnds)
            EXPECT_NE(text.find(end + "\r\n"), std::string::npos) << text;
        EXPECT_EQ(text.substr(0, 32), "{\r\n\"classname\" \"func_group\"\r\n{\r\n");
        EXPECT_EQ(text.find("brushDef") != std::string::npos,
                  c.map.find("brushDef") != std::string::npos);
        WriteSeal(path, plan);
        EXPECT_FALSE(CheckMap(path).check.leaks) << text;
    }
}

TEST(SealMap, WhatNoBrushMendsIsSaidAndTheMapLeftAsItIs) {
    const ScratchFolder scratch;
    // Sealed: nothing to add.
    const std::string sealed = scratch.write("sealed.map", room(kEastWall, kNorthWall));
    const SealPlan nothing = PlanSeal({sealed, {}, std::nullopt});
    EXPECT_FALSE(nothing.leaks);
    EXPECT_TRUE(nothing.lines.empty());

    // A light outside a sealed room is named, and nothing is added for it.
    const std::string outside = scratch.write(
        "outside.map", room(kEastWall, kNorthWall,
                            entity("\"classname\" \"light\"\r\n\"origin\" \"600 128 64\"\r\n")));
    const SealPlan moved = PlanSeal({outside, {}, std::nullopt});
    EXPECT_TRUE(moved.leaks);
    ASSERT_EQ(moved.outside.size(), 1u);
    EXPECT_EQ(moved.outside[0].classname, "light");
    EXPECT_TRUE(moved.holes.empty());
    EXPECT_TRUE(moved.lines.empty());

    // With a hole too, the hole is sealed and the light still named.
    const std::string both = scratch.write(
        "both.map", room(kEastWindow, kNorthWall,
                         entity("\"classname\" \"light\"\r\n\"origin\" \"128 600 64\"\r\n")));
    const SealPlan holeAndOutside = PlanSeal({both, {}, std::nullopt});
    EXPECT_EQ(holeAndOutside.outside.size(), 1u);
    EXPECT_EQ(holeAndOutside.holes.size(), 1u);

    // A Quake 2 map with no entity inside: its compiler finds it leaking whatever closes it.
    const std::string empty =
        scratch.write("empty.map", entity(kWorld, testing::quake2RoomWalls()));
    const std::string before = readBytes(empty);
    EXPECT_THROW(PlanSeal({empty, {}, std::nullopt}), LeakMarkError);
    EXPECT_EQ(readBytes(empty), before);
}

TEST(SealMap, AMapChangedSinceItWasReadIsNotWritten) {
    const ScratchFolder scratch;
    const std::string path = scratch.write("room.map", room(kEastWindow, kNorthWall));
    const SealPlan plan = PlanSeal({path, {}, std::nullopt});
    // The editor saves meanwhile: its save wins.
    const std::string saved = room(kEastWindow, kNorthWall) + "// saved\r\n";
    scratch.write("room.map", saved);
    try {
        WriteSeal(path, plan);
        FAIL() << "a map changed since it was read was written";
    } catch (const LeakMarkError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "File was changed by another program while it was being sealed: " + path);
    }
    EXPECT_EQ(readBytes(path), saved);
}

TEST(SealMap, TheSealAddsLinesInTheMapsOwnLineBreaks) {
    const ScratchFolder scratch;
    std::string unix = room(kEastWindow, kNorthWall);
    for (auto at = unix.find("\r\n"); at != std::string::npos; at = unix.find("\r\n", at))
        unix.erase(at, 1);
    // The last line without its break: the seal starts on a line of its own.
    unix.pop_back();
    const std::string path = scratch.write("room.map", unix);
    const SealPlan plan = PlanSeal({path, {}, std::nullopt});
    WriteSeal(path, plan);
    const std::string after = readBytes(path);
    EXPECT_EQ(after.substr(0, unix.size() + 1), unix + "\n");
    EXPECT_EQ(after.find('\r'), std::string::npos);
    EXPECT_FALSE(CheckMap(path).check.leaks);
}

} // namespace
} // namespace voidpin

namespace voidpin {
namespace {

TEST(SealMap, NoSealSwallowsAnEntity) {
    const ScratchFolder scratch;
    // A light standing in the window itself, within the wall's thickness.
    const std::string path = scratch.write(
        "room.map", testing::roomWorld(kEastWindow, kNorthWall) +
                        entity("\"classname\" \"light\"\r\n\"origin\" \"264 128 64\"\r\n"));
    const SealPlan plan = PlanSeal({path, {}, std::nullopt});
    ASSERT_FALSE(plan.holes.empty());
    for (const HoleSealed& hole : plan.holes)
        for (const SealShape& brush : hole.brushes)
            EXPECT_FALSE(brush.brush().contains({264, 128, 64}));
    WriteSeal(path, plan);
    const LeakCheck after = CheckMap(path, Game::Quake).check;
    EXPECT_FALSE(after.leaks);
    EXPECT_EQ(after.entitiesInEmptySpace, 1u);
}

} // namespace
} // namespace voidpin
