#pragma once

#include "core/map/MapGeometry.h"
#include "core/map/space/PlaneSet.h"

#include <cstddef>
#include <vector>

namespace voidpin {

// Which side of a cut a point lying on it falls to.
enum class OnCut { Behind, InFront, Sealing };

// Whether a cut may slice a sliver off the space it cuts. qbsp3 (q2tools) and ericw-tools try
// each plane on the node's own space first (CheckPlaneAgainstVolume, brushbsp): a plane that
// leaves less than a tenth of a unit of it on one side, meets it in a polygon with fewer than
// three edges longer than `shortestEdge`, or leaves a part smaller than `smallestPart`, does
// not cut it. A node that no plane of its brushes may cut is a leaf, solid when any brush is
// in it, though it does not fill it (LeafNode): so two brushes a few hundredths apart leave no
// empty sliver between them.
struct SliverCuts {
    bool keepNodesWhole = false; // SDHLT and q3map2 build their trees otherwise
    double shortestEdge = 0.2;   // q2tools: WindingIsTiny's 0.2; ericw-tools 0.02
    double smallestPart = 0.02;  // q2tools: microvolume 0.02; ericw-tools 0
};

// The map's space cut by the planes of its sealing brushes, as the compilers cut it, until
// every piece is wholly inside a brush or wholly empty: the leaves a flood runs through.
class SpaceTree {
public:
    struct Node {
        int plane = -1;             // the cut; -1 for a leaf
        int children[2] = {-1, -1}; // the nodes in front of the cut and behind it
        bool solid = false;         // a leaf inside a brush
        bool isLeaf() const { return plane < 0; }
    };

    // Throws LeakMarkError "its brushes cut space into too many pieces" when the brushes
    // would cut space into more pieces than a map of any size needs.
    explicit SpaceTree(const std::vector<Brush>& brushes, const SliverCuts& slivers = {});

    const PlaneSet& planes() const { return m_planes; }
    const std::vector<Node>& nodes() const { return m_nodes; }
    static constexpr int kRoot = 0;
    // The void beyond the box round the world: a node of its own, in no place in the tree.
    static constexpr int kOutside = 1;
    // The bounds of the brushes; no brush, no bounds.
    bool hasBrushes() const { return m_hasBrushes; }
    const Box& bounds() const { return m_bounds; }
    // The box round the world: the brushes' bounds, `margin` out on every side.
    Box worldBox(double margin) const;

    // The leaf that holds the point. A point on a cut goes behind it, in front of it, or to
    // whichever side is solid, by the compiler's rule.
    int leafAt(const Vec3& point, OnCut onCut = OnCut::Behind) const;

    // The leaves the segment from `from` to `to` passes, in order from `from`, each given to
    // `visit` until it returns false. A stretch along a cut goes to the side behind it.
    template <typename Visit> void leavesAlong(const Vec3& from, const Vec3& to, Visit visit) const;

    // Cuts an empty leaf further along planes square to the axes, at the given places that lie
    // inside its bounds (a grid of at most kMostRefinedPieces pieces). The flood passes
    // the pieces as it passed the leaf; only where a parting of the space runs can change.
    // False when no place lies inside.
    bool refineLeaf(int leaf, const Box& bounds, std::vector<double> (&at)[3]);
    static constexpr std::size_t kMostRefinedPieces = 512;

    // A base winding this large covers the whole of the brushes' world.
    double windingExtent() const { return m_extent; }

    // Beyond this many pieces the brushes are taken for a map no editor makes.
    static constexpr std::size_t kMostPieces = 3'000'000;

private:
    struct Build;
    // From the node down, a point on a cut going to the solid side when there is one.
    int descendFrom(int node, const Vec3& point) const;
    void mergeSolid();
    void splitAlong(int node, std::vector<double> (&at)[3]);

    PlaneSet m_planes;
    std::vector<Node> m_nodes;
    Box m_bounds;
    bool m_hasBrushes = false;
    double m_extent = 1;
};

template <typename Visit>
void SpaceTree::leavesAlong(const Vec3& from, const Vec3& to, Visit visit) const {
    struct Stretch {
        int node;
        Vec3 a, b;
    };
    // The far part of a cut stretch waits on the stack under the near part's nodes, so the
    // leaves come in order.
    std::vector<Stretch> stack{{kRoot, from, to}};
    while (!stack.empty()) {
        const Stretch s = stack.back();
        stack.pop_back();
        const Node& n = m_nodes[static_cast<std::size_t>(s.node)];
        if (n.isLeaf()) {
            if (!visit(s.node))
                return;
            continue;
        }
        const Plane& plane = m_planes[n.plane];
        const double da = plane.signedDistance(s.a);
        const double db = plane.signedDistance(s.b);
        if ((da > 0 && db >= 0) || (da >= 0 && db > 0)) {
            stack.push_back({n.children[0], s.a, s.b});
        } else if (da <= 0 && db <= 0) {
            stack.push_back({n.children[1], s.a, s.b});
        } else {
            const Vec3 middle = s.a + (s.b - s.a) * (da / (da - db));
            const int nearSide = da > 0 ? 0 : 1;
            stack.push_back({n.children[1 - nearSide], middle, s.b});
            stack.push_back({n.children[nearSide], s.a, middle});
        }
    }
}

} // namespace voidpin
