#include "core/map/space/SpaceTree.h"

#include "core/error/LeakMarkError.h"
#include "core/map/space/Winding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace voidpin {
namespace {

// A brush, or the part of one a cut left, lies on one side of a cut when none of it reaches
// further than this past the cut's plane.
constexpr double kSideTolerance = 0.1;
// Corners this near a plane are on it when a face is cut.
constexpr double kCutTolerance = 0.001;
// A part of a brush smaller than this after a cut is a sliver of the cut: the brush stays
// whole on the other side, as the compilers keep it.
constexpr double kSmallestPart = 1.0;

struct Side {
    int plane = 0;       // facing out of the brush
    bool onNode = false; // on a cut already made: not to be cut along again
    Winding winding;
};

struct Piece {
    std::vector<Side> sides;
    Box bounds;
};

Box boundsOf(const std::vector<Side>& sides) {
    BoxRound round;
    for (const Side& side : sides)
        for (const Vec3& p : side.winding)
            round.add(p);
    return round.box;
}

double volumeOf(const Piece& piece, const PlaneSet& planes) {
    if (piece.sides.empty() || piece.sides[0].winding.empty())
        return 0;
    const Vec3 apex = piece.sides[0].winding[0];
    double volume = 0;
    for (const Side& side : piece.sides)
        volume += -planes[side.plane].signedDistance(apex) * WindingArea(side.winding) / 3.0;
    return volume;
}

// The space a node holds, when the compiler weighs its cuts against it: a convex polyhedron,
// each face on a plane facing out of it. It starts as the box round the brushes, this far out
// of them (ericw-tools' SIDESPACE; q2tools' blocks reach further, to the same effect).
constexpr double kCellMargin = 24;

struct Cell {
    std::vector<Plane> planes;
    std::vector<Winding> windings;
};

Cell boxCell(const Box& box, double extent) {
    Cell cell;
    for (int axis = 0; axis < 3; ++axis)
        for (const double sign : {1.0, -1.0}) {
            Plane plane;
            plane.normal[axis] = sign;
            plane.distance = sign > 0 ? box.max[axis] : -box.min[axis];
            cell.planes.push_back(plane);
        }
    for (const Plane& plane : cell.planes) {
        Winding winding = BaseWinding(plane, extent);
        for (const Plane& other : cell.planes)
            if (&other != &plane)
                ClipBehindInPlace(winding, other, 0);
        cell.windings.push_back(std::move(winding));
    }
    return cell;
}

double cellVolume(const Cell& cell) {
    if (cell.windings.empty() || cell.windings[0].empty())
        return 0;
    const Vec3 apex = cell.windings[0][0];
    double volume = 0;
    for (std::size_t i = 0; i < cell.planes.size(); ++i)
        volume += -cell.planes[i].signedDistance(apex) * WindingArea(cell.windings[i]) / 3.0;
    return volume;
}

// Splits the node's space along the plane as qbsp3 and ericw-tools split a brush
// (CheckPlaneAgainstVolume, SplitBrush): false, and no parts, when the plane would slice off
// a sliver of it by their rule. parts[0] lies in front of the plane, parts[1] behind it.
bool splitCell(const Cell& cell, const Plane& plane, const SliverCuts& rule, double extent,
               Cell (&parts)[2]) {
    double front = 0, back = 0;
    for (const Winding& winding : cell.windings)
        for (const Vec3& p : winding) {
            const double d = plane.signedDistance(p);
            front = std::max(front, d);
            back = std::min(back, d);
        }
    if (front < kSideTolerance || back > -kSideTolerance)
        return false;
    Winding middle = BaseWinding(plane, extent);
    for (const Plane& side : cell.planes) {
        ClipBehindInPlace(middle, side, 0);
        if (middle.empty())
            break;
    }
    if (middle.size() < 3 || WindingIsTiny(middle, rule.shortestEdge))
        return false;
    for (Cell& part : parts) {
        part.planes.clear();
        part.windings.clear();
    }
    for (std::size_t i = 0; i < cell.planes.size(); ++i) {
        Winding w[2];
        SplitWinding(cell.windings[i], plane, 0, w[0], w[1]);
        for (int j = 0; j < 2; ++j)
            if (w[j].size() >= 3) {
                parts[j].planes.push_back(cell.planes[i]);
                parts[j].windings.push_back(std::move(w[j]));
            }
    }
    if (parts[0].planes.size() < 3 || parts[1].planes.size() < 3)
        return false;
    parts[0].planes.push_back(Plane{plane.normal * -1.0, -plane.distance});
    parts[0].windings.push_back(middle.reversed());
    parts[1].planes.push_back(plane);
    parts[1].windings.push_back(std::move(middle));
    return cellVolume(parts[0]) >= rule.smallestPart && cellVolume(parts[1]) >= rule.smallestPart;
}

bool isWhole(const Piece& piece) {
    for (const Side& side : piece.sides)
        if (!side.onNode)
            return false;
    return true;
}

} // namespace

struct SpaceTree::Build {
    Build(SpaceTree& cut, const SliverCuts& rule) : tree(cut), slivers(rule) {}

    SpaceTree& tree;
    SliverCuts slivers;
    static constexpr std::size_t kCountedPieces = 2048;
    std::size_t piecesMade = 0;

    struct Work {
        int node;
        std::vector<Piece> pieces;
        Cell cell; // its space, when the cuts are weighed against it
    };

    void countPiece() {
        if (++piecesMade > kMostPieces)
            throw LeakMarkError("its brushes cut space into too many pieces");
    }

    bool pieceOf(const Brush& brush, Piece& piece) {
        std::vector<int> numbers;
        numbers.reserve(brush.planes.size());
        for (const Plane& plane : brush.planes) {
            const int number = tree.m_planes.find(plane);
            if (std::find(numbers.begin(), numbers.end(), number) != numbers.end())
                continue;
            if (std::find(numbers.begin(), numbers.end(), number ^ 1) != numbers.end())
                return false; // two faces on one plane facing apart: no solid between them
            numbers.push_back(number);
        }
        piece.sides.reserve(numbers.size());
        for (const int number : numbers) {
            Winding winding = BaseWinding(tree.m_planes[number], tree.m_extent);
            for (const int other : numbers) {
                if (other == number)
                    continue;
                ClipBehindInPlace(winding, tree.m_planes[other], kCutTolerance);
                if (winding.empty())
                    break;
            }
            if (winding.size() >= 3)
                piece.sides.push_back(Side{number, false, std::move(winding)});
        }
        if (piece.sides.size() < 4)
            return false;
        piece.bounds = boundsOf(piece.sides);
        return volumeOf(piece, tree.m_planes) >= kSmallestPart;
    }

    // Where the piece lies from the plane: 1 in front, -1 behind, 0 across it.
    int sideOf(const Piece& piece, int number) const {
        const Plane& plane = tree.m_planes[number];
        const int axis = tree.m_planes.axisOf(number);
        if (axis < 3) {
            const double sign = plane.normal[axis];
            const double low = sign * (sign > 0 ? piece.bounds.min[axis] : piece.bounds.max[axis]);
            const double high = sign * (sign > 0 ? piece.bounds.max[axis] : piece.bounds.min[axis]);
            if (high - plane.distance < kSideTolerance)
                return -1;
            if (low - plane.distance > -kSideTolerance)
                return 1;
            return 0;
        }
        // The box's corners first, which usually settle it.
        double boxLow = -plane.distance, boxHigh = -plane.distance;
        for (int a = 0; a < 3; ++a) {
            const double x = plane.normal[a] * piece.bounds.min[a];
            const double y = plane.normal[a] * piece.bounds.max[a];
            boxLow += std::min(x, y);
            boxHigh += std::max(x, y);
        }
        if (boxHigh < kSideTolerance)
            return -1;
        if (boxLow > -kSideTolerance)
            return 1;
        double high = -1e300, low = 1e300;
        for (const Side& side : piece.sides)
            for (const Vec3& p : side.winding) {
                const double d = plane.signedDistance(p);
                high = std::max(high, d);
                low = std::min(low, d);
            }
        if (high < kSideTolerance)
            return -1;
        if (low > -kSideTolerance)
            return 1;
        return 0;
    }

    // Cuts the piece along the plane into the part in front and the part behind, either of
    // which may come out empty.
    void cut(Piece&& piece, int number, std::vector<Piece>& front, std::vector<Piece>& back) {
        const int side = sideOf(piece, number);
        if (side != 0) {
            (side > 0 ? front : back).push_back(std::move(piece));
            return;
        }
        const Plane& plane = tree.m_planes[number];
        Winding middle = BaseWinding(plane, tree.m_extent);
        for (const Side& s : piece.sides) {
            if ((s.plane >> 1) == (number >> 1))
                continue;
            ClipBehindInPlace(middle, tree.m_planes[s.plane], 0);
            if (middle.empty())
                break;
        }
        if (middle.size() < 3 || WindingIsTiny(middle)) {
            (mostlyInFront(piece, plane) ? front : back).push_back(std::move(piece));
            return;
        }
        Piece parts[2];
        parts[0].sides.reserve(piece.sides.size() + 1);
        parts[1].sides.reserve(piece.sides.size() + 1);
        for (const Side& s : piece.sides) {
            Winding w[2];
            const int lies = WindingSide(s.winding, plane, kCutTolerance);
            if (lies == 0)
                SplitWinding(s.winding, plane, kCutTolerance, w[0], w[1]);
            else if (lies != 2)
                w[lies == 1 ? 0 : 1] = s.winding;
            if (w[0].empty() && w[1].empty())
                continue;
            for (int i = 0; i < 2; ++i)
                if (w[i].size() >= 3)
                    parts[i].sides.push_back(Side{s.plane, s.onNode, std::move(w[i])});
        }
        Winding turned = middle.reversed();
        parts[0].sides.push_back(Side{number ^ 1, true, std::move(turned)});
        parts[1].sides.push_back(Side{number, true, std::move(middle)});
        bool kept[2];
        for (int i = 0; i < 2; ++i) {
            parts[i].bounds = boundsOf(parts[i].sides);
            kept[i] =
                parts[i].sides.size() >= 4 && volumeOf(parts[i], tree.m_planes) >= kSmallestPart;
        }
        if (!kept[0] || !kept[1]) {
            if (kept[0] || kept[1])
                (kept[0] ? front : back).push_back(std::move(piece));
            return;
        }
        countPiece();
        front.push_back(std::move(parts[0]));
        back.push_back(std::move(parts[1]));
    }

    static bool mostlyInFront(const Piece& piece, const Plane& plane) {
        double high = 0, low = 0;
        for (const Side& side : piece.sides)
            for (const Vec3& p : side.winding) {
                const double d = plane.signedDistance(p);
                high = std::max(high, d);
                low = std::min(low, d);
            }
        return high > -low;
    }

    // The cut that splits fewest pieces, keeps the two sides nearest in size and lies along
    // most faces, one along an axis when it does about as well: the compilers' choice, in
    // time that grows with the pieces as n log n for the cuts along an axis.
    struct Candidate {
        int plane;
        int facing; // faces of the pieces on it, not yet on a cut
    };

    // Counts of the faces on each plane, kept between nodes and cleared after each use, and
    // the other lists a choice of cut needs, kept so that a node costs no allocation.
    std::vector<int> facingCount;
    std::vector<int> touched;
    std::vector<Candidate> axial, slanted;
    std::vector<double> lows[3], highs[3];
    // Every cut weighed, with its value, when the best may not cut the node's space.
    std::vector<std::pair<long, int>> ranked;

    // The cut, and the node's space cut by it into `parts`; -1 when no plane of the pieces may
    // cut the space (then the node is a solid leaf).
    int chooseCut(const std::vector<Piece>& pieces, const Cell& cell, Cell (&parts)[2]) {
        if (facingCount.size() < tree.m_planes.size())
            facingCount.resize(tree.m_planes.size(), 0);
        for (const Piece& piece : pieces)
            for (const Side& side : piece.sides)
                if (!side.onNode) {
                    const int plane = side.plane & ~1;
                    if (facingCount[static_cast<std::size_t>(plane)]++ == 0)
                        touched.push_back(plane);
                }
        std::sort(touched.begin(), touched.end());
        axial.clear();
        slanted.clear();
        for (const int plane : touched) {
            Candidate candidate{plane, facingCount[static_cast<std::size_t>(plane)]};
            facingCount[static_cast<std::size_t>(plane)] = 0;
            (tree.m_planes.axisOf(plane) < 3 ? axial : slanted).push_back(candidate);
        }
        touched.clear();

        // In a crowded node the sides are counted on an even spread of its pieces, scaled
        // up: the choice differs little, and the time stays near-linear in the pieces.
        const long n = static_cast<long>(pieces.size());
        const std::size_t spread =
            pieces.size() > kCountedPieces ? pieces.size() / kCountedPieces : 1;
        const long counted = static_cast<long>((pieces.size() + spread - 1) / spread);
        long best = 0;
        int chosen = -1;
        ranked.clear();
        const auto weigh = [&](const Candidate& c, long front, long back, long bonus) {
            front = front * n / counted;
            back = back * n / counted;
            const long splits = std::max(0L, n - front - back);
            const long value = 5L * c.facing - 5L * splits - std::labs(front - back) + bonus;
            if (slivers.keepNodesWhole)
                ranked.emplace_back(value, c.plane);
            if (chosen < 0 || value > best) {
                best = value;
                chosen = c.plane;
            }
        };

        if (!axial.empty()) {
            for (int axis = 0; axis < 3; ++axis) {
                lows[axis].clear();
                highs[axis].clear();
                for (std::size_t i = 0; i < pieces.size(); i += spread) {
                    lows[axis].push_back(pieces[i].bounds.min[axis]);
                    highs[axis].push_back(pieces[i].bounds.max[axis]);
                }
                std::sort(lows[axis].begin(), lows[axis].end());
                std::sort(highs[axis].begin(), highs[axis].end());
            }
            for (const Candidate& c : axial) {
                const int axis = tree.m_planes.axisOf(c.plane);
                const double d = tree.m_planes[c.plane].distance;
                const auto& lo = lows[axis];
                const auto& hi = highs[axis];
                const long back =
                    std::lower_bound(hi.begin(), hi.end(), d + kSideTolerance) - hi.begin();
                const long front =
                    lo.end() - std::upper_bound(lo.begin(), lo.end(), d - kSideTolerance);
                weigh(c, front, back, 5);
            }
        }

        // A slanted cut is weighed against every piece: in a crowded node, against a spread
        // of them only, enough to choose well in bounded time.
        constexpr long kWeighings = 400'000;
        const std::size_t most =
            std::max<std::size_t>(8, static_cast<std::size_t>(kWeighings / std::max(1L, counted)));
        const std::size_t stride = slanted.size() > most ? slanted.size() / most : 1;
        for (std::size_t i = 0; i < slanted.size(); i += stride) {
            long front = 0, back = 0;
            for (std::size_t p = 0; p < pieces.size(); p += spread) {
                const int side = sideOf(pieces[p], slanted[i].plane);
                front += side > 0;
                back += side < 0;
            }
            weigh(slanted[i], front, back, 0);
        }
        if (!slivers.keepNodesWhole)
            return chosen;
        // The best that cuts the node's space by the compiler's rule; among equals, the first.
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [value, plane] : ranked)
            if (splitCell(cell, tree.m_planes[plane], slivers, tree.m_extent, parts))
                return plane;
        return -1;
    }

    void run(std::vector<Piece> all) {
        std::vector<Work> stack;
        Box box = tree.m_bounds;
        for (int axis = 0; axis < 3; ++axis) {
            box.min[axis] -= kCellMargin;
            box.max[axis] += kCellMargin;
        }
        stack.push_back(Work{kRoot, std::move(all),
                             slivers.keepNodesWhole ? boxCell(box, tree.m_extent) : Cell{}});
        while (!stack.empty()) {
            Work work = std::move(stack.back());
            stack.pop_back();
            bool solid = false;
            for (const Piece& piece : work.pieces)
                if (isWhole(piece)) {
                    solid = true;
                    break;
                }
            if (work.pieces.empty() || solid) {
                tree.m_nodes[static_cast<std::size_t>(work.node)].solid = solid;
                continue;
            }
            Cell parts[2];
            const int number = chooseCut(work.pieces, work.cell, parts);
            if (number < 0) {
                // No plane may cut this space further: the brushes in it fill it (LeafNode).
                tree.m_nodes[static_cast<std::size_t>(work.node)].solid = true;
                continue;
            }
            std::vector<Piece> sides[2];
            sides[0].reserve(work.pieces.size());
            sides[1].reserve(work.pieces.size());
            for (Piece& piece : work.pieces)
                cut(std::move(piece), number, sides[0], sides[1]);
            for (auto& list : sides)
                for (Piece& piece : list)
                    for (Side& side : piece.sides)
                        if ((side.plane >> 1) == (number >> 1))
                            side.onNode = true;
            const int children[2] = {static_cast<int>(tree.m_nodes.size()),
                                     static_cast<int>(tree.m_nodes.size()) + 1};
            tree.m_nodes.emplace_back();
            tree.m_nodes.emplace_back();
            if (tree.m_nodes.size() > kMostPieces)
                throw LeakMarkError("its brushes cut space into too many pieces");
            Node& node = tree.m_nodes[static_cast<std::size_t>(work.node)];
            node.plane = number;
            node.children[0] = children[0];
            node.children[1] = children[1];
            stack.push_back(Work{children[1], std::move(sides[1]), std::move(parts[1])});
            stack.push_back(Work{children[0], std::move(sides[0]), std::move(parts[0])});
        }
    }
};

SpaceTree::SpaceTree(const std::vector<Brush>& brushes, const SliverCuts& slivers) {
    double farthest = 0;
    for (const Brush& brush : brushes) {
        if (!m_hasBrushes)
            m_bounds = brush.bounds;
        m_hasBrushes = true;
        for (int axis = 0; axis < 3; ++axis) {
            m_bounds.min[axis] = std::min(m_bounds.min[axis], brush.bounds.min[axis]);
            m_bounds.max[axis] = std::max(m_bounds.max[axis], brush.bounds.max[axis]);
            farthest = std::max(
                {farthest, std::fabs(brush.bounds.min[axis]), std::fabs(brush.bounds.max[axis])});
        }
    }
    // Room for the world's bounds and the margin round them, with any base winding's
    // corners far outside.
    m_extent = 4 * (farthest + 1024);

    m_nodes.resize(2); // the root and the outside
    Build build{*this, slivers};
    std::vector<Piece> pieces;
    pieces.reserve(brushes.size());
    for (const Brush& brush : brushes) {
        Piece piece;
        if (build.pieceOf(brush, piece)) {
            build.countPiece();
            pieces.push_back(std::move(piece));
        }
    }
    build.run(std::move(pieces));
    mergeSolid();
}

// A node whose two sides are solid is solid as a whole: no flood enters it, and its inner cuts
// would only give portals between solid leaves.
void SpaceTree::mergeSolid() {
    // Children come after their parents in the list: from the end back, each node's children
    // are settled before it.
    for (std::size_t i = m_nodes.size(); i-- > 0;) {
        Node& node = m_nodes[i];
        if (node.isLeaf())
            continue;
        const Node& front = m_nodes[static_cast<std::size_t>(node.children[0])];
        const Node& back = m_nodes[static_cast<std::size_t>(node.children[1])];
        if (front.isLeaf() && back.isLeaf() && front.solid && back.solid)
            node = Node{-1, {-1, -1}, true};
    }
}

Box SpaceTree::worldBox(double margin) const {
    Box box = m_hasBrushes ? m_bounds : Box{};
    for (int axis = 0; axis < 3; ++axis) {
        box.min[axis] -= margin;
        box.max[axis] += margin;
    }
    return box;
}

int SpaceTree::leafAt(const Vec3& point, OnCut onCut) const {
    if (onCut == OnCut::Sealing)
        return descendFrom(kRoot, point);
    int node = kRoot;
    while (!m_nodes[static_cast<std::size_t>(node)].isLeaf()) {
        const Node& n = m_nodes[static_cast<std::size_t>(node)];
        const double d = m_planes[n.plane].signedDistance(point);
        node = n.children[d > 0 || (d == 0 && onCut == OnCut::InFront) ? 0 : 1];
    }
    return node;
}

int SpaceTree::descendFrom(int node, const Vec3& point) const {
    while (!m_nodes[static_cast<std::size_t>(node)].isLeaf()) {
        const Node& n = m_nodes[static_cast<std::size_t>(node)];
        const double d = m_planes[n.plane].signedDistance(point);
        if (d == 0) {
            const int front = descendFrom(n.children[0], point);
            return m_nodes[static_cast<std::size_t>(front)].solid
                       ? front
                       : descendFrom(n.children[1], point);
        }
        node = n.children[d > 0 ? 0 : 1];
    }
    return node;
}

} // namespace voidpin

namespace voidpin {

bool SpaceTree::refineLeaf(int leaf, const Box& bounds, std::vector<double> (&at)[3]) {
    const Node& node = m_nodes[static_cast<std::size_t>(leaf)];
    if (!node.isLeaf() || node.solid)
        return false;
    // Places a unit or more inside the leaf and a unit or more apart: a thinner piece would
    // give slivers of portals.
    std::size_t pieces = 1;
    for (int axis = 0; axis < 3; ++axis) {
        auto& places = at[axis];
        std::sort(places.begin(), places.end());
        std::vector<double> kept;
        for (const double place : places)
            if (place >= bounds.min[axis] + 1 && place <= bounds.max[axis] - 1 &&
                (kept.empty() || place - kept.back() >= 1))
                kept.push_back(place);
        places = std::move(kept);
        pieces *= places.size() + 1;
    }
    if (pieces == 1)
        return false;
    while (pieces > kMostRefinedPieces) {
        auto& most =
            *std::max_element(std::begin(at), std::end(at),
                              [](const auto& a, const auto& b) { return a.size() < b.size(); });
        std::vector<double> every;
        for (std::size_t i = 1; i < most.size(); i += 2)
            every.push_back(most[i]);
        pieces = pieces / (most.size() + 1) * (every.size() + 1);
        most = std::move(every);
    }
    splitAlong(leaf, at);
    return true;
}

void SpaceTree::splitAlong(int node, std::vector<double> (&at)[3]) {
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (at[a].size() > at[axis].size())
            axis = a;
    if (at[axis].empty())
        return;
    const std::size_t middle = at[axis].size() / 2;
    Plane plane;
    plane.normal[axis] = 1;
    plane.distance = at[axis][middle];
    const int number = m_planes.find(plane);
    const int front = static_cast<int>(m_nodes.size());
    m_nodes.emplace_back();
    m_nodes.emplace_back();
    Node& n = m_nodes[static_cast<std::size_t>(node)];
    n.plane = number;
    // The plane faces the positive way: its front holds the places beyond it.
    n.children[(number & 1) ? 1 : 0] = front;
    n.children[(number & 1) ? 0 : 1] = front + 1;
    std::vector<double> beyond[3], before[3];
    for (int a = 0; a < 3; ++a) {
        if (a == axis) {
            beyond[a].assign(at[a].begin() + static_cast<long>(middle) + 1, at[a].end());
            before[a].assign(at[a].begin(), at[a].begin() + static_cast<long>(middle));
        } else {
            beyond[a] = at[a];
            before[a] = at[a];
        }
    }
    splitAlong(front, beyond);
    splitAlong(front + 1, before);
}

} // namespace voidpin
