#include "core/map/SpacePortals.h"

#include <algorithm>
#include <utility>

namespace voidpin {
namespace {

// Corners this near a node's plane are on it when a portal is cut.
constexpr double kCutTolerance = 0.001;

Plane turned(const Plane& plane) {
    return Plane{plane.normal * -1.0, -plane.distance};
}

void forget(std::vector<int>& list, int portal) {
    const auto at = std::find(list.begin(), list.end(), portal);
    if (at != list.end()) {
        *at = list.back();
        list.pop_back();
    }
}

} // namespace

SpacePortals::SpacePortals(const SpaceTree& tree, double margin) {
    const auto& nodes = tree.nodes();
    const PlaneSet& planes = tree.planes();
    m_outside = static_cast<int>(nodes.size());
    m_byLeaf.resize(nodes.size() + 1);
    const double extent = tree.windingExtent();

    // The box's six sides face out: the outside in front, the whole tree behind.
    m_box = tree.bounds();
    if (!tree.hasBrushes())
        m_box = Box{};
    for (int axis = 0; axis < 3; ++axis) {
        m_box.min[axis] -= margin;
        m_box.max[axis] += margin;
    }
    Plane sides[6];
    for (int axis = 0; axis < 3; ++axis) {
        sides[2 * axis].normal[axis] = 1;
        sides[2 * axis].distance = m_box.max[axis];
        sides[2 * axis + 1].normal[axis] = -1;
        sides[2 * axis + 1].distance = -m_box.min[axis];
    }
    for (int i = 0; i < 6; ++i) {
        Winding winding = BaseWinding(sides[i], extent);
        for (int j = 0; j < 6; ++j)
            if (j != i)
                winding = ClipBehind(winding, sides[j], kCutTolerance);
        const int number = static_cast<int>(m_portals.size());
        m_portals.push_back(Portal{sides[i], {m_outside, SpaceTree::kRoot}, std::move(winding)});
        m_byLeaf[static_cast<std::size_t>(m_outside)].push_back(number);
        m_byLeaf[SpaceTree::kRoot].push_back(number);
    }

    // Down the tree: each node's plane, clipped to the node's space, is a portal between its
    // children, and the portals round the node are cut between them.
    std::vector<int> stack{SpaceTree::kRoot};
    while (!stack.empty()) {
        const int node = stack.back();
        stack.pop_back();
        const SpaceTree::Node& n = nodes[static_cast<std::size_t>(node)];
        if (n.isLeaf())
            continue;
        const Plane& plane = planes[n.plane];
        std::vector<int> round = std::move(m_byLeaf[static_cast<std::size_t>(node)]);
        m_byLeaf[static_cast<std::size_t>(node)].clear();

        Winding winding = BaseWinding(plane, extent);
        for (const int p : round) {
            const Portal& portal = m_portals[static_cast<std::size_t>(p)];
            // Keep the part on the node's side of the portal.
            const bool nodeInFront = portal.leaves[0] == node;
            winding = ClipBehind(winding, nodeInFront ? turned(portal.plane) : portal.plane,
                                 kCutTolerance);
            if (winding.empty())
                break;
        }
        if (winding.size() >= 3 && !WindingIsTiny(winding)) {
            const int number = static_cast<int>(m_portals.size());
            m_portals.push_back(Portal{plane, {n.children[0], n.children[1]}, std::move(winding)});
            m_byLeaf[static_cast<std::size_t>(n.children[0])].push_back(number);
            m_byLeaf[static_cast<std::size_t>(n.children[1])].push_back(number);
        }

        for (const int p : round) {
            const int side = m_portals[static_cast<std::size_t>(p)].leaves[0] == node ? 0 : 1;
            const int other = m_portals[static_cast<std::size_t>(p)].leaves[1 - side];
            forget(m_byLeaf[static_cast<std::size_t>(other)], p);
            Winding pieces[2];
            SplitWinding(m_portals[static_cast<std::size_t>(p)].winding, plane, kCutTolerance,
                         pieces[0], pieces[1]);
            if (pieces[0].empty() && pieces[1].empty())
                pieces[1] = std::move(m_portals[static_cast<std::size_t>(p)].winding);
            bool first = true;
            for (int child = 0; child < 2; ++child) {
                if (pieces[child].size() < 3 || WindingIsTiny(pieces[child]))
                    continue;
                int number = p;
                if (!first) {
                    number = static_cast<int>(m_portals.size());
                    m_portals.push_back(m_portals[static_cast<std::size_t>(p)]);
                }
                first = false;
                Portal& portal = m_portals[static_cast<std::size_t>(number)];
                portal.winding = std::move(pieces[child]);
                portal.leaves[side] = n.children[child];
                m_byLeaf[static_cast<std::size_t>(n.children[child])].push_back(number);
                m_byLeaf[static_cast<std::size_t>(other)].push_back(number);
            }
            if (first)
                m_portals[static_cast<std::size_t>(p)].winding.clear(); // a sliver: gone
        }
        stack.push_back(n.children[1]);
        stack.push_back(n.children[0]);
    }
}

} // namespace voidpin
