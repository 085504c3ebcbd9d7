// Which of the map's own holes a compiler's trace leaves through.
#include "core/map/leak/HoleOnTrace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace voidpin {
namespace {

// A hole with the share of its outward looks that reach the world's edge.
LeakHole hole(const Vec3& min, const Vec3& max, double ontoOpenVoid = 0) {
    LeakHole h;
    h.box = {min, max};
    h.centre = (min + max) * 0.5;
    h.entities = 1;
    h.ontoOpenVoid = ontoOpenVoid;
    return h;
}

// A door at y 256..272 and, beyond the room behind it, a missing wall at y 512..528 onto the
// open void; a window elsewhere, off the trace.
const LeakHole kDoor = hole({32, 256, 0}, {96, 272, 96});
const LeakHole kMissingWall = hole({0, 512, 0}, {256, 528, 128}, 0.8);
const LeakHole kWindow = hole({256, 112, 48}, {272, 144, 80}, 0.9);
// From the entity north through the door, the room beyond and the missing wall, to the void.
const std::vector<Vec3> kTrace{{128, 128, 64}, {64, 264, 48}, {100, 400, 60}, {128, 600, 64}};

TEST(HoleOnTrace, TakesTheHoleTheSearchAgreesWithElseTheNarrowestOnTheTrace) {
    LeakCheck check;
    check.leaks = true;
    check.holes = {kWindow, kDoor};
    check.widerHoles = {kMissingWall};
    struct Case {
        const char* name;
        std::optional<Vec3> searched;
        std::vector<Vec3> trace;
        Vec3 want;
    };
    const Case cases[] = {
        {"the search at the missing wall: the wider parting's hole", Vec3{120, 520, 60}, kTrace,
         kMissingWall.centre},
        {"the search at the door", Vec3{64, 270, 40}, kTrace, kDoor.centre},
        {"no search answer: the first parting's hole on the trace", std::nullopt, kTrace,
         kDoor.centre},
        {"the search far from every hole", Vec3{900, 900, 60}, kTrace, kDoor.centre},
        // The window holds the searched point but the trace passes nowhere near it.
        {"a hole off the trace", Vec3{264, 128, 64}, kTrace, kDoor.centre},
        {"a trace through the window", std::nullopt,
         std::vector<Vec3>{{128, 128, 64}, {264, 128, 64}, {400, 128, 64}}, kWindow.centre},
    };
    for (const auto& c : cases) {
        const std::optional<Vec3> got = HoleOnTrace(check, c.trace, c.searched);
        ASSERT_TRUE(got.has_value()) << c.name;
        EXPECT_EQ(*got, c.want) << c.name;
    }
}

// A wider parting's hole stands for the first only where it gives onto the void round the
// map and the first does not: one onto a pocket between rooms is a parting of the pockets,
// and the first hole's own opening onto the open void is the hole.
TEST(HoleOnTrace, TakesAWiderHoleOnlyWhereItOpensOntoTheVoidAndTheFirstDoesNot) {
    const Vec3 atTheWall{120, 520, 60};
    LeakCheck check;
    check.leaks = true;
    check.holes = {kDoor};
    check.widerHoles = {hole(kMissingWall.box.min, kMissingWall.box.max, 0.2)};
    EXPECT_EQ(HoleOnTrace(check, kTrace, atTheWall), kDoor.centre) << "onto a pocket";
    // Round a pocket, 200 deep: no opening through a wall.
    check.widerHoles = {hole({0, 400, -100}, {256, 528, 100}, 0.8)};
    EXPECT_EQ(HoleOnTrace(check, kTrace, atTheWall), kDoor.centre) << "round a pocket";
    check.widerHoles = {kMissingWall};
    EXPECT_EQ(HoleOnTrace(check, kTrace, atTheWall), kMissingWall.centre);
    check.holes = {hole(kDoor.box.min, kDoor.box.max, 0.7)};
    EXPECT_EQ(HoleOnTrace(check, kTrace, atTheWall), kDoor.centre) << "the first onto the void";
}

// The search may find the void's edge deeper along the way through an opening than the
// opening itself: a hole many times the first's size that holds its point is a parting of
// the void's pockets beyond, and the first hole stands; one about its size is taken.
TEST(HoleOnTrace, KeepsTheFirstHoleForASearchedPointAcrossItUnlessASimilarHoleHoldsIt) {
    const Vec3 deeper{64, 400, 48}; // straight on from the door, in the room beyond
    LeakCheck check;
    check.leaks = true;
    check.holes = {kDoor};
    check.widerHoles = {hole({-500, 380, -200}, {600, 420, 300}, 0.7)};
    EXPECT_EQ(HoleOnTrace(check, kTrace, deeper), kDoor.centre);
    const LeakHole similar = hole({16, 392, 0}, {112, 408, 96}, 0.7);
    check.widerHoles.push_back(similar);
    EXPECT_EQ(HoleOnTrace(check, kTrace, deeper), similar.centre);
}

// The opening of a hole square to an axis: its box's face on the room's side.
LeakHole withOpening(LeakHole h, int across, double at) {
    const Box& b = h.box;
    const int u = (across + 1) % 3, v = (across + 2) % 3;
    OpeningPiece piece;
    for (const auto& [du, dv] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}}) {
        Vec3 corner;
        corner[across] = at;
        corner[u] = du ? b.max[u] : b.min[u];
        corner[v] = dv ? b.max[v] : b.min[v];
        piece.corners.push_back(corner);
    }
    piece.towardVoid[across] = 1;
    h.opening.push_back(piece);
    return h;
}

// The compiler's trace goes out through an opening: where the search's point lies by a hole
// that the trace only passes by, the hole it passes through is the answer; where it passes
// through the hole the search chose too, that hole stands.
TEST(HoleOnTrace, TakesTheHoleTheTracePassesThroughOverOneItPassesBy) {
    const LeakHole door = withOpening(kDoor, 1, 256);
    // A slot in the east wall, x 256..272, that the trace passes 16 units off.
    const LeakHole slot = withOpening(hole({256, 112, 48}, {272, 144, 80}), 0, 256);
    const LeakHole missingWall = withOpening(kMissingWall, 1, 512);
    LeakCheck check;
    check.leaks = true;
    check.holes = {slot, door};
    check.widerHoles = {missingWall};
    const Vec3 bySlot{250, 128, 64};
    const Vec3 atTheWall{120, 520, 60};
    const std::vector<Vec3> bySlotThroughDoor{
        {200, 128, 64}, {240, 140, 64}, {64, 200, 48}, {64, 600, 48}};
    // Its point written on the door's plane, a little off as printf's decimals leave it.
    const std::vector<Vec3> pointOnTheDoor{{240, 140, 64}, {64, 256.0004, 48}, {64, 600, 48}};
    const std::vector<Vec3> alongTheSlot{{200, 128, 64}, {240, 140, 64}, {240, 400, 64}};
    struct Case {
        const char* name;
        std::vector<Vec3> trace;
        Vec3 searched;
        Vec3 want;
    };
    const Case cases[] = {
        {"the search by the slot, the trace through the door", bySlotThroughDoor, bySlot,
         door.centre},
        {"a point of the trace on the door's opening", pointOnTheDoor, bySlot, door.centre},
        {"the trace through the door and the missing wall the search found", kTrace, atTheWall,
         missingWall.centre},
        {"the trace through no opening: the search's hole", alongTheSlot, bySlot, slot.centre},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HoleOnTrace(check, c.trace, c.searched), c.want) << c.name;
}

TEST(HoleOnTrace, FallsBackToTheSearchWhenTheCheckHasNoHole) {
    LeakCheck sealed;
    EXPECT_EQ(HoleOnTrace(sealed, kTrace, Vec3{1, 2, 3}), (std::optional<Vec3>{Vec3{1, 2, 3}}));
    EXPECT_FALSE(HoleOnTrace(sealed, kTrace, std::nullopt).has_value());
}

TEST(HoleOnTrace, MeasuresTheDistanceFromASegmentToABox) {
    const Box box{{0, 0, 0}, {10, 10, 10}};
    EXPECT_DOUBLE_EQ(DistanceToBox({-5, 5, 5}, {15, 5, 5}, box), 0);      // through it
    EXPECT_NEAR(DistanceToBox({-5, 20, 5}, {15, 20, 5}, box), 10, 1e-9);  // past its side
    EXPECT_NEAR(DistanceToBox({13, 14, 10}, {13, 14, 10}, box), 5, 1e-9); // a point
    EXPECT_NEAR(DistanceToBox({20, 20, 20}, {30, 30, 30}, box), std::sqrt(300.0), 1e-9);
}

} // namespace
} // namespace voidpin
