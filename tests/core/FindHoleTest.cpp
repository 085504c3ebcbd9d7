#include "core/map/leak/FindHole.h"
#include "core/error/LeakMarkError.h"

#include "support/MapText.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

namespace voidpin {
namespace {

using testing::boxBrush;
using testing::entity;
using testing::ScratchFolder;

// A room 256 by 256 by 128 inside, walls 16 thick, the floor and ceiling reaching under and
// over them. Each test gives the brushes of the walls and ceiling it opens its own way.
std::string roomMap(const std::string& eastWall, const std::string& northWall,
                    const std::string& ceiling, const std::string& entities = "",
                    const std::string& westWall = boxBrush(-16, 0, 0, 0, 256, 128)) {
    const std::string world = boxBrush(-16, -16, -16, 272, 272, 0) + ceiling + westWall +
                              boxBrush(-16, -16, 0, 272, 0, 128) + // south
                              eastWall + northWall;
    return entity("\"classname\" \"worldspawn\"\r\n", world) + entities;
}
const std::string kEastWall = boxBrush(256, 0, 0, 272, 256, 128);
const std::string kNorthWall = boxBrush(-16, 256, 0, 272, 272, 128);
const std::string kCeiling = boxBrush(-16, -16, 128, 272, 272, 144);

// A wall across x from x1 to x2 with a window 32 square at y 112..144, z 48..80.
std::string wallWithWindow(int x1, int x2) {
    return boxBrush(x1, 0, 0, x2, 112, 128) + boxBrush(x1, 144, 0, x2, 256, 128) +
           boxBrush(x1, 112, 0, x2, 144, 48) + boxBrush(x1, 112, 80, x2, 144, 128);
}

// Four wings round a paved courtyard open to the sky, with a door from the south wing into
// the courtyard. Outside 768 by 768, the courtyard 256 by 256, all 128 high.
std::string courtyardMap() {
    std::string world = boxBrush(-16, -16, -16, 784, 784, 0); // floor and pavement
    // Roofs over the wings only.
    world += boxBrush(-16, -16, 128, 784, 240, 144) + boxBrush(-16, 528, 128, 784, 784, 144) +
             boxBrush(-16, 240, 128, 240, 528, 144) + boxBrush(528, 240, 128, 784, 528, 144);
    // Outer walls.
    world += boxBrush(-16, -16, 0, 0, 784, 128) + boxBrush(768, -16, 0, 784, 784, 128) +
             boxBrush(0, -16, 0, 768, 0, 128) + boxBrush(0, 768, 0, 768, 784, 128);
    // Courtyard walls; the south one has a door 32 wide and 96 high at x 368..400.
    world += boxBrush(240, 240, 0, 256, 528, 128) + boxBrush(512, 240, 0, 528, 528, 128) +
             boxBrush(256, 512, 0, 512, 528, 128) + boxBrush(256, 240, 0, 368, 256, 128) +
             boxBrush(400, 240, 0, 512, 256, 128) + boxBrush(368, 240, 96, 400, 256, 128);
    return entity("\"classname\" \"worldspawn\"\r\n", world);
}

// The room with a window in its east wall, and out in the void beyond it a shed, roofed and
// floored, walled east and west, open to the north and south with posts far beyond: looks
// along the axes from inside the shed meet a brush every way, as from a room.
std::string roomWithShedBeyond() {
    const std::string shed = boxBrush(584, -16, -16, 716, 272, 0) +     // floor
                             boxBrush(584, -16, 128, 716, 272, 144) +   // roof
                             boxBrush(584, -16, 0, 600, 272, 128) +     // west wall
                             boxBrush(700, -16, 0, 716, 272, 128) +     // east wall
                             boxBrush(584, -316, -16, 716, -300, 144) + // far posts
                             boxBrush(584, 556, -16, 716, 572, 144);
    return roomMap(wallWithWindow(256, 272) + shed, kNorthWall, kCeiling);
}

void expectWithin(const Vec3& point, const Box& hole, double slack) {
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_GE(point[axis], hole.min[axis] - slack) << "axis " << axis;
        EXPECT_LE(point[axis], hole.max[axis] + slack) << "axis " << axis;
    }
}

struct HoleCase {
    const char* name;
    std::string map;
    std::vector<Vec3> trace;
    Box hole;
    double slack = 2; // how far outside the hole box the answer may lie
};

TEST(FindHole, FindsTheOpeningTheTraceLeavesThrough) {
    const HoleCase cases[] = {
        {"a slit of 2 units in a wall",
         roomMap(boxBrush(256, 0, 0, 272, 127, 128) + boxBrush(256, 129, 0, 272, 256, 128),
                 kNorthWall, kCeiling),
         {{64, 128, 64}, {256, 128, 64}, {272, 128, 64}, {400, 128, 64}},
         {{256, 127, 0}, {272, 129, 128}}},
        // Seen through both windows at once, the room is still inside.
        {"one of two windows in line",
         roomMap(wallWithWindow(256, 272), kNorthWall, kCeiling, "", wallWithWindow(-16, 0)),
         {{64, 128, 64}, {256, 128, 64}, {272, 128, 64}, {400, 128, 64}},
         {{256, 112, 48}, {272, 144, 80}}},
        {"a missing wall",
         roomMap(kEastWall, "", kCeiling),
         {{128, 64, 64}, {128, 200, 64}, {128, 400, 64}, {600, 400, 300}},
         {{0, 256, 0}, {256, 272, 128}}},
        // The first place the trace passes from inside to the void is the hole, however
        // closed in the void looks where the trace goes on.
        {"a shed in the void beyond the hole",
         roomWithShedBeyond(),
         {{128, 128, 64},
          {264, 128, 64},
          {400, 128, 64},
          {400, -100, 64},
          {650, -100, 64},
          {650, 128, 64},
          {650, 400, 64},
          {650, 400, 400}},
         {{256, 112, 48}, {272, 144, 80}}},
        // Along the path, an alcove 56 deep whose back wall is missing looks like a window
        // through a wall 56 thick: the answer stays beside the missing wall, not halfway back.
        {"an alcove whose back wall is missing",
         roomMap(boxBrush(256, 0, 0, 272, 104, 128) + boxBrush(256, 152, 0, 272, 256, 128) +
                     boxBrush(272, 88, 0, 312, 104, 128) + boxBrush(272, 152, 0, 312, 168, 128) +
                     boxBrush(272, 88, -16, 312, 168, 0) + boxBrush(272, 88, 128, 312, 168, 144),
                 kNorthWall, kCeiling),
         {{128, 128, 64}, {300, 128, 64}, {330, 128, 64}, {600, 128, 64}},
         {{312, 88, 0}, {320, 168, 128}},
         16},
        // Straight under the hole the sky is in view, yet the room is still inside.
        {"a hole in the ceiling",
         roomMap(kEastWall, kNorthWall,
                 boxBrush(-16, -16, 128, 112, 272, 144) + boxBrush(144, -16, 128, 272, 272, 144) +
                     boxBrush(112, -16, 128, 144, 112, 144) +
                     boxBrush(112, 144, 128, 144, 272, 144)),
         {{128, 128, 32}, {128, 128, 128}, {128, 128, 144}, {128, 128, 400}},
         {{112, 112, 128}, {144, 144, 144}}},
        // Under a slot in the ceiling that runs the room's length flush along its north
        // wall, the sky is in view and nothing narrows: the hole is up in the ceiling.
        {"a slot along the top of a wall",
         roomMap(kEastWall, kNorthWall,
                 boxBrush(-16, -16, 128, 272, 216, 144) + boxBrush(-16, 216, 128, 16, 272, 144)),
         {{128, 64, 64}, {128, 236, 100}, {128, 236, 160}, {128, 236, 400}},
         {{16, 216, 128}, {256, 272, 144}}},
        // With its whole ceiling gone the room looks like a courtyard from anywhere in it:
        // the hole is where the path leaves the box of the entity's room.
        {"a room without its ceiling",
         roomMap(kEastWall, kNorthWall, "",
                 entity("\"classname\" \"info_player_start\"\r\n\"origin\" \"128 64 64\"\r\n")),
         {{128, 64, 64}, {128, 128, 200}, {400, 128, 200}, {400, 128, -100}},
         {{-16, -16, 128}, {272, 272, 144}}},
        // In a hall 320 high whose ceiling is missing over three quarters of it, the sky is
        // in view from under the gap, nothing narrows, and the hole is up in the ceiling.
        {"a ceiling slab missing high over a hall",
         entity("\"classname\" \"worldspawn\"\r\n",
                boxBrush(-16, -16, -16, 528, 272, 0) + boxBrush(-16, 0, 0, 0, 256, 320) +
                    boxBrush(512, 0, 0, 528, 256, 320) + boxBrush(-16, -16, 0, 528, 0, 320) +
                    boxBrush(-16, 256, 0, 528, 272, 320) + boxBrush(-16, -16, 320, 128, 272, 336)),
         {{32, 128, 64}, {256, 128, 64}, {256, 128, 500}},
         {{128, -16, 320}, {528, 272, 336}}},
        // Walled in on four sides and paved, the courtyard is still the void: it has no roof.
        {"a door into an inner courtyard",
         courtyardMap(),
         {{384, 650, 64},
          {650, 650, 64},
          {650, 120, 64},
          {384, 120, 64},
          {384, 248, 48},
          {384, 384, 48},
          {384, 384, 300},
          {384, 384, 1000}},
         {{368, 240, 0}, {400, 256, 96}}},
        // SDHLT starts at a portal of the entity's leaf, here already past the hole: the
        // entity in plain view of it is where the path begins.
        {"a trace that starts beyond the hole",
         roomMap(kEastWall, "", kCeiling,
                 entity("\"classname\" \"info_player_start\"\r\n\"origin\" \"128 64 64\"\r\n")),
         {{128, 300, 64}, {128, 500, 64}, {700, 500, 64}},
         {{0, 256, 0}, {256, 272, 128}}},
        // q3map2 and the Quake 2 compiler write the trace from the void to the entity.
        {"a trace from the void that ends at the entity",
         roomMap(
             kEastWall, "", kCeiling,
             entity("\"classname\" \"info_player_deathmatch\"\r\n\"origin\" \"128 64 64\"\r\n")),
         {{600, 400, 300}, {128, 400, 64}, {128, 200, 64}, {128, 64, 64}},
         {{0, 256, 0}, {256, 272, 128}}},
        {"a trace from the void that ends inside, at no entity",
         roomMap(kEastWall, "", kCeiling),
         {{600, 400, 300}, {128, 400, 64}, {128, 200, 64}, {128, 64, 64}},
         {{0, 256, 0}, {256, 272, 128}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        const Vec3 hole = FindHole(ReadMap(folder.write("level.map", c.map)), c.trace, "trace.pts");
        // In the opening itself, not just near it.
        expectWithin(hole, c.hole, c.slack);
    }
}

// Outside the hole in the east wall, a pocket of void between the wall and an outer wall,
// roofed and floored, open at both ends, with posts far beyond its ends: looks along the
// axes from inside it meet a brush every way, as from a room.
std::string roomWithPocketOutside(const std::string& entities) {
    const std::string eastWallWithHole = boxBrush(256, 0, 0, 272, 96, 128) +
                                         boxBrush(256, 160, 0, 272, 256, 128) +
                                         boxBrush(256, 96, 96, 272, 160, 128);
    const std::string pocket = boxBrush(336, -16, -32, 352, 272, 160) +   // outer wall
                               boxBrush(272, -16, -32, 336, 272, -16) +   // floor
                               boxBrush(272, -16, 144, 352, 272, 160) +   // roof
                               boxBrush(272, -300, -32, 352, -284, 160) + // far posts
                               boxBrush(272, 540, -32, 352, 556, 160);
    return roomMap(eastWallWithHole + pocket, kNorthWall, kCeiling, entities);
}

TEST(FindHole, WhereTheEntitiesStandTellsTheInsideWhenTheLooksCannot) {
    std::string lights;
    for (const char* origin : {"64 64 96", "192 64 96", "64 192 96", "192 192 96"})
        lights +=
            entity("\"classname\" \"light\"\r\n\"origin\" \"" + std::string(origin) + "\"\r\n");
    const std::vector<Vec3> trace = {
        {64, 128, 64}, {264, 128, 48}, {304, 128, 48}, {304, -150, 48}, {304, -150, 400}};
    const Box hole{{256, 96, 0}, {272, 160, 96}};
    ScratchFolder folder;
    const Vec3 found = FindHole(ReadMap(folder.write("lit.map", roomWithPocketOutside(lights))),
                                trace, "trace.pts");
    expectWithin(found, hole, 16);
    // Without the entities, the looks alone take the pocket for a room.
    const Vec3 unlit =
        FindHole(ReadMap(folder.write("unlit.map", roomWithPocketOutside(""))), trace, "t.pts");
    EXPECT_GT(unlit.x, hole.max.x + 16);
}

TEST(FindHole, FailsRatherThanGuess) {
    ScratchFolder folder;
    const std::string sealed = folder.write("sealed.map", roomMap(kEastWall, kNorthWall, kCeiling));
    const std::vector<std::vector<Vec3>> traces = {
        {{64, 64, 64}, {200, 200, 100}},     // never leaves the room
        {{900, 900, 900}, {1200, 900, 900}}, // never inside
        {{64, 64, 64}},                      // a single point
    };
    for (const auto& trace : traces) {
        try {
            FindHole(ReadMap(sealed), trace, "maps/e1m1.pts");
            ADD_FAILURE() << "a hole was found in a sealed map";
        } catch (const LeakMarkError& error) {
            EXPECT_EQ(std::string(error.what()), "No hole found along the trace in maps/e1m1.pts");
        }
    }
    const std::string empty = folder.write("empty.map", entity("\"classname\" \"worldspawn\"\r\n"));
    EXPECT_THROW(FindHole(ReadMap(empty), {{0, 0, 0}, {100, 0, 0}}, "t.pts"), LeakMarkError);
}

} // namespace
} // namespace voidpin
