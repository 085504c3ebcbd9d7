#include "core/map/leak/LeakCheck.h"

#include "core/map/leak/FloodedSpace.h"
#include "core/map/space/SpacePortals.h"
#include "core/map/space/SpaceTree.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace voidpin {
namespace {

using leak::FloodedSpace;
using leak::Parting;

// Times the leaves round the holes are cut finer before the holes are taken.
constexpr int kRefinements = 2;

// Where a leaf's neighbours change along each axis: the corners of its portals. A hole that a
// leaf reaches through shows there, where the walls round it end.
void neighbourChanges(const SpacePortals& portals, int leaf, Box& box,
                      std::vector<double> (&at)[3]) {
    BoxRound round;
    for (const int p : portals.portalsOf(leaf))
        for (const Vec3& corner : portals.portals()[static_cast<std::size_t>(p)].winding) {
            round.add(corner);
            for (int axis = 0; axis < 3; ++axis)
                at[axis].push_back(std::round(corner[axis]));
        }
    if (round.any)
        box = round.box;
}

} // namespace

LeakCheck CheckLeaks(const std::vector<Brush>& sealingBrushes,
                     const std::vector<FloodStart>& starts, const FloodRules& rules,
                     bool widerHoles) {
    LeakCheck check;
    SpaceTree tree(sealingBrushes, rules.slivers);
    auto space = std::make_unique<FloodedSpace>(tree, starts, rules);

    check.entitiesInEmptySpace = space->entitiesInEmptySpace();
    if (!space->leaks()) {
        check.noEntityInside = check.entitiesInEmptySpace == 0 && rules.emptyMapLeaks;
        check.leaks = check.noEntityInside;
        return check;
    }
    check.leaks = true;
    check.leakingEntity = starts[space->leakingStart()].entity;
    check.path = space->pathFrom(space->leakingStart());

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
            // Round a wider parting along the world's edge, whose leaves are many, only in
            // the last round.
            for (const int leaf : space->leavesRound(parting, wider, round == kRefinements - 1)) {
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
    const Box worldBox = tree.worldBox(rules.margin);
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

    check.nothingCloses = check.holes.empty() && !check.outside.empty() && space->enclosesNothing();
    std::stable_sort(
        check.holes.begin(), check.holes.end(), [](const LeakHole& a, const LeakHole& b) {
            return a.entities != b.entities ? a.entities > b.entities : a.area > b.area;
        });
    return check;
}

} // namespace voidpin
