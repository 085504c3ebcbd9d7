#pragma once

#include "core/map/MapGeometry.h"
#include "core/map/space/SpaceTree.h"
#include "core/map/space/Winding.h"

#include <vector>

namespace voidpin {

// Where the tree's leaves meet: a portal is the polygon two leaves share, or one leaf shares
// with the outside, the void beyond a box round the world. A flood passes from leaf to leaf
// through them as the compilers' does; a slit so thin that its portal would be a sliver is
// no portal.
class SpacePortals {
public:
    struct Portal {
        Plane plane; // leaves[0] lies in front of it, leaves[1] behind
        int leaves[2] = {0, 0};
        Winding winding;
    };

    // The box round the world lies `margin` out from the brushes' bounds.
    SpacePortals(const SpaceTree& tree, double margin);

    const std::vector<Portal>& portals() const { return m_portals; }
    // The portals of a leaf (a node number of the tree), or of the outside.
    std::size_t leafCount() const { return m_byLeaf.size(); }
    const std::vector<int>& portalsOf(int leaf) const {
        return m_byLeaf[static_cast<std::size_t>(leaf)];
    }
    // The outside.
    static constexpr int outside() { return SpaceTree::kOutside; }

    // After the tree cut these leaves further: their portals cut among the new leaves.
    void refine(const SpaceTree& tree, const std::vector<int>& leaves);
    // A portal with no winding was cut away to nothing, and joins no leaves.

private:
    bool joins(int portal, int leaf) const;
    // Down the tree from the node: each node's plane, clipped to the node's space, is a
    // portal between its children, and the portals round the node are cut between them.
    void cutDown(const SpaceTree& tree, int from, const Box* within = nullptr);
    void dropStale(std::vector<int>& list, int leaf) const;

    std::vector<Portal> m_portals;
    std::vector<std::vector<int>> m_byLeaf;
};

} // namespace voidpin
