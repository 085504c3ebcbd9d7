// The map's own leak check: the verdict a compiler would give, and the holes it lists, on
// small rooms made for each case.
#include "core/map/text/MapReader.h"
#include "core/mark/CheckMap.h"

#include "support/MapText.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace voidpin {
namespace {

using testing::boxBrush;
using testing::boxBrushIn;
using testing::entity;
using testing::ScratchFolder;

const std::string kWorld = "\"classname\" \"worldspawn\"\r\n";
const std::string kLight = entity("\"classname\" \"light\"\r\n\"origin\" \"128 128 64\"\r\n");

// A room 256 by 256 by 128 inside, walls 16 thick; each case gives its east and north walls.
std::string room(const std::string& eastWall, const std::string& northWall,
                 const std::string& entities = kLight, const std::string& more = "") {
    return testing::roomWorld(eastWall, northWall) + more + entities;
}
const std::string kEastWall = boxBrush(256, 0, 0, 272, 256, 128);
const std::string kNorthWall = boxBrush(-16, 256, 0, 272, 272, 128);
// The east wall with a window 32 square at y 112..144, z 48..80.
const std::string kEastWindow =
    boxBrush(256, 0, 0, 272, 112, 128) + boxBrush(256, 144, 0, 272, 256, 128) +
    boxBrush(256, 112, 0, 272, 144, 48) + boxBrush(256, 112, 80, 272, 144, 128);
const Box kWindow{{256, 112, 48}, {272, 144, 80}};
// The north wall with a door 64 wide and 96 high at x 32..96.
const std::string kNorthDoor = boxBrush(-16, 256, 0, 32, 272, 128) +
                               boxBrush(96, 256, 0, 272, 272, 128) +
                               boxBrush(32, 256, 96, 96, 272, 128);
const Box kDoor{{32, 256, 0}, {96, 272, 96}};

// A closet 64 square inside at 3000 3000 3000, walls 16 thick, with no floor.
const std::string kFarCloset = boxBrush(2984, 2984, 3064, 3080, 3080, 3080) + // ceiling
                               boxBrush(2984, 2984, 3000, 3000, 3080, 3064) + // west
                               boxBrush(3064, 2984, 3000, 3080, 3080, 3064) + // east
                               boxBrush(3000, 2984, 3000, 3064, 3000, 3064) + // south
                               boxBrush(3000, 3064, 3000, 3064, 3080, 3064);  // north
const Box kFarClosetFloor{{3000, 3000, 3000}, {3064, 3064, 3000}};

std::string lightAt(const std::string& origin) {
    return entity("\"classname\" \"light\"\r\n\"origin\" \"" + origin + "\"\r\n");
}

bool within(const Vec3& p, const Box& box, double slack) {
    for (int axis = 0; axis < 3; ++axis)
        if (p[axis] < box.min[axis] - slack || p[axis] > box.max[axis] + slack)
            return false;
    return true;
}

MapCheck check(const std::string& text, std::optional<Game> game = Game::Quake) {
    const ScratchFolder scratch;
    return CheckMap(scratch.write("room.map", text), game);
}

TEST(LeakCheck, GivesTheVerdictAndEachHole) {
    struct Case {
        const char* name;
        std::string map;
        std::optional<Game> game;
        std::vector<Box> holes; // none: sealed
    };
    const Case cases[] = {
        {"a sealed room", room(kEastWall, kNorthWall), Game::Quake, {}},
        {"a window", room(kEastWindow, kNorthWall), Game::Quake, {kWindow}},
        {"a window and a door", room(kEastWindow, kNorthDoor), Game::Quake, {kWindow, kDoor}},
        {"a slit one unit wide",
         room(boxBrush(256, 0, 0, 272, 127, 128) + boxBrush(256, 128, 0, 272, 256, 128),
              kNorthWall),
         Game::Quake,
         {{{256, 127, 0}, {272, 128, 128}}}},
        // The north wall stops at the east wall's inner face: the corner square beyond meets
        // the room along an edge only, which no flood passes.
        {"walls that meet at an edge only",
         room(kEastWall, boxBrush(-16, 256, 0, 256, 272, 128)),
         Game::Quake,
         {}},
        {"a window behind a func_detail (Quake)",
         room(kEastWindow, kNorthWall, kLight,
              entity("\"classname\" \"func_detail\"\r\n", boxBrush(272, 96, 32, 288, 160, 96))),
         Game::Quake,
         {kWindow}},
        {"the same window behind a func_detail (Half-Life, no detail level)",
         room(kEastWindow, kNorthWall, kLight,
              entity("\"classname\" \"func_detail\"\r\n", boxBrush(272, 96, 32, 288, 160, 96))),
         Game::HalfLife,
         {}},
        // Far off: the void round it closes in far more space for its width than the closet
        // does, but the void beside and above the map is worth nothing. The closet's floor
        // is the hole, not the box round the world.
        {"a closet far off, its floor missing",
         room(kEastWall + kFarCloset, kNorthWall, kLight + lightAt("3032 3032 3032")),
         Game::Quake,
         {kFarClosetFloor}},
        {"the only entity in solid (Quake)",
         room(kEastWindow, kNorthWall,
              entity("\"classname\" \"light\"\r\n\"origin\" \"128 128 -8\"\r\n")),
         Game::Quake,
         {}},
        {"an entity at 0 0 0, which ericw-tools does not flood from",
         room(kEastWindow, kNorthWall,
              entity("\"classname\" \"info_null\"\r\n\"origin\" \"0 0 0\"\r\n")),
         Game::Quake,
         {}},
    };
    for (const auto& c : cases) {
        const MapCheck result = check(c.map, c.game);
        EXPECT_EQ(result.check.leaks, !c.holes.empty()) << c.name;
        ASSERT_EQ(result.check.holes.size(), c.holes.size()) << c.name;
        for (const Box& truth : c.holes) {
            bool found = false;
            for (const LeakHole& hole : result.check.holes)
                found = found || within(hole.centre, truth, 1);
            EXPECT_TRUE(found) << c.name << ": no hole listed in the opening at " << truth.min.x
                               << " " << truth.min.y << " " << truth.min.z;
        }
        for (const LeakHole& hole : result.check.holes)
            EXPECT_EQ(hole.entities, 1) << c.name;
        // The light stands in a room whose walls have the void behind them.
        EXPECT_TRUE(result.check.outside.empty()) << c.name;
    }
}

// A second closed room east of the first, across a gap of void 128 wide open above, below
// and at both ends.
const std::string kEastRoom =
    boxBrush(400, -16, -16, 688, 272, 0) + boxBrush(400, -16, 128, 688, 272, 144) +
    boxBrush(400, 0, 0, 416, 256, 128) + boxBrush(672, 0, 0, 688, 256, 128) +
    boxBrush(400, -16, 0, 688, 0, 128) + boxBrush(400, 256, 0, 688, 272, 128);

// The line of the map's text that holds the given text.
int lineOf(const std::string& map, const std::string& text) {
    const auto at = map.find(text);
    return at == std::string::npos
               ? 0
               : 1 + static_cast<int>(
                         std::count(map.begin(), map.begin() + static_cast<long>(at), '\n'));
}

TEST(LeakCheck, NamesAnEntityThatStandsOutsideRatherThanAHole) {
    struct Case {
        const char* name;
        std::string map;
        Vec3 outside;
        std::string origin;     // as the map writes it
        std::vector<Box> holes; // those the other entities leak through
    };
    const Case cases[] = {
        {"beyond the map",
         room(kEastWall, kNorthWall, kLight + lightAt("5000 5000 5000")),
         {5000, 5000, 5000},
         "5000 5000 5000",
         {}},
        {"in the gap between two rooms",
         room(kEastWall + kEastRoom, kNorthWall, kLight + lightAt("336 128 64")),
         {336, 128, 64},
         "336 128 64",
         {}},
        {"in the gap, beside a room with a window",
         room(kEastWindow + kEastRoom, kNorthWall, kLight + lightAt("336 200 64")),
         {336, 200, 64},
         "336 200 64",
         {kWindow}},
        {"so far off that no editor reaches it",
         room(kEastWall, kNorthWall, kLight + lightAt("1e30 0 0")),
         {1e30, 0, 0},
         "1e30 0 0",
         {}},
    };
    for (const auto& c : cases) {
        const LeakCheck leak = check(c.map).check;
        EXPECT_TRUE(leak.leaks) << c.name;
        ASSERT_EQ(leak.outside.size(), 1u) << c.name;
        EXPECT_EQ(leak.outside[0].point, c.outside) << c.name;
        EXPECT_EQ(leak.outside[0].classname, "light") << c.name;
        EXPECT_EQ(leak.outside[0].entity, 2u) << c.name;
        EXPECT_EQ(leak.outside[0].line, lineOf(c.map, "\"origin\" \"" + c.origin)) << c.name;
        // The way to the void starts at the entity outside.
        ASSERT_FALSE(leak.path.empty()) << c.name;
        EXPECT_EQ(leak.path.front(), c.outside) << c.name;
        ASSERT_EQ(leak.holes.size(), c.holes.size()) << c.name;
        for (std::size_t h = 0; h < c.holes.size(); ++h) {
            EXPECT_TRUE(within(leak.holes[h].centre, c.holes[h], 1)) << c.name;
            EXPECT_EQ(leak.holes[h].entities, 1) << c.name; // the light inside alone
        }
    }
}

// A box brush a unit high made a twentieth of a unit high: thinner than the least cut.
std::string sliverBrush() {
    std::string brush = boxBrush(0, 0, 0, 64, 64, 1);
    for (auto at = brush.find(" 1 )"); at != std::string::npos; at = brush.find(" 1 )", at))
        brush.replace(at, 4, " 0.05 )");
    return brush;
}

TEST(LeakCheck, SaysThatNoBrushClosesAnythingInAndNamesOneItCouldNotUse) {
    // One face given twice, the other way round: no solid between them.
    const std::string flat = entity(kWorld, "{\r\n"
                                            "( 0 0 0 ) ( 0 64 0 ) ( 64 64 0 ) WALL 0 0 0 1 1\r\n"
                                            "( 0 0 0 ) ( 64 64 0 ) ( 0 64 0 ) WALL 0 0 0 1 1\r\n"
                                            "( 0 0 0 ) ( 64 0 0 ) ( 64 0 64 ) WALL 0 0 0 1 1\r\n"
                                            "}\r\n");
    const struct {
        const char* name;
        std::string map;
    } cases[] = {
        {"a flat brush", flat + lightAt("32 32 32")},
        {"a sliver too thin to cut", entity(kWorld, sliverBrush()) + lightAt("32 32 32")},
    };
    for (const auto& c : cases) {
        const LeakCheck leak = check(c.map).check;
        EXPECT_TRUE(leak.leaks) << c.name;
        EXPECT_TRUE(leak.nothingCloses) << c.name;
        EXPECT_TRUE(leak.holes.empty()) << c.name;
        // The brush opens on the map's third line.
        EXPECT_EQ(NothingClosesText(leak), "no brush closes in light at 32 32 32 (the brush at "
                                           "line 3 is flat or too thin to use)")
            << c.name;
    }
    // A room closes its light in, though the light leaks through a window.
    EXPECT_FALSE(check(room(kEastWindow, kNorthWall)).check.nothingCloses);
}

TEST(LeakCheck, SaysWhereAnEntityOutsideStandsAndWhetherItCanBeMarked) {
    const LeakCheck near =
        check(room(kEastWall, kNorthWall, kLight + lightAt("-900 2 -584"))).check;
    ASSERT_EQ(near.outside.size(), 1u);
    const LeakPlace place = LeakPlaces(near).front();
    EXPECT_TRUE(place.markable);
    EXPECT_EQ(place.point, (LeakPoint{-900, 2, -584}));
    EXPECT_EQ(OutsideText(near.outside[0]), "light at -900 2 -584 stands outside the map");

    const std::string farMap = room(kEastWall, kNorthWall, kLight + lightAt("1e30 0 0"));
    const LeakCheck far = check(farMap).check;
    ASSERT_EQ(far.outside.size(), 1u);
    EXPECT_FALSE(LeakPlaces(far).front().markable);
    EXPECT_EQ(OutsideText(far.outside[0]), "light at 1e+30 0 0 (line " +
                                               std::to_string(lineOf(farMap, "\"1e30 0 0\"")) +
                                               ") stands outside the map, too far off to mark");
}

// The room without its north wall, and without its ceiling too or its east wall: openings
// that meet at an edge are two holes; the sides of a missing slab, as thick as its walls, are
// part of its one hole.
TEST(LeakCheck, ListsOpeningsThatMeetAtAnEdgeAsTwoHoles) {
    const std::string floor = boxBrush(-16, -16, -16, 272, 272, 0);
    const std::string ceiling = boxBrush(-16, -16, 128, 272, 272, 144);
    const std::string west = boxBrush(-16, 0, 0, 0, 256, 128);
    const std::string south = boxBrush(-16, -16, 0, 272, 0, 128);
    // Walls up to the ceiling's top, round a ceiling slab set in between them.
    const std::string tallWalls =
        boxBrush(-16, 0, 0, 0, 256, 144) + boxBrush(-16, -16, 0, 272, 0, 144) +
        boxBrush(256, 0, 0, 272, 256, 144) + boxBrush(-16, 256, 0, 272, 272, 144);
    const Box north{{0, 256, 0}, {256, 272, 128}};
    const Box roof{{0, 0, 128}, {256, 256, 144}};
    const Box east{{256, 0, 0}, {272, 256, 128}};
    struct Case {
        const char* name;
        std::string world;
        std::vector<Box> holes;
    };
    const Case cases[] = {
        {"north wall and ceiling", floor + west + south + kEastWall, {north, roof}},
        {"north and east walls", floor + ceiling + west + south, {north, east}},
        {"a ceiling slab between walls", floor + tallWalls, {roof}},
    };
    for (const auto& c : cases) {
        const LeakCheck leak = check(entity(kWorld, c.world) + kLight).check;
        ASSERT_EQ(leak.holes.size(), c.holes.size()) << c.name;
        for (const Box& truth : c.holes) {
            bool found = false;
            for (const LeakHole& hole : leak.holes)
                found = found || within(hole.centre, truth, 1);
            EXPECT_TRUE(found) << c.name << ": no hole in the opening at " << truth.min.x << " "
                               << truth.min.y << " " << truth.min.z;
        }
    }
}

// The room with its window and door inside a sky hull 16 thick that holds it close above,
// below and at the sides, and runs on 728 units east; the hull's west wall is missing, 64
// units from the room's west wall. Across the hull at the room's face, the opening is
// narrowest for the space it closes in, but the walls round it run on to the missing wall:
// that is the one hole, not the window and the door.
TEST(LeakCheck, NamesTheMissingWallOfASkyHullRatherThanTheWindowsBehindIt) {
    const auto sky = [](int x0, int y0, int z0, int x1, int y1, int z1) {
        return boxBrush(x0, y0, z0, x1, y1, z1, "sky1");
    };
    const std::string hull =
        sky(-96, -80, -80, 1016, 352, -64) + sky(-96, -80, 208, 1016, 352, 224) + // floor, top
        sky(-96, -80, -64, 1016, -64, 208) + sky(-96, 336, -64, 1016, 352, 208) + // south, north
        sky(1000, -64, -64, 1016, 336, 208);                                      // east
    const Box west{{-96, -64, -64}, {-80, 336, 208}};
    EXPECT_FALSE(check(room(kEastWindow + hull + sky(-96, -64, -64, -80, 336, 208), kNorthDoor))
                     .check.leaks);
    const LeakCheck leak = check(room(kEastWindow + hull, kNorthDoor)).check;
    ASSERT_EQ(leak.holes.size(), 1u);
    EXPECT_TRUE(within(leak.holes[0].centre, west, 1))
        << leak.holes[0].centre.x << " " << leak.holes[0].centre.y << " " << leak.holes[0].centre.z;
}

TEST(LeakCheck, ClosingEveryListedHoleSealsTheMap) {
    const MapCheck before = check(room(kEastWindow, kNorthDoor));
    ASSERT_EQ(before.check.holes.size(), 2u);
    std::string patches;
    for (const LeakHole& hole : before.check.holes) {
        const auto at = [](double v, double by) { return static_cast<int>(std::lround(v + by)); };
        patches += boxBrush(at(hole.box.min.x, -2), at(hole.box.min.y, -2), at(hole.box.min.z, -2),
                            at(hole.box.max.x, 2), at(hole.box.max.y, 2), at(hole.box.max.z, 2));
    }
    EXPECT_FALSE(check(room(kEastWindow + patches, kNorthDoor)).check.leaks);
}

TEST(LeakCheck, TracesTheWayFromTheEntityThroughTheHoleToTheVoid) {
    const LeakCheck leak = check(room(kEastWindow, kNorthWall)).check;
    ASSERT_GE(leak.path.size(), 2u);
    EXPECT_EQ(leak.path.front(), (Vec3{128, 128, 64}));
    // The last point is on the box round the world: 24 units beyond the brushes for Quake.
    const Vec3& last = leak.path.back();
    const bool onTheBox = last.x == 296 || last.x == -40 || last.y == 296 || last.y == -40 ||
                          last.z == 168 || last.z == -40;
    EXPECT_TRUE(onTheBox) << last.x << " " << last.y << " " << last.z;
    bool throughTheWindow = false;
    for (const Vec3& p : leak.path)
        throughTheWindow = throughTheWindow || within(p, kWindow, 0);
    EXPECT_TRUE(throughTheWindow);
}

TEST(LeakCheck, FollowsEachCompilersRuleForAMapWithNoEntityInside) {
    const std::string q3Room = entity(
        kWorld, boxBrushIn(-16, -16, -16, 272, 272, 0, "base/x", " 0 0 0 0.5 0.5 0 0 0") +
                    boxBrushIn(-16, -16, 128, 272, 272, 144, "base/x", " 0 0 0 0.5 0.5 0 0 0"));
    // q3map2 counts a map with no entity in empty space as leaking; ericw-tools does not.
    const MapCheck quake3 = check(q3Room, Game::Quake3);
    EXPECT_TRUE(quake3.check.leaks);
    EXPECT_TRUE(quake3.check.noEntityInside);
    EXPECT_TRUE(quake3.check.holes.empty());
    EXPECT_FALSE(check(room(kEastWindow, kNorthWall, ""), Game::Quake).check.leaks);
}

// North through the door: a second room, 256 deep, with no entity and no north wall. The
// narrowest parting for the space it closes in is the door; the wider one nearer the void
// closes the second room in too, at its missing wall.
TEST(LeakCheck, FindsTheWiderPartingAtTheMissingWallOfARoomBeyondADoor) {
    const std::string beyond = boxBrush(-16, 272, -16, 272, 528, 0) +   // floor
                               boxBrush(-16, 272, 128, 272, 528, 144) + // ceiling
                               boxBrush(-16, 272, 0, 0, 528, 128) +     // west
                               boxBrush(256, 272, 0, 272, 528, 128);    // east
    const std::string text =
        entity(kWorld, boxBrush(-16, -16, -16, 272, 272, 0) +
                           boxBrush(-16, -16, 128, 272, 272, 144) +
                           boxBrush(-16, 0, 0, 0, 256, 128) + boxBrush(-16, -16, 0, 272, 0, 128) +
                           kEastWall + kNorthDoor + beyond) +
        kLight;
    const ScratchFolder scratch;
    MapReadOptions quake;
    quake.game = Game::Quake;
    const MapContents map = ReadMap(scratch.write("rooms.map", text), quake);

    const LeakCheck plain = CheckMapContents(map);
    ASSERT_EQ(plain.holes.size(), 1u);
    EXPECT_TRUE(within(plain.holes[0].centre, kDoor, 1));
    EXPECT_TRUE(plain.widerHoles.empty()); // only when asked for

    const LeakCheck wider = CheckMapContents(map, true);
    ASSERT_EQ(wider.holes.size(), 1u);
    EXPECT_TRUE(within(wider.holes[0].centre, kDoor, 1));
    const Box missingWall{{0, 512, 0}, {256, 528, 128}};
    bool atTheWall = false;
    for (const LeakHole& hole : wider.widerHoles)
        if (within(hole.centre, missingWall, 1)) {
            atTheWall = true;
            // Out of the missing wall most looks reach the world's edge; out of the door,
            // the second room's walls stop them.
            EXPECT_GE(hole.ontoOpenVoid, 0.5);
        }
    EXPECT_TRUE(atTheWall);
    EXPECT_LT(wider.holes[0].ontoOpenVoid, 0.5);
}

} // namespace
} // namespace voidpin
