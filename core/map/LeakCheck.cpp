#include "core/map/LeakCheck.h"

#include "core/map/MinCut.h"
#include "core/map/SpacePortals.h"
#include "core/map/SpaceTree.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace voidpin {
namespace {

// Openings whose polygons come this near each other are parts of one hole.
constexpr double kSameHole = 1.0;
// Dinkelbach's steps settle in a few; a bound keeps a strange map from taking long.
constexpr int kMostRatioSteps = 12;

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

class Flood {
public:
    Flood(const SpaceTree& tree, const SpacePortals& portals) : m_tree(tree), m_portals(portals) {}

    bool empty(int leaf) const {
        return leaf == m_portals.outside() || !m_tree.nodes()[static_cast<std::size_t>(leaf)].solid;
    }
    // The leaf across the portal, or -1 when the flood cannot pass it.
    int across(int portal, int from) const {
        const auto& p = m_portals.portals()[static_cast<std::size_t>(portal)];
        const int to = p.leaves[0] == from ? p.leaves[1] : p.leaves[0];
        return empty(to) && empty(from) ? to : -1;
    }

private:
    const SpaceTree& m_tree;
    const SpacePortals& m_portals;
};

} // namespace

LeakCheck CheckLeaks(const std::vector<Brush>& sealingBrushes,
                     const std::vector<Vec3>& entityPoints) {
    LeakCheck check;
    const SpaceTree tree(sealingBrushes);
    const SpacePortals portals(tree);
    const Flood flood(tree, portals);
    const int outside = portals.outside();
    const std::size_t places = static_cast<std::size_t>(outside) + 1;

    // Flood from every entity in empty space; the first whose flood reaches the outside is
    // the one the compilers name.
    std::vector<int> entityLeaf(entityPoints.size(), -1);
    std::vector<int> reachedFrom(places, -1);
    std::vector<int> cameThrough(places, -1);
    bool found = false;
    for (std::size_t e = 0; e < entityPoints.size(); ++e) {
        const int leaf = tree.leafAt(entityPoints[e]);
        if (!flood.empty(leaf))
            continue;
        entityLeaf[e] = leaf;
        ++check.entitiesInEmptySpace;
        if (reachedFrom[static_cast<std::size_t>(leaf)] >= 0)
            continue; // flooded already, from an entity before it
        std::vector<int> queue{leaf};
        reachedFrom[static_cast<std::size_t>(leaf)] = static_cast<int>(e);
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const int at = queue[head];
            for (const int p : portals.portalsOf(at)) {
                const int to = flood.across(p, at);
                if (to < 0 || reachedFrom[static_cast<std::size_t>(to)] >= 0)
                    continue;
                reachedFrom[static_cast<std::size_t>(to)] = static_cast<int>(e);
                cameThrough[static_cast<std::size_t>(to)] = p;
                queue.push_back(to);
            }
        }
        if (!found && reachedFrom[static_cast<std::size_t>(outside)] == static_cast<int>(e)) {
            found = true;
            check.leakingEntity = e;
        }
    }
    check.leaks = found;
    if (!found)
        return check;

    // The way the first leaking entity's flood took to the outside, one portal centre a step.
    std::vector<Vec3> backwards;
    for (int at = outside; cameThrough[static_cast<std::size_t>(at)] >= 0;) {
        const auto& p =
            portals.portals()[static_cast<std::size_t>(cameThrough[static_cast<std::size_t>(at)])];
        backwards.push_back(WindingCentre(p.winding));
        at = p.leaves[0] == at ? p.leaves[1] : p.leaves[0];
    }
    check.path.push_back(entityPoints[check.leakingEntity]);
    check.path.insert(check.path.end(), backwards.rbegin(), backwards.rend());

    // The leaves the outside's flood shares: every entity that leaks is among them.
    const int leakFlood = reachedFrom[static_cast<std::size_t>(outside)];
    const auto inLeak = [&](int leaf) {
        return reachedFrom[static_cast<std::size_t>(leaf)] == leakFlood;
    };
    std::vector<int> entitiesIn(places, 0);
    for (const int leaf : entityLeaf)
        if (leaf >= 0 && inLeak(leaf))
            ++entitiesIn[static_cast<std::size_t>(leaf)];

    // The openings the flood may pass between leaves of the leak, and each leaf's volume,
    // from the portals round it (a leaf's portals close it in, to solid leaves too).
    std::vector<int> openings;
    std::vector<double> openingArea;
    std::vector<double> volume(places, 0.0);
    for (std::size_t p = 0; p < portals.portals().size(); ++p) {
        const auto& portal = portals.portals()[p];
        if (portal.winding.empty())
            continue;
        const double area = WindingArea(portal.winding);
        const Vec3 centre = WindingCentre(portal.winding);
        for (int side = 0; side < 2; ++side) {
            const int leaf = portal.leaves[side];
            if (leaf == outside || !inLeak(leaf))
                continue;
            // Out of the leaf: against the plane's normal for the leaf in front of it.
            const double out = side == 0 ? -1.0 : 1.0;
            volume[static_cast<std::size_t>(leaf)] +=
                out * dot(portal.plane.normal, centre) * area / 3.0;
        }
        if (flood.across(static_cast<int>(p), portal.leaves[0]) < 0 || !inLeak(portal.leaves[0]) ||
            !inLeak(portal.leaves[1]))
            continue;
        openings.push_back(static_cast<int>(p));
        openingArea.push_back(area);
    }

    // The parting of the entities from the void that closes in the most space for the width
    // of its openings: the narrowest parting first, then, while one closes in more space
    // for its width, that one (Dinkelbach's steps, each a minimum cut in which every leaf
    // left on the void's side costs its volume times the ratio reached).
    const int source = outside + 1;
    struct Parting {
        std::vector<char> voidSide;
        std::vector<int> cut; // portal numbers
        double area = 0;
        double volume = 0;
    };
    const auto partAt = [&](double ratio) {
        constexpr double kScale = 16; // of a square unit, in a width
        MinCut network(outside + 2);
        for (std::size_t o = 0; o < openings.size(); ++o) {
            const auto& portal = portals.portals()[static_cast<std::size_t>(openings[o])];
            network.join(portal.leaves[0], portal.leaves[1],
                         std::max<std::int64_t>(1, std::llround(openingArea[o] * kScale)));
        }
        for (std::size_t leaf = 0; leaf < places - 1; ++leaf) {
            if (!inLeak(static_cast<int>(leaf)) || static_cast<int>(leaf) == outside)
                continue;
            if (entitiesIn[leaf] > 0)
                network.lead(source, static_cast<int>(leaf), MinCut::kUnbounded);
            else if (ratio > 0)
                network.lead(source, static_cast<int>(leaf),
                             std::llround(std::max(0.0, volume[leaf]) * ratio * kScale));
        }
        network.part(source, outside);
        Parting parting;
        parting.voidSide.assign(places, 0);
        for (std::size_t leaf = 0; leaf < places; ++leaf) {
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
    };
    Parting parting = partAt(0);
    for (int step = 0; step < kMostRatioSteps && parting.volume > 0; ++step) {
        const double ratio = parting.area / parting.volume;
        Parting next = partAt(ratio);
        if (next.volume <= 0 || !(next.area / next.volume < ratio * (1 - 1e-9)))
            break;
        parting = std::move(next);
    }
    const std::vector<int>& cut = parting.cut;
    const auto onVoidSide = [&](int leaf) {
        return parting.voidSide[static_cast<std::size_t>(leaf)] != 0;
    };

    std::vector<Box> boxes;
    for (const int p : cut)
        boxes.push_back(WindingBounds(portals.portals()[static_cast<std::size_t>(p)].winding));
    std::vector<int> parent(cut.size());
    std::iota(parent.begin(), parent.end(), 0);
    for (std::size_t i = 0; i < cut.size(); ++i)
        for (std::size_t j = i + 1; j < cut.size(); ++j)
            if (boxesMeet(boxes[i], boxes[j], kSameHole))
                parent[static_cast<std::size_t>(findRoot(parent, static_cast<int>(i)))] =
                    findRoot(parent, static_cast<int>(j));

    // Each entity's part of the map on the near side of the cut, and the holes it meets.
    std::vector<int> part(places, -1);
    std::vector<int> partEntities;
    for (std::size_t leaf = 0; leaf < places; ++leaf) {
        if (part[leaf] >= 0 || entitiesIn[leaf] == 0 || onVoidSide(static_cast<int>(leaf)))
            continue;
        const int number = static_cast<int>(partEntities.size());
        partEntities.push_back(0);
        std::vector<int> queue{static_cast<int>(leaf)};
        part[leaf] = number;
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const int at = queue[head];
            partEntities.back() += entitiesIn[static_cast<std::size_t>(at)];
            for (const int p : portals.portalsOf(at)) {
                const int to = flood.across(p, at);
                if (to < 0 || part[static_cast<std::size_t>(to)] >= 0 || onVoidSide(to))
                    continue;
                part[static_cast<std::size_t>(to)] = number;
                queue.push_back(to);
            }
        }
    }

    std::vector<int> holeOf(cut.size(), -1);
    for (std::size_t i = 0; i < cut.size(); ++i) {
        const int root = findRoot(parent, static_cast<int>(i));
        if (holeOf[static_cast<std::size_t>(root)] < 0) {
            holeOf[static_cast<std::size_t>(root)] = static_cast<int>(check.holes.size());
            check.holes.push_back(LeakHole{{}, boxes[i], 0, 0});
        }
        holeOf[i] = holeOf[static_cast<std::size_t>(root)];
    }
    std::vector<std::vector<int>> partsOfHole(check.holes.size());
    std::vector<Vec3> weighted(check.holes.size());
    for (std::size_t i = 0; i < cut.size(); ++i) {
        LeakHole& hole = check.holes[static_cast<std::size_t>(holeOf[i])];
        const auto& portal = portals.portals()[static_cast<std::size_t>(cut[i])];
        const double area = WindingArea(portal.winding);
        hole.area += area;
        weighted[static_cast<std::size_t>(holeOf[i])] =
            weighted[static_cast<std::size_t>(holeOf[i])] + WindingCentre(portal.winding) * area;
        for (int axis = 0; axis < 3; ++axis) {
            hole.box.min[axis] = std::min(hole.box.min[axis], boxes[i].min[axis]);
            hole.box.max[axis] = std::max(hole.box.max[axis], boxes[i].max[axis]);
        }
        for (const int leaf : portal.leaves) {
            const int number = part[static_cast<std::size_t>(leaf)];
            auto& list = partsOfHole[static_cast<std::size_t>(holeOf[i])];
            if (number >= 0 && std::find(list.begin(), list.end(), number) == list.end())
                list.push_back(number);
        }
    }
    for (std::size_t h = 0; h < check.holes.size(); ++h) {
        LeakHole& hole = check.holes[h];
        hole.centre =
            hole.area > 0 ? weighted[h] * (1.0 / hole.area) : (hole.box.min + hole.box.max) * 0.5;
        for (const int number : partsOfHole[h])
            hole.entities += partEntities[static_cast<std::size_t>(number)];
    }
    std::stable_sort(
        check.holes.begin(), check.holes.end(), [](const LeakHole& a, const LeakHole& b) {
            return a.entities != b.entities ? a.entities > b.entities : a.area > b.area;
        });
    return check;
}

} // namespace voidpin
