#include "core/map/space/SpacePortals.h"

#include <algorithm>
#include <utility>

namespace voidpin {
namespace {

// Corners this near a node's plane are on it when a portal is cut.
constexpr double kCutTolerance = 0.001;

Plane turned(const Plane& plane) {
    return Plane{plane.normal * -1.0, -plane.distance};
}

} // namespace

SpacePortals::SpacePortals(const SpaceTree& tree, double margin) {
    m_byLeaf.resize(tree.nodes().size());
    m_portals.reserve(tree.nodes().size() * 3);
    const double extent = tree.windingExtent();

    // The box's six sides face out: the outside in front, the whole tree behind.
    const Box box = tree.worldBox(margin);
    Plane sides[6];
    for (int axis = 0; axis < 3; ++axis) {
        sides[2 * axis].normal[axis] = 1;
        sides[2 * axis].distance = box.max[axis];
        sides[2 * axis + 1].normal[axis] = -1;
        sides[2 * axis + 1].distance = -box.min[axis];
    }
    for (int i = 0; i < 6; ++i) {
        Winding winding = BaseWinding(sides[i], extent);
        for (int j = 0; j < 6; ++j)
            if (j != i)
                ClipBehindInPlace(winding, sides[j], kCutTolerance);
        const int number = static_cast<int>(m_portals.size());
        m_portals.push_back(Portal{sides[i], {outside(), SpaceTree::kRoot}, std::move(winding)});
        m_byLeaf[static_cast<std::size_t>(outside())].push_back(number);
        m_byLeaf[SpaceTree::kRoot].push_back(number);
    }

    cutDown(tree, SpaceTree::kRoot);
    for (std::size_t leaf = 0; leaf < m_byLeaf.size(); ++leaf)
        dropStale(m_byLeaf[leaf], static_cast<int>(leaf));
}

void SpacePortals::refine(const SpaceTree& tree, const std::vector<int>& leaves) {
    m_byLeaf.resize(tree.nodes().size());
    for (const int leaf : leaves) {
        // The leaf's own portals bound it: its new cuts stay within their corners, even where
        // a face of it too small to keep left no portal to clip them by.
        BoxRound bounds;
        for (const int p : m_byLeaf[static_cast<std::size_t>(leaf)])
            if (joins(p, leaf))
                for (const Vec3& corner : m_portals[static_cast<std::size_t>(p)].winding)
                    bounds.add(corner);
        cutDown(tree, leaf, bounds.any ? &bounds.box : nullptr);
    }
    for (std::size_t node = 0; node < m_byLeaf.size(); ++node)
        dropStale(m_byLeaf[node], static_cast<int>(node));
}

void SpacePortals::dropStale(std::vector<int>& list, int leaf) const {
    list.erase(std::remove_if(list.begin(), list.end(), [&](int p) { return !joins(p, leaf); }),
               list.end());
}

void SpacePortals::cutDown(const SpaceTree& tree, int from, const Box* within) {
    const auto& nodes = tree.nodes();
    const PlaneSet& planes = tree.planes();
    const double extent = tree.windingExtent();
    std::vector<int> stack{from};
    while (!stack.empty()) {
        const int node = stack.back();
        stack.pop_back();
        const SpaceTree::Node& n = nodes[static_cast<std::size_t>(node)];
        if (n.isLeaf())
            continue;
        const Plane& plane = planes[n.plane];
        // A node's list may still name portals that were cut away or moved on to its
        // children's side since: those are passed over here.
        std::vector<int> round = std::move(m_byLeaf[static_cast<std::size_t>(node)]);
        m_byLeaf[static_cast<std::size_t>(node)].clear();
        dropStale(round, node);

        // No portal round it: a piece of a finer cutting that holds no space at all.
        Winding winding = round.empty() ? Winding{} : BaseWinding(plane, extent);
        if (within)
            for (int axis = 0; axis < 3; ++axis) {
                Plane side;
                side.normal[axis] = 1;
                side.distance = within->max[axis] + kCutTolerance;
                ClipBehindInPlace(winding, side, kCutTolerance);
                side.normal[axis] = -1;
                side.distance = -(within->min[axis] - kCutTolerance);
                ClipBehindInPlace(winding, side, kCutTolerance);
            }
        for (const int p : round) {
            const Portal& portal = m_portals[static_cast<std::size_t>(p)];
            // Keep the part on the node's side of the portal.
            const bool nodeInFront = portal.leaves[0] == node;
            ClipBehindInPlace(winding, nodeInFront ? turned(portal.plane) : portal.plane,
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
            Winding pieces[2];
            // A portal wholly on one side keeps its winding as it is.
            const int lies =
                WindingSide(m_portals[static_cast<std::size_t>(p)].winding, plane, kCutTolerance);
            if (lies == 0)
                SplitWinding(m_portals[static_cast<std::size_t>(p)].winding, plane, kCutTolerance,
                             pieces[0], pieces[1]);
            else if (lies != 2)
                pieces[lies == 1 ? 0 : 1] =
                    std::move(m_portals[static_cast<std::size_t>(p)].winding);
            else {
                // On the plane itself: it bounds the side the node's space lies on.
                const Portal& on = m_portals[static_cast<std::size_t>(p)];
                const bool spaceInFrontOfPortal = side == 0;
                const bool samePlane = dot(on.plane.normal, plane.normal) > 0;
                pieces[spaceInFrontOfPortal == samePlane ? 0 : 1] =
                    std::move(m_portals[static_cast<std::size_t>(p)].winding);
            }
            bool first = true;
            for (int child = 0; child < 2; ++child) {
                if (pieces[child].size() < 3 || WindingIsTiny(pieces[child]))
                    continue;
                int number = p;
                if (!first) {
                    number = static_cast<int>(m_portals.size());
                    const Portal& cut = m_portals[static_cast<std::size_t>(p)];
                    m_portals.push_back(Portal{cut.plane, {cut.leaves[0], cut.leaves[1]}, {}});
                }
                first = false;
                Portal& portal = m_portals[static_cast<std::size_t>(number)];
                portal.winding = std::move(pieces[child]);
                portal.leaves[side] = n.children[child];
                m_byLeaf[static_cast<std::size_t>(n.children[child])].push_back(number);
                if (number != p) // the other leaf's list names p already
                    m_byLeaf[static_cast<std::size_t>(other)].push_back(number);
            }
            if (first)
                m_portals[static_cast<std::size_t>(p)].winding.clear(); // a sliver: gone
        }
        stack.push_back(n.children[1]);
        stack.push_back(n.children[0]);
    }
}

bool SpacePortals::joins(int portal, int leaf) const {
    const Portal& p = m_portals[static_cast<std::size_t>(portal)];
    return !p.winding.empty() && (p.leaves[0] == leaf || p.leaves[1] == leaf);
}

} // namespace voidpin
