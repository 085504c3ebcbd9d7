// The portals between the leaves of the map's space, cut again where the leak check cuts the
// leaves finer.
#include "core/map/space/SpacePortals.h"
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

} // namespace
} // namespace voidpin
