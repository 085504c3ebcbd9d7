// The portals between the leaves of the map's space, cut again where the leak check cuts the
// leaves finer.
#include "core/map/space/SpacePortals.h"
#include "core/map/leak/FloodRules.h"
#include "core/map/space/SpaceTree.h"
#include "core/map/text/MapReader.h"

#include "support/MapText.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace voidpin {
namespace {

using testing::boxBrush;
using testing::entity;
using testing::ScratchFolder;

// A box 64 on a side with its top east edge cut off along x + z = 96: the leaves beside the
// slope are not boxes, and a grid of finer cuts over one's bounds leaves pieces with no
// space in them.
std::string wedge() {
    std::string brush = boxBrush(0, 0, 0, 64, 64, 64);
    brush.insert(brush.size() - 3,
                 "( 64 0 32 ) ( 32 0 64 ) ( 32 64 64 ) WALL [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1\r\n");
    return brush;
}

Box cornersOf(const SpacePortals& portals, int leaf) {
    BoxRound round;
    for (const int p : portals.portalsOf(leaf))
        for (const Vec3& corner : portals.portals()[static_cast<std::size_t>(p)].winding)
            round.add(corner);
    return round.box;
}

TEST(SpacePortals, StillCloseInEveryLeafOnceTheLeavesAreCutFiner) {
    const ScratchFolder scratch;
    const MapContents map =
        ReadMap(scratch.write("wedge.map", entity("\"classname\" \"worldspawn\"\r\n",
                                                  wedge() + boxBrush(96, 0, 0, 128, 64, 96))),
                MapReadOptions{});
    SpaceTree tree(map.sealingBrushes);
    SpacePortals portals(tree, 8);
    for (int round = 0; round < 2; ++round) {
        std::vector<int> refined;
        for (std::size_t leaf = 0; leaf < portals.leafCount(); ++leaf) {
            const auto& node = tree.nodes()[leaf];
            if (!node.isLeaf() || node.solid || static_cast<int>(leaf) == SpaceTree::kOutside)
                continue;
            const Box box = cornersOf(portals, static_cast<int>(leaf));
            std::vector<double> at[3];
            for (int axis = 0; axis < 3; ++axis)
                for (double place = std::floor(box.min[axis]); place < box.max[axis]; place += 12)
                    at[axis].push_back(place);
            if (tree.refineLeaf(static_cast<int>(leaf), box, at))
                refined.push_back(static_cast<int>(leaf));
        }
        ASSERT_FALSE(refined.empty());
        portals.refine(tree, refined);
    }

    const Box world = tree.worldBox(8);
    const double widest = std::max({(world.max.x - world.min.x) * (world.max.y - world.min.y),
                                    (world.max.y - world.min.y) * (world.max.z - world.min.z),
                                    (world.max.x - world.min.x) * (world.max.z - world.min.z)});
    for (std::size_t leaf = 0; leaf < portals.leafCount(); ++leaf) {
        const auto& node = tree.nodes()[leaf];
        if (!node.isLeaf() || node.solid || static_cast<int>(leaf) == SpaceTree::kOutside)
            continue;
        // Closed in: the portals' areas, each along its normal out of the leaf, sum to nothing.
        Vec3 closure{0, 0, 0};
        double around = 0;
        for (const int p : portals.portalsOf(static_cast<int>(leaf))) {
            const auto& portal = portals.portals()[static_cast<std::size_t>(p)];
            if (portal.winding.empty())
                continue;
            const double area = WindingArea(portal.winding);
            EXPECT_LE(area, widest + 1) << "leaf " << leaf;
            around += area;
            closure =
                closure + portal.plane.normal *
                              ((portal.leaves[0] == static_cast<int>(leaf) ? -1.0 : 1.0) * area);
        }
        EXPECT_LE(std::sqrt(dot(closure, closure)), 1e-3 * around + 1e-6)
            << "leaf " << leaf << " with " << portals.portalsOf(static_cast<int>(leaf)).size()
            << " portals";
    }
}

Brush boxOf(const Vec3& low, const Vec3& high) {
    Brush brush;
    for (int axis = 0; axis < 3; ++axis) {
        Plane up, down;
        up.normal[axis] = 1;
        up.distance = high[axis];
        down.normal[axis] = -1;
        down.distance = -low[axis];
        brush.planes.push_back(up);
        brush.planes.push_back(down);
    }
    brush.bounds = Box{low, high};
    return brush;
}

// Two blocks 64 square side by side, 0.05 apart along x. q2tools and ericw-tools make no
// cut that would leave so thin a slice of a node's space, so the gap lies in a leaf with a
// brush in it, which is solid; SDHLT and q3map2 cut their trees otherwise.
TEST(SpaceTree, LeavesNoEmptySliverBetweenBrushesAFewHundredthsApart) {
    const std::vector<Brush> brushes = {boxOf({0, 0, 0}, {64, 64, 64}),
                                        boxOf({64.05, 0, 0}, {128, 64, 64})};
    const Vec3 inTheGap{64.025, 32, 32};
    const Vec3 beside{160, 32, 32};
    const struct {
        const char* compiler;
        SliverCuts slivers;
        bool gapSolid;
    } cases[] = {
        {"q2tools", FloodRulesOf(Game::Quake2, Compiler::Q2Tools).slivers, true},
        {"ericw-tools", FloodRulesOf(Game::Quake2, Compiler::EricwTools).slivers, true},
        {"ericw-tools (Quake)", FloodRulesOf(Game::Quake, Compiler::EricwTools).slivers, true},
        {"sdhlt", FloodRulesOf(Game::HalfLife, Compiler::Sdhlt).slivers, false},
        {"q3map2", FloodRulesOf(Game::Quake3, Compiler::Q3Map2).slivers, false},
    };
    for (const auto& c : cases) {
        const SpaceTree tree(brushes, c.slivers);
        EXPECT_EQ(tree.nodes()[static_cast<std::size_t>(tree.leafAt(inTheGap))].solid, c.gapSolid)
            << c.compiler;
        EXPECT_FALSE(tree.nodes()[static_cast<std::size_t>(tree.leafAt(beside))].solid)
            << c.compiler;
    }
}

} // namespace
} // namespace voidpin
