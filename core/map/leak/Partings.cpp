#include "core/map/leak/FloodedSpace.h"

#include "core/map/leak/Looks.h"
#include "core/map/leak/MinCut.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <future>
#include <thread>
#include <utility>

namespace voidpin::leak {
namespace {

// Dinkelbach's steps settle in a few; a bound keeps a strange map from taking long.
constexpr int kMostRatioSteps = 12;
// Space with walls on fewer of its six sides than this is the void round the map.
constexpr int kLeastWalledSides = 3;
// Leaves holding less of the flooded space than this share are not looked round: they weigh
// nothing in a parting, and a hall of crates has hundreds of thousands of them.
constexpr double kLeastLookedShare = 1e-5;
// The wider partings: found by raising the worth of closed-in space by this factor a step.
constexpr double kWiderStep = 1.5;
constexpr int kMostWiderSteps = 40;
// At most this many of their minimum cuts side by side, each with a network of its own.
constexpr std::size_t kMostCutsSideBySide = 4;

} // namespace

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
    keepEnclosedVolume();
}

// Space with walls on fewer than three of its six sides is the void round the map, not a
// room open to it: beside, above or below the map the void runs on to the world's edge every
// way but one or two, while a room has walls all round but where a wall or its roof is
// missing, three of them on a map with three holes. Closing that void in is worth nothing.
// What a leaf sees along the six ways is kept by its number: a finer cutting makes new
// leaves of empty ones, and never moves a wall.
void FloodedSpace::keepEnclosedVolume() const {
    // Past the brushes' bounds a look meets no wall.
    const Box& bounds = m_tree.bounds();
    // Just off the axes, so that no look runs along a wall's face.
    static const Vec3 kSides[6] = {{1, 0.0123, 0.0157},  {-1, -0.0131, 0.0119},
                                   {0.0141, 1, -0.0113}, {-0.0127, -1, -0.0149},
                                   {0.0111, 0.0137, 1},  {-0.0153, 0.0109, -1}};
    m_walledSides.resize(m_places, -1);
    double total = 0;
    for (std::size_t leaf = 0; leaf < m_places; ++leaf)
        total += std::max(0.0, m_volume[leaf]);
    for (std::size_t leaf = 0; leaf < m_places; ++leaf) {
        // Too small to weigh in a parting: not looked round.
        if (m_volume[leaf] <= kLeastLookedShare * total)
            continue;
        if (m_walledSides[leaf] >= 0) {
            if (m_walledSides[leaf] < kLeastWalledSides)
                m_volume[leaf] = 0;
            continue;
        }
        Vec3 centre{0, 0, 0};
        int corners = 0;
        for (const int p : m_portals.portalsOf(static_cast<int>(leaf)))
            for (const Vec3& corner : m_portals.portals()[static_cast<std::size_t>(p)].winding) {
                centre = centre + corner;
                ++corners;
            }
        if (corners == 0)
            continue;
        centre = centre * (1.0 / corners);
        int walled = 0, looked = 0;
        for (const Vec3& side : kSides) {
            // Decided either way: walls enough, or too few ways left to find them.
            if (walled >= kLeastWalledSides || walled + (6 - looked) < kLeastWalledSides)
                break;
            ++looked;
            bool wall = false;
            m_tree.leavesAlong(centre, ExitOfBox(centre, side, bounds), [&](int at) {
                wall = !empty(at);
                return !wall;
            });
            walled += wall;
        }
        m_walledSides[leaf] = static_cast<signed char>(walled);
        if (walled < kLeastWalledSides)
            m_volume[leaf] = 0;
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

// The worth of closed-in space is raised by kWiderStep a step, and each step whose parting
// is wider than the last one kept gives the next, up to the first along the box round the
// world. The steps' partings are independent minimum cuts: a few are found side by side.
std::vector<Parting> FloodedSpace::widerThan(const Parting& parting) const {
    std::vector<Parting> wider;
    if (parting.volume <= 0)
        return wider;
    measure(); // before the cuts side by side, which only read what it measured
    std::vector<double> ratios;
    double ratio = parting.area / parting.volume;
    for (int step = 0; step < kMostWiderSteps; ++step)
        ratios.push_back(ratio *= kWiderStep);
    const std::size_t sideBySide =
        std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMostCutsSideBySide);
    double area = parting.area;
    for (std::size_t first = 0; first < ratios.size(); first += sideBySide) {
        const std::size_t count = std::min(sideBySide, ratios.size() - first);
        std::vector<std::future<Parting>> cuts;
        for (std::size_t i = 1; i < count; ++i)
            cuts.push_back(std::async(std::launch::async,
                                      [this, r = ratios[first + i]] { return partAt(r); }));
        std::vector<Parting> steps;
        steps.push_back(partAt(ratios[first]));
        for (auto& cut : cuts)
            steps.push_back(cut.get());
        for (Parting& found : steps) {
            if (!(found.area > area))
                continue;
            found.reachesWorldBox = std::any_of(found.cut.begin(), found.cut.end(), [&](int p) {
                const auto& leaves = m_portals.portals()[static_cast<std::size_t>(p)].leaves;
                return leaves[0] == m_outside || leaves[1] == m_outside;
            });
            area = found.area;
            const bool last = found.reachesWorldBox;
            wider.push_back(std::move(found));
            if (last)
                return wider;
        }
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
                                           const std::vector<Parting>& wider,
                                           bool roundWorldBox) const {
    std::vector<int> leaves;
    const auto addRound = [&](const Parting& each) {
        for (const int p : each.cut)
            for (const int leaf : m_portals.portals()[static_cast<std::size_t>(p)].leaves)
                if (leaf != m_outside)
                    leaves.push_back(leaf);
    };
    addRound(parting);
    for (const Parting& each : wider)
        if (!each.reachesWorldBox || roundWorldBox)
            addRound(each);
    std::sort(leaves.begin(), leaves.end());
    leaves.erase(std::unique(leaves.begin(), leaves.end()), leaves.end());
    return leaves;
}

} // namespace voidpin::leak
