#include "core/map/leak/FloodedSpace.h"
#include "core/map/leak/Looks.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace voidpin::leak {
namespace {

// Openings whose polygons come this near each other are parts of one hole.
constexpr double kSameHole = 1.0;
// Openings whose planes' normals meet at a smaller angle than this (its cosine) face the
// same way.
constexpr double kSameFacing = 0.999;
// An opening whose area falls short of its bounds' by more than this share has brushes
// standing in it.
constexpr double kCutInto = 1e-3;

bool boxesMeet(const Box& a, const Box& b, double gap) {
    for (int axis = 0; axis < 3; ++axis)
        if (a.min[axis] > b.max[axis] + gap || b.min[axis] > a.max[axis] + gap)
            return false;
    return true;
}

// Across the opening toward the parting's void side: the plane's normal points into the leaf
// in front of it.
Vec3 towardVoid(const SpacePortals::Portal& cut, const Parting& parting) {
    return parting.voidSide[static_cast<std::size_t>(cut.leaves[0])] ? cut.plane.normal
                                                                     : cut.plane.normal * -1.0;
}

int findRoot(std::vector<int>& parent, int i) {
    while (parent[static_cast<std::size_t>(i)] != i) {
        parent[static_cast<std::size_t>(i)] =
            parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(i)])];
        i = parent[static_cast<std::size_t>(i)];
    }
    return i;
}

// Of the openings, each a box and gathered (in `parent`) into panels that each face one way,
// the panels that are pieces of one hole, gathered further. A panel half of whose rim or more runs
// along the panels it touches, facing other ways, is a piece of their hole (a step of the parting
// through a thick brush); one no wider than a wall is thick is a side of the hole of the
// panel it runs along most (the side of a missing brush); any other has walls round it,
// and is an opening of its own.
void joinSidesAndSteps(const std::vector<Box>& boxes, std::vector<int>& parent) {
    const std::size_t count = boxes.size();
    std::vector<Box> panelBox = boxes;
    for (std::size_t i = 0; i < count; ++i) {
        const auto r = static_cast<std::size_t>(findRoot(parent, static_cast<int>(i)));
        for (int axis = 0; axis < 3; ++axis) {
            panelBox[r].min[axis] = std::min(panelBox[r].min[axis], boxes[i].min[axis]);
            panelBox[r].max[axis] = std::max(panelBox[r].max[axis], boxes[i].max[axis]);
        }
    }
    std::vector<int> panels;
    for (std::size_t i = 0; i < count; ++i)
        if (findRoot(parent, static_cast<int>(i)) == static_cast<int>(i))
            panels.push_back(static_cast<int>(i));
    const auto extents = [&](std::size_t panel, double(&e)[3]) {
        const Box& box = panelBox[panel];
        e[0] = box.max.x - box.min.x;
        e[1] = box.max.y - box.min.y;
        e[2] = box.max.z - box.min.z;
        std::sort(e, e + 3);
    };
    // How long the edge is along which two panels meet.
    const auto shared = [&](std::size_t a, std::size_t b) {
        double longest = 0;
        for (int axis = 0; axis < 3; ++axis)
            longest = std::max(longest, std::min(panelBox[a].max[axis], panelBox[b].max[axis]) -
                                            std::max(panelBox[a].min[axis], panelBox[b].min[axis]));
        return longest;
    };
    std::vector<char> thin(count, 0);
    for (const int panel : panels) {
        double e[3];
        extents(static_cast<std::size_t>(panel), e);
        thin[static_cast<std::size_t>(panel)] = e[1] <= kThickestWall;
    }
    // The rim a panel shares with the wider panels it touches; sides are not counted.
    std::vector<std::vector<std::size_t>> touching(count);
    std::vector<double> rimShared(count, 0.0);
    for (std::size_t a = 0; a < panels.size(); ++a)
        for (std::size_t b = a + 1; b < panels.size(); ++b) {
            const auto pa = static_cast<std::size_t>(panels[a]);
            const auto pb = static_cast<std::size_t>(panels[b]);
            if (!boxesMeet(panelBox[pa], panelBox[pb], kSameHole))
                continue;
            touching[pa].push_back(pb);
            touching[pb].push_back(pa);
            if (!thin[pb])
                rimShared[pa] += shared(pa, pb);
            if (!thin[pa])
                rimShared[pb] += shared(pa, pb);
        }
    std::vector<int> joined(parent);
    const auto join = [&](std::size_t a, std::size_t b) {
        joined[static_cast<std::size_t>(findRoot(joined, static_cast<int>(a)))] =
            findRoot(joined, static_cast<int>(b));
    };
    for (const int panel : panels) {
        const auto p = static_cast<std::size_t>(panel);
        if (touching[p].empty())
            continue;
        double e[3];
        extents(p, e);
        if (!thin[p] && rimShared[p] >= e[1] + e[2]) {
            for (const std::size_t other : touching[p])
                if (!thin[other])
                    join(p, other);
        } else if (thin[p]) {
            // A side goes with the other sides it touches and with the one wider panel it
            // runs along most, not with every one it touches.
            std::optional<std::size_t> along;
            for (const std::size_t other : touching[p]) {
                if (thin[other])
                    join(p, other);
                else if (!along || shared(p, other) > shared(p, *along))
                    along = other;
            }
            if (along)
                join(p, *along);
        }
    }
    parent = std::move(joined);
}

} // namespace

// A hole square to an axis, with walls all round its rim on the void's side too, is where
// those walls end: a missing wall of a sky hull parts the space at the nearest face across
// the hull, or a missing roof mid-way down the room's walls, where the portals allow; the
// opening is where the walls round it stop.
void FloodedSpace::moveToMouth(LeakHole& hole, int portal, const Parting& parting) const {
    int axis = -1;
    for (int a = 0; a < 3; ++a)
        if (hole.box.max[a] - hole.box.min[a] < 0.5)
            axis = axis < 0 ? a : 3;
    if (axis < 0 || axis > 2)
        return;
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    if (hole.box.max[u] - hole.box.min[u] < 1 || hole.box.max[v] - hole.box.min[v] < 1)
        return;
    // An opening as wide as its bounds is an opening's own edge; one that brushes standing in
    // it cut into lies where their faces happen to cross the way out.
    const double across = (hole.box.max[u] - hole.box.min[u]) * (hole.box.max[v] - hole.box.min[v]);
    if (hole.area >= across * (1 - kCutInto))
        return;
    const double toVoid =
        towardVoid(m_portals.portals()[static_cast<std::size_t>(portal)], parting)[axis] > 0 ? 1.0
                                                                                             : -1.0;
    // Points just beyond the rim, along each of its four sides.
    constexpr int kAlongEachSide = 8;
    std::vector<Vec3> rim;
    for (int i = 0; i < kAlongEachSide; ++i) {
        const double t = (i + 0.5) / kAlongEachSide;
        Vec3 p = hole.centre;
        p[u] = hole.box.min[u] + t * (hole.box.max[u] - hole.box.min[u]);
        p[v] = hole.box.min[v] - 1;
        rim.push_back(p);
        p[v] = hole.box.max[v] + 1;
        rim.push_back(p);
        p[v] = hole.box.min[v] + t * (hole.box.max[v] - hole.box.min[v]);
        p[u] = hole.box.min[u] - 1;
        rim.push_back(p);
        p[u] = hole.box.max[u] + 1;
        rim.push_back(p);
    }
    const Box& bounds = m_tree.bounds();
    const double start = hole.box.min[axis];
    const double room = toVoid > 0 ? bounds.max[axis] - start : start - bounds.min[axis];
    const auto solidAt = [&](Vec3 p, double offset) {
        p[axis] = start + toVoid * offset;
        return !empty(m_tree.leafAt(p));
    };
    // Each unit's slab on from the hole: walled when every point round the rim is in a wall
    // half way through it, and the hole's middle is not.
    double moved = 0;
    while (moved + 1 <= room) {
        const bool walled = std::all_of(rim.begin(), rim.end(),
                                        [&](const Vec3& p) { return solidAt(p, moved + 0.5); });
        if (!walled || solidAt(hole.centre, moved + 0.5))
            break;
        moved += 1;
    }
    hole.centre[axis] += toVoid * moved;
    hole.box.min[axis] += toVoid * moved;
    hole.box.max[axis] += toVoid * moved;
}

// The share of the looks out of the hole, over the void's side of its opening, that reach the
// box round the world with no wall in the way.
double FloodedSpace::outwardLooksOpen(const LeakHole& hole, int portal,
                                      const Parting& parting) const {
    const Vec3 out = towardVoid(m_portals.portals()[static_cast<std::size_t>(portal)], parting);
    const Box worldBox = m_tree.worldBox(m_rules.margin);
    const Vec3 from = hole.centre + out;
    int outward = 0, open = 0;
    for (const Vec3& direction : LookDirections()) {
        if (dot(direction, out) <= 0)
            continue;
        ++outward;
        bool wall = false;
        m_tree.leavesAlong(from, ExitOfBox(from, direction, worldBox), [&](int at) {
            wall = !empty(at);
            return !wall;
        });
        open += !wall;
    }
    return outward > 0 ? static_cast<double>(open) / outward : 0;
}

// Each entity's part of the map on the near side of the cut.
Parts FloodedSpace::parts(const Parting& parting) const {
    Parts parts;
    parts.ofLeaf.assign(m_places, -1);
    const auto onVoidSide = [&](int leaf) {
        return parting.voidSide[static_cast<std::size_t>(leaf)] != 0;
    };
    for (std::size_t leaf = 0; leaf < m_places; ++leaf) {
        if (parts.ofLeaf[leaf] >= 0 || m_entitiesIn[leaf] == 0 || !inLeak(static_cast<int>(leaf)) ||
            onVoidSide(static_cast<int>(leaf)))
            continue;
        const int number = static_cast<int>(parts.entities.size());
        parts.entities.push_back(0);
        std::vector<int> queue{static_cast<int>(leaf)};
        parts.ofLeaf[leaf] = number;
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const int at = queue[head];
            parts.entities.back() += m_entitiesIn[static_cast<std::size_t>(at)];
            for (const int p : m_portals.portalsOf(at)) {
                const int to = across(p, at);
                if (to < 0 || parts.ofLeaf[static_cast<std::size_t>(to)] >= 0 || onVoidSide(to))
                    continue;
                parts.ofLeaf[static_cast<std::size_t>(to)] = number;
                queue.push_back(to);
            }
        }
    }
    return parts;
}

// The parting's openings gathered into holes where they touch, each with the entities that
// reach the void through it.
void FloodedSpace::holes(const Parting& parting, std::vector<LeakHole>& holes) const {
    const std::vector<int>& cut = parting.cut;
    std::vector<Box> boxes;
    for (const int p : cut)
        boxes.push_back(WindingBounds(m_portals.portals()[static_cast<std::size_t>(p)].winding));
    const auto facing = [&](std::size_t i) {
        return m_portals.portals()[static_cast<std::size_t>(cut[i])].plane.normal;
    };
    // Openings that touch are pieces of one hole when they face the same way: a missing wall
    // and the missing roof beside it meet at an edge, and are two holes.
    std::vector<int> parent(cut.size());
    std::iota(parent.begin(), parent.end(), 0);
    for (std::size_t i = 0; i < cut.size(); ++i)
        for (std::size_t j = i + 1; j < cut.size(); ++j)
            if (boxesMeet(boxes[i], boxes[j], kSameHole) &&
                std::fabs(dot(facing(i), facing(j))) >= kSameFacing)
                parent[static_cast<std::size_t>(findRoot(parent, static_cast<int>(i)))] =
                    findRoot(parent, static_cast<int>(j));
    joinSidesAndSteps(boxes, parent);

    const Parts parted = parts(parting);
    const std::vector<int>& part = parted.ofLeaf;
    const std::vector<int>& partEntities = parted.entities;

    std::vector<int> holeOf(cut.size(), -1);
    std::vector<int> firstPortal;
    const std::size_t first = holes.size();
    for (std::size_t i = 0; i < cut.size(); ++i) {
        const int root = findRoot(parent, static_cast<int>(i));
        if (holeOf[static_cast<std::size_t>(root)] < 0) {
            holeOf[static_cast<std::size_t>(root)] = static_cast<int>(holes.size() - first);
            holes.push_back(LeakHole{{}, boxes[i], 0, 0, 0, {}});
            firstPortal.push_back(cut[i]);
        }
        holeOf[i] = holeOf[static_cast<std::size_t>(root)];
    }
    const std::size_t count = holes.size() - first;
    std::vector<std::vector<int>> partsOfHole(count);
    std::vector<Vec3> weighted(count);
    for (std::size_t i = 0; i < cut.size(); ++i) {
        const auto h = static_cast<std::size_t>(holeOf[i]);
        LeakHole& hole = holes[first + h];
        const auto& portal = m_portals.portals()[static_cast<std::size_t>(cut[i])];
        const double area = WindingArea(portal.winding);
        hole.area += area;
        hole.opening.push_back(
            OpeningPiece{std::vector<Vec3>(portal.winding.begin(), portal.winding.end()),
                         towardVoid(portal, parting)});
        weighted[h] = weighted[h] + WindingCentre(portal.winding) * area;
        for (int axis = 0; axis < 3; ++axis) {
            hole.box.min[axis] = std::min(hole.box.min[axis], boxes[i].min[axis]);
            hole.box.max[axis] = std::max(hole.box.max[axis], boxes[i].max[axis]);
        }
        for (const int leaf : portal.leaves) {
            const int number = part[static_cast<std::size_t>(leaf)];
            if (number >= 0 && std::find(partsOfHole[h].begin(), partsOfHole[h].end(), number) ==
                                   partsOfHole[h].end())
                partsOfHole[h].push_back(number);
        }
    }
    for (std::size_t h = 0; h < count; ++h) {
        LeakHole& hole = holes[first + h];
        hole.centre =
            hole.area > 0 ? weighted[h] * (1.0 / hole.area) : (hole.box.min + hole.box.max) * 0.5;
        for (const int number : partsOfHole[h])
            hole.entities += partEntities[static_cast<std::size_t>(number)];
        moveToMouth(hole, firstPortal[h], parting);
        hole.ontoOpenVoid = outwardLooksOpen(hole, firstPortal[h], parting);
    }
    // Openings that close in only space no entity stands in are no hole of the leak: the
    // parting took them for the room they close in.
    holes.erase(std::remove_if(holes.begin() + static_cast<long>(first), holes.end(),
                               [](const LeakHole& hole) { return hole.entities == 0; }),
                holes.end());
}

} // namespace voidpin::leak
