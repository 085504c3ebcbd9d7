#include "core/map/LeakCheck.h"

#include "core/map/MinCut.h"
#include "core/map/SpacePortals.h"
#include "core/map/SpaceTree.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <optional>
#include <utility>

namespace voidpin {
namespace {

// Openings whose polygons come this near each other are parts of one hole.
constexpr double kSameHole = 1.0;
// Dinkelbach's steps settle in a few; a bound keeps a strange map from taking long.
constexpr int kMostRatioSteps = 12;
// Times the leaves round the holes are cut finer before the holes are taken.
constexpr int kRefinements = 2;
// The wider partings: found by raising the worth of closed-in space by this factor a step.
constexpr double kWiderStep = 1.5;
constexpr int kMostWiderSteps = 40;
// An entity's surroundings are looked at along this many rays, evenly spread round it, from
// at most this many entities of a part of the map.
constexpr int kLooks = 64;
constexpr std::size_t kMostEntitiesLooked = 16;

// Directions spread evenly over the sphere (a Fibonacci lattice): none along an axis, where a
// ray could run along a wall's face.
const std::vector<Vec3>& lookDirections() {
    static const std::vector<Vec3> directions = [] {
        std::vector<Vec3> all;
        const double golden = 3.14159265358979323846 * (3.0 - std::sqrt(5.0));
        for (int i = 0; i < kLooks; ++i) {
            const double z = 1.0 - (2.0 * i + 1.0) / kLooks;
            const double r = std::sqrt(1.0 - z * z);
            all.push_back(Vec3{r * std::cos(golden * i), r * std::sin(golden * i), z});
        }
        return all;
    }();
    return directions;
}

bool inBox(const Vec3& p, const Box& box) {
    for (int axis = 0; axis < 3; ++axis)
        if (!(p[axis] >= box.min[axis] && p[axis] <= box.max[axis]))
            return false;
    return true;
}

// Where the ray from a point inside the box leaves it.
Vec3 exitOfBox(const Vec3& from, const Vec3& direction, const Box& box) {
    double t = 1e300;
    for (int axis = 0; axis < 3; ++axis) {
        if (direction[axis] > 0)
            t = std::min(t, (box.max[axis] - from[axis]) / direction[axis]);
        else if (direction[axis] < 0)
            t = std::min(t, (box.min[axis] - from[axis]) / direction[axis]);
    }
    return from + direction * std::max(0.0, t);
}

bool boxesMeet(const Box& a, const Box& b, double gap) {
    for (int axis = 0; axis < 3; ++axis)
        if (a.min[axis] > b.max[axis] + gap || b.min[axis] > a.max[axis] + gap)
            return false;
    return true;
}

int findRoot(std::vector<int>& parent, int i) {
    while (parent[static_cast<std::size_t>(i)] != i) {
        parent[static_cast<std::size_t>(i)] =
            parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(i)])];
        i = parent[static_cast<std::size_t>(i)];
    }
    return i;
}

// The parting of the entities from the void that closes in the most space for the width of
// its openings.
struct Parting {
    std::vector<char> voidSide; // by leaf
    std::vector<int> cut;       // portal numbers
    double area = 0;
    double volume = 0;
};

// The near side of a parting in connected parts, each holding entities.
struct Parts {
    std::vector<int> ofLeaf;   // the part of each leaf, -1 for none
    std::vector<int> entities; // by part
};

// One cutting of space into leaves and portals, flooded from the entities.
class FloodedSpace {
public:
    FloodedSpace(const SpaceTree& tree, const std::vector<FloodStart>& starts,
                 const FloodRules& rules)
        : m_tree(tree), m_portals(tree, rules.margin), m_starts(starts), m_rules(rules),
          m_setAside(starts.size(), 0) {
        flood();
    }

    // After the tree cut these leaves further: the portals cut among the new leaves, and the
    // flood made again.
    void refine(const std::vector<int>& leaves) {
        m_portals.refine(m_tree, leaves);
        flood();
    }

    const SpacePortals& portals() const { return m_portals; }
    int outside() const { return m_outside; }
    bool leaks() const { return m_leakingStart >= 0; }
    std::size_t leakingStart() const { return static_cast<std::size_t>(m_leakingStart); }
    std::size_t entitiesInEmptySpace() const { return m_entitiesInEmptySpace; }
    // Whether every empty leaf floods to the void: then no brush closes anything in.
    bool enclosesNothing() const {
        for (std::size_t leaf = 0; leaf < m_places; ++leaf) {
            const auto& node = m_tree.nodes()[leaf];
            if (node.isLeaf() && !node.solid && !inLeak(static_cast<int>(leaf)))
                return false;
        }
        return true;
    }
    // Whether an entity not set aside as outside reaches the void.
    bool leakingInside() const {
        for (std::size_t e = 0; e < m_starts.size(); ++e)
            if (!m_setAside[e] && m_entityLeaf[e] >= 0 && inLeak(m_entityLeaf[e]))
                return true;
        return false;
    }

    bool empty(int leaf) const {
        return leaf == m_outside || !m_tree.nodes()[static_cast<std::size_t>(leaf)].solid;
    }
    // The leaf across the portal, or -1 when the flood cannot pass it.
    int across(int portal, int from) const {
        const auto& p = m_portals.portals()[static_cast<std::size_t>(portal)];
        const int to = p.leaves[0] == from ? p.leaves[1] : p.leaves[0];
        return empty(to) && empty(from) ? to : -1;
    }
    // Whether the leaf shares the flood that reaches the outside.
    bool inLeak(int leaf) const {
        return m_reachedFrom[static_cast<std::size_t>(leaf)] ==
               m_reachedFrom[static_cast<std::size_t>(m_outside)];
    }

    // The entities that stand outside, by their number among the starts.
    std::vector<std::size_t> outsideStarts(const Parting& parting, const Box& worldBox) const;
    std::optional<std::vector<std::size_t>> allOutsideOfSealedMap(const Box& worldBox) const;
    // Entities outside are no source of a parting: the holes are the others'.
    void setAside(const std::vector<std::size_t>& starts) {
        for (const std::size_t e : starts)
            m_setAside[e] = 1;
        flood();
    }
    // The shortest way from the entity's place through the portals to the outside.
    std::vector<Vec3> pathFrom(std::size_t start) const;

    // From the first leaking entity, the way its flood took to the outside.
    std::vector<Vec3> path() const {
        std::vector<Vec3> backwards;
        for (int at = m_outside; m_cameThrough[static_cast<std::size_t>(at)] >= 0;) {
            const auto& p = m_portals.portals()[static_cast<std::size_t>(
                m_cameThrough[static_cast<std::size_t>(at)])];
            backwards.push_back(WindingCentre(p.winding));
            at = p.leaves[0] == at ? p.leaves[1] : p.leaves[0];
        }
        std::vector<Vec3> path{m_entityPoint[leakingStart()]};
        path.insert(path.end(), backwards.rbegin(), backwards.rend());
        return path;
    }

    Parting part() const;
    // Partings that close in more space than this one, each at wider openings, from the
    // nearest outward, until one would close in part of the void round the world.
    std::vector<Parting> widerThan(const Parting& parting) const;
    void holes(const Parting& parting, std::vector<LeakHole>& holes) const;
    Parts parts(const Parting& parting) const;
    // The leaves on either side of the openings of the partings.
    std::vector<int> leavesRound(const Parting& parting, const std::vector<Parting>& wider) const;

private:
    bool leaking(std::size_t start) const;
    template <class Behind>
    std::pair<int, int> lookAround(std::size_t start, const Box& worldBox, Behind behind,
                                   bool voidAtTheEnd = false) const;
    void flood();
    void measure() const;
    Parting partAt(double ratio) const;

    const SpaceTree& m_tree;
    SpacePortals m_portals;
    const std::vector<FloodStart>& m_starts;
    FloodRules m_rules;
    static constexpr int m_outside = SpaceTree::kOutside;
    std::size_t m_places = 0; // the tree's nodes, the outside among them
    std::vector<int> m_entityLeaf;
    std::vector<Vec3> m_entityPoint;
    std::vector<int> m_entitiesIn; // by leaf
    std::vector<int> m_reachedFrom;
    std::vector<int> m_cameThrough;
    int m_leakingStart = -1;
    std::size_t m_entitiesInEmptySpace = 0;
    std::vector<char> m_setAside; // by start: an entity outside, no source of a parting
    // The openings the flood may pass between leaves of the leak, their areas, and each
    // leaf's volume: measured once a flood.
    mutable std::vector<int> m_openings;
    mutable std::vector<double> m_openingArea;
    mutable std::vector<double> m_volume;
    mutable bool m_measured = false;
};

// Floods from every entity in empty space, in the map's order; the first whose flood reaches
// the outside is the one the compilers name.
void FloodedSpace::flood() {
    const std::vector<FloodStart>& starts = m_starts;
    const FloodRules& rules = m_rules;
    m_places = m_tree.nodes().size();
    m_measured = false;
    m_leakingStart = -1;
    m_entitiesInEmptySpace = 0;
    m_entityLeaf.assign(starts.size(), -1);
    m_entityPoint.resize(starts.size());
    m_entitiesIn.assign(m_places, 0);
    m_reachedFrom.assign(m_places, -1);
    m_cameThrough.assign(m_places, -1);
    for (std::size_t e = 0; e < starts.size(); ++e) {
        m_entityPoint[e] = starts[e].point;
        int leaf = m_tree.leafAt(m_entityPoint[e], rules.onCut);
        for (int x = -1; x <= 1 && starts[e].tryAround && !empty(leaf); ++x)
            for (int y = -1; y <= 1 && !empty(leaf); ++y) {
                m_entityPoint[e] = starts[e].point + Vec3{16.0 * x, 16.0 * y, 0};
                leaf = m_tree.leafAt(m_entityPoint[e], rules.onCut);
            }
        if (!empty(leaf))
            continue; // an entity in solid floods nothing
        m_entityLeaf[e] = leaf;
        if (!m_setAside[e])
            ++m_entitiesIn[static_cast<std::size_t>(leaf)];
        ++m_entitiesInEmptySpace;
        if (m_reachedFrom[static_cast<std::size_t>(leaf)] >= 0)
            continue; // flooded already, from an entity before it
        std::vector<int> queue{leaf};
        m_reachedFrom[static_cast<std::size_t>(leaf)] = static_cast<int>(e);
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const int at = queue[head];
            for (const int p : m_portals.portalsOf(at)) {
                const int to = across(p, at);
                if (to < 0 || m_reachedFrom[static_cast<std::size_t>(to)] >= 0)
                    continue;
                m_reachedFrom[static_cast<std::size_t>(to)] = static_cast<int>(e);
                m_cameThrough[static_cast<std::size_t>(to)] = p;
                queue.push_back(to);
            }
        }
        if (m_leakingStart < 0 &&
            m_reachedFrom[static_cast<std::size_t>(m_outside)] == static_cast<int>(e))
            m_leakingStart = static_cast<int>(e);
    }
}

// The narrowest parting first, then, while one closes in more space for its width, that one:
// Dinkelbach's steps, each a minimum cut in which every leaf left on the void's side costs its
// volume times the ratio reached. Of partings as good, the one nearest the void.
void FloodedSpace::measure() const {
    if (m_measured)
        return;
    m_measured = true;
    // A leaf's portals close it in, to solid leaves too: its volume is the sum over them.
    m_openings.clear();
    m_openingArea.clear();
    m_volume.assign(m_places, 0.0);
    for (std::size_t p = 0; p < m_portals.portals().size(); ++p) {
        const auto& portal = m_portals.portals()[p];
        if (portal.winding.empty())
            continue;
        const double area = WindingArea(portal.winding);
        const Vec3 centre = WindingCentre(portal.winding);
        for (int side = 0; side < 2; ++side) {
            const int leaf = portal.leaves[side];
            if (leaf == m_outside || !inLeak(leaf))
                continue;
            // Out of the leaf: against the plane's normal for the leaf in front of it.
            const double out = side == 0 ? -1.0 : 1.0;
            m_volume[static_cast<std::size_t>(leaf)] +=
                out * dot(portal.plane.normal, centre) * area / 3.0;
        }
        if (across(static_cast<int>(p), portal.leaves[0]) < 0 || !inLeak(portal.leaves[0]) ||
            !inLeak(portal.leaves[1]))
            continue;
        m_openings.push_back(static_cast<int>(p));
        m_openingArea.push_back(area);
    }
}

Parting FloodedSpace::part() const {
    measure();
    Parting parting = partAt(0);
    for (int step = 0; step < kMostRatioSteps && parting.volume > 0; ++step) {
        const double ratio = parting.area / parting.volume;
        Parting next = partAt(ratio);
        if (next.volume <= 0 || !(next.area / next.volume < ratio * (1 - 1e-9)))
            break;
        parting = std::move(next);
    }
    return parting;
}

std::vector<Parting> FloodedSpace::widerThan(const Parting& parting) const {
    std::vector<Parting> wider;
    if (parting.volume <= 0)
        return wider;
    double ratio = parting.area / parting.volume;
    double area = parting.area;
    for (int step = 0; step < kMostWiderSteps; ++step) {
        ratio *= kWiderStep;
        Parting next = partAt(ratio);
        if (next.area <= area)
            continue;
        const bool reachesWorldBox = std::any_of(next.cut.begin(), next.cut.end(), [&](int p) {
            const auto& leaves = m_portals.portals()[static_cast<std::size_t>(p)].leaves;
            return leaves[0] == m_outside || leaves[1] == m_outside;
        });
        if (reachesWorldBox)
            break;
        area = next.area;
        wider.push_back(std::move(next));
    }
    return wider;
}

Parting FloodedSpace::partAt(double ratio) const {
    const std::vector<int>& openings = m_openings;
    const std::vector<double>& openingArea = m_openingArea;
    const std::vector<double>& volume = m_volume;
    constexpr double kScale = 16; // widths in sixteenths of a square unit
    const int source = static_cast<int>(m_places);
    MinCut network(source + 1);
    for (std::size_t o = 0; o < openings.size(); ++o) {
        const auto& portal = m_portals.portals()[static_cast<std::size_t>(openings[o])];
        network.join(portal.leaves[0], portal.leaves[1],
                     std::max<std::int64_t>(1, std::llround(openingArea[o] * kScale)));
    }
    for (std::size_t leaf = 0; leaf < m_places; ++leaf) {
        if (!inLeak(static_cast<int>(leaf)) || static_cast<int>(leaf) == m_outside)
            continue;
        if (m_entitiesIn[leaf] > 0)
            network.lead(source, static_cast<int>(leaf), MinCut::kUnbounded);
        else if (ratio > 0)
            network.lead(source, static_cast<int>(leaf),
                         std::llround(std::max(0.0, volume[leaf]) * ratio * kScale));
    }
    network.part(source, m_outside);
    Parting parting;
    parting.voidSide.assign(m_places, 0);
    for (std::size_t leaf = 0; leaf < m_places; ++leaf) {
        parting.voidSide[leaf] = network.onSinkSide(static_cast<int>(leaf)) ? 1 : 0;
        if (!parting.voidSide[leaf] && inLeak(static_cast<int>(leaf)))
            parting.volume += std::max(0.0, volume[leaf]);
    }
    for (std::size_t o = 0; o < openings.size(); ++o)
        if (network.cut(static_cast<int>(o))) {
            parting.cut.push_back(openings[o]);
            parting.area += openingArea[o];
        }
    return parting;
}

std::vector<int> FloodedSpace::leavesRound(const Parting& parting,
                                           const std::vector<Parting>& wider) const {
    std::vector<int> leaves;
    const auto addRound = [&](const Parting& each) {
        for (const int p : each.cut)
            for (const int leaf : m_portals.portals()[static_cast<std::size_t>(p)].leaves)
                if (leaf != m_outside)
                    leaves.push_back(leaf);
    };
    addRound(parting);
    for (const Parting& each : wider)
        addRound(each);
    std::sort(leaves.begin(), leaves.end());
    leaves.erase(std::unique(leaves.begin(), leaves.end()), leaves.end());
    return leaves;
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

// Looks round the entity along rays spread evenly about it, each to the first wall it meets and
// through it: `behind(leaf)` tells what the ray finds past the wall, 1 closed-in space, -1 the
// void, 0 space it goes on through. With `voidAtTheEnd`, a ray that passed a wall and found
// nothing else before the box round the world found the void. Gives the looks that found
// closed-in space and those that found the void.
template <class Behind>
std::pair<int, int> FloodedSpace::lookAround(std::size_t start, const Box& worldBox, Behind behind,
                                             bool voidAtTheEnd) const {
    int closedIn = 0, open = 0;
    const Vec3& from = m_entityPoint[start];
    for (const Vec3& direction : lookDirections()) {
        bool inWall = false, passedWall = false;
        int verdict = 0;
        m_tree.leavesAlong(from, exitOfBox(from, direction, worldBox), [&](int at) {
            if (!empty(at)) {
                inWall = true;
                return true;
            }
            if (!inWall)
                return true;
            verdict = behind(at);
            inWall = false;
            passedWall = true;
            return verdict == 0;
        });
        if (verdict == 0 && passedWall && voidAtTheEnd)
            verdict = -1;
        closedIn += verdict > 0;
        open += verdict < 0;
    }
    return {closedIn, open};
}

bool FloodedSpace::leaking(std::size_t start) const {
    return m_entityLeaf[start] >= 0 && !m_setAside[start] && inLeak(m_entityLeaf[start]);
}

// Where every leaking entity stands outside a map otherwise sealed, no parting is needed to
// tell: each lies beyond the box round the world, or most rays from it that pass a wall come,
// through the void beyond, on space that the void does not reach, rather than on the box
// round the world. Nothing when one does not.
std::optional<std::vector<std::size_t>>
FloodedSpace::allOutsideOfSealedMap(const Box& worldBox) const {
    std::vector<std::size_t> outside;
    for (std::size_t e = 0; e < m_starts.size(); ++e) {
        if (!leaking(e))
            continue;
        if (inBox(m_entityPoint[e], worldBox)) {
            const auto [closedIn, open] = lookAround(
                e, worldBox, [&](int leaf) { return inLeak(leaf) ? 0 : 1; }, true);
            if (closedIn < open)
                return std::nullopt;
        }
        outside.push_back(e);
    }
    return outside;
}

// An entity stands outside when it lies beyond the box round the world, or when the walls
// round its part of the map have closed-in space behind them: the rest of the map, sealed
// or within another part, rather than the void. A ray from an entity of the part looks
// behind the first wall it meets (past more of the part itself, if that is what lies behind
// it); a part most of whose looks find closed-in space, or that no wall is near at all, stands
// outside.
std::vector<std::size_t> FloodedSpace::outsideStarts(const Parting& parting,
                                                     const Box& worldBox) const {
    const Parts parted = parts(parting);
    std::vector<int> closedIn(parted.entities.size(), 0), open(parted.entities.size(), 0);
    std::vector<std::size_t> looked(parted.entities.size(), 0);
    for (std::size_t e = 0; e < m_starts.size(); ++e) {
        if (!leaking(e) || !inBox(m_entityPoint[e], worldBox))
            continue;
        const int own = parted.ofLeaf[static_cast<std::size_t>(m_entityLeaf[e])];
        if (own < 0 || looked[static_cast<std::size_t>(own)] >= kMostEntitiesLooked)
            continue;
        ++looked[static_cast<std::size_t>(own)];
        const auto [c, o] = lookAround(e, worldBox, [&](int leaf) {
            if (parted.ofLeaf[static_cast<std::size_t>(leaf)] == own)
                return 0;
            return inLeak(leaf) && parting.voidSide[static_cast<std::size_t>(leaf)] ? -1 : 1;
        });
        closedIn[static_cast<std::size_t>(own)] += c;
        open[static_cast<std::size_t>(own)] += o;
    }
    std::vector<std::size_t> outside;
    for (std::size_t e = 0; e < m_starts.size(); ++e) {
        if (!leaking(e))
            continue;
        const int own = parted.ofLeaf[static_cast<std::size_t>(m_entityLeaf[e])];
        const bool walledOff = own >= 0 && closedIn[static_cast<std::size_t>(own)] >=
                                               open[static_cast<std::size_t>(own)];
        if (!inBox(m_entityPoint[e], worldBox) || walledOff)
            outside.push_back(e);
    }
    return outside;
}

std::vector<Vec3> FloodedSpace::pathFrom(std::size_t start) const {
    const int from = m_entityLeaf[start];
    std::vector<int> cameThrough(m_places, -1);
    std::vector<char> seen(m_places, 0);
    std::vector<int> queue{from};
    seen[static_cast<std::size_t>(from)] = 1;
    for (std::size_t head = 0; head < queue.size() && !seen[m_outside]; ++head) {
        const int at = queue[head];
        for (const int p : m_portals.portalsOf(at)) {
            const int to = across(p, at);
            if (to < 0 || seen[static_cast<std::size_t>(to)])
                continue;
            seen[static_cast<std::size_t>(to)] = 1;
            cameThrough[static_cast<std::size_t>(to)] = p;
            queue.push_back(to);
        }
    }
    std::vector<Vec3> backwards;
    for (int at = m_outside; at != from && cameThrough[static_cast<std::size_t>(at)] >= 0;) {
        const auto& p =
            m_portals
                .portals()[static_cast<std::size_t>(cameThrough[static_cast<std::size_t>(at)])];
        backwards.push_back(WindingCentre(p.winding));
        at = p.leaves[0] == at ? p.leaves[1] : p.leaves[0];
    }
    std::vector<Vec3> path{m_entityPoint[start]};
    path.insert(path.end(), backwards.rbegin(), backwards.rend());
    return path;
}

// The parting's openings gathered into holes where they touch, each with the entities that
// reach the void through it.
void FloodedSpace::holes(const Parting& parting, std::vector<LeakHole>& holes) const {
    const std::vector<int>& cut = parting.cut;
    std::vector<Box> boxes;
    for (const int p : cut)
        boxes.push_back(WindingBounds(m_portals.portals()[static_cast<std::size_t>(p)].winding));
    std::vector<int> parent(cut.size());
    std::iota(parent.begin(), parent.end(), 0);
    for (std::size_t i = 0; i < cut.size(); ++i)
        for (std::size_t j = i + 1; j < cut.size(); ++j)
            if (boxesMeet(boxes[i], boxes[j], kSameHole))
                parent[static_cast<std::size_t>(findRoot(parent, static_cast<int>(i)))] =
                    findRoot(parent, static_cast<int>(j));

    const Parts parted = parts(parting);
    const std::vector<int>& part = parted.ofLeaf;
    const std::vector<int>& partEntities = parted.entities;

    std::vector<int> holeOf(cut.size(), -1);
    const std::size_t first = holes.size();
    for (std::size_t i = 0; i < cut.size(); ++i) {
        const int root = findRoot(parent, static_cast<int>(i));
        if (holeOf[static_cast<std::size_t>(root)] < 0) {
            holeOf[static_cast<std::size_t>(root)] = static_cast<int>(holes.size() - first);
            holes.push_back(LeakHole{{}, boxes[i], 0, 0});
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
    }
    // Openings that close in only space no entity stands in are no hole of the leak: the
    // parting took them for the room they close in.
    holes.erase(std::remove_if(holes.begin() + static_cast<long>(first), holes.end(),
                               [](const LeakHole& hole) { return hole.entities == 0; }),
                holes.end());
}

// Where a leaf's neighbours change along each axis: the corners of its portals. A hole that a
// leaf reaches through shows there, where the walls round it end.
void neighbourChanges(const SpacePortals& portals, int leaf, Box& box,
                      std::vector<double> (&at)[3]) {
    bool any = false;
    for (const int p : portals.portalsOf(leaf))
        for (const Vec3& corner : portals.portals()[static_cast<std::size_t>(p)].winding) {
            if (!any) {
                box.min = box.max = corner;
                any = true;
            }
            for (int axis = 0; axis < 3; ++axis) {
                box.min[axis] = std::min(box.min[axis], corner[axis]);
                box.max[axis] = std::max(box.max[axis], corner[axis]);
                at[axis].push_back(std::round(corner[axis]));
            }
        }
}

} // namespace

LeakCheck CheckLeaks(const std::vector<Brush>& sealingBrushes,
                     const std::vector<FloodStart>& starts, const FloodRules& rules,
                     bool widerHoles) {
    LeakCheck check;
    SpaceTree tree(sealingBrushes);
    auto space = std::make_unique<FloodedSpace>(tree, starts, rules);

    check.entitiesInEmptySpace = space->entitiesInEmptySpace();
    if (!space->leaks()) {
        check.noEntityInside = check.entitiesInEmptySpace == 0 && rules.emptyMapLeaks;
        check.leaks = check.noEntityInside;
        return check;
    }
    check.leaks = true;
    check.leakingEntity = starts[space->leakingStart()].entity;
    check.path = space->path();

    // A leaf may reach from a room through the hole into the void, where no brush face cuts
    // it: the leaves round the partings are cut again where their neighbours change, so the
    // partings can pass through them there, and they are found again.
    Parting parting;
    std::vector<Parting> wider;
    const auto takeHoles = [&] {
        parting = space->part();
        if (widerHoles)
            wider = space->widerThan(parting);
        check.holes.clear();
        check.widerHoles.clear();
        space->holes(parting, check.holes);
        for (const Parting& each : wider)
            space->holes(each, check.widerHoles);
    };
    const auto refineAndTakeHoles = [&] {
        takeHoles();
        for (int round = 0; round < kRefinements; ++round) {
            std::vector<int> refined;
            for (const int leaf : space->leavesRound(parting, wider)) {
                Box box;
                std::vector<double> at[3];
                neighbourChanges(space->portals(), leaf, box, at);
                if (tree.refineLeaf(leaf, box, at))
                    refined.push_back(leaf);
            }
            if (refined.empty())
                break;
            space->refine(refined);

            if (!space->leaks())
                break; // a sliver of a portal lost in the finer cutting: keep the coarser holes
            takeHoles();
        }
    };
    Box worldBox = tree.hasBrushes() ? tree.bounds() : Box{};
    for (int axis = 0; axis < 3; ++axis) {
        worldBox.min[axis] -= rules.margin;
        worldBox.max[axis] += rules.margin;
    }
    // The commonest leak: the map is sealed, and what leaks stands outside it.
    if (const auto outside = space->allOutsideOfSealedMap(worldBox)) {
        for (const std::size_t e : *outside)
            check.outside.push_back(OutsideEntity{starts[e].point, starts[e].entity, {}, 0});
        check.path = space->pathFrom(outside->front());
        // No hole, and no space anywhere that the void does not reach.
        check.nothingCloses = space->enclosesNothing();
        return check;
    }

    refineAndTakeHoles();
    // Entities that stand outside are named, and the holes are those the others leak through.
    const std::vector<std::size_t> outside = space->outsideStarts(parting, worldBox);
    if (!outside.empty()) {
        for (const std::size_t e : outside)
            check.outside.push_back(OutsideEntity{starts[e].point, starts[e].entity, {}, 0});
        check.path = space->pathFrom(outside.front());
        space->setAside(outside);
        if (space->leakingInside()) {
            refineAndTakeHoles();
        } else {
            check.holes.clear();
            check.widerHoles.clear();
        }
    }

    check.nothingCloses =
        check.holes.empty() && !check.outside.empty() && space->enclosesNothing();
    std::stable_sort(
        check.holes.begin(), check.holes.end(), [](const LeakHole& a, const LeakHole& b) {
            return a.entities != b.entities ? a.entities > b.entities : a.area > b.area;
        });
    return check;
}

} // namespace voidpin
