#include "core/map/leak/FloodRules.h"

#include <cmath>

namespace voidpin {
namespace {

bool nearOrigin(const Vec3& p, double tolerance) {
    return std::fabs(p.x) < tolerance && std::fabs(p.y) < tolerance && std::fabs(p.z) < tolerance;
}

Vec3 wholeUnits(const Vec3& p) {
    return {std::trunc(p.x), std::trunc(p.y), std::trunc(p.z)};
}

} // namespace

FloodRules FloodRulesOf(Game game, Compiler compiler) {
    if (compiler == Compiler::EricwTools)
        game = Game::Quake;
    switch (game) {
    case Game::Quake:
        // ericw-tools' CheckSplitBrush: a tiny middle below 0.02, no smallest part (microvolume 0).
        return {24, OnCut::Sealing, false, SliverCuts{true, 0.02, 0}};
    case Game::HalfLife:
        return {24, OnCut::Behind, false, SliverCuts{}};
    case Game::Quake2:
        // qbsp3's SplitBrush: WindingIsTiny's 0.2, microvolume 0.02.
        return {8, OnCut::InFront, true, SliverCuts{true, 0.2, 0.02}};
    case Game::Quake3:
        return {8, OnCut::InFront, true, SliverCuts{}};
    }
    return {};
}

std::vector<FloodStart> FloodStarts(const std::vector<MapEntity>& entities, Game game,
                                    Compiler compiler) {
    // ericw-tools floods a Quake 2 map as it floods a Quake one.
    if (compiler == Compiler::EricwTools)
        game = Game::Quake;
    std::vector<FloodStart> starts;
    const Vec3 up{0, 0, 1};
    for (std::size_t i = 1; i < entities.size(); ++i) {
        const MapEntity& e = entities[i];
        FloodStart start;
        start.entity = i;
        switch (game) {
        case Game::Quake: {
            if (e.noFill)
                continue;
            const Vec3 point =
                e.originKey ? e.origin.value_or(Vec3{}) : e.originBrushCentre.value_or(Vec3{});
            if (nearOrigin(point, 1e-4))
                continue;
            start.point = point;
            break;
        }
        case Game::HalfLife:
        case Game::Quake2: {
            if (game == Game::HalfLife &&
                (e.classname == "func_group" || e.classname == "func_detail"))
                continue;
            Vec3 point;
            if (e.originKey)
                point = e.origin.value_or(Vec3{});
            else if (e.originBrushCentre)
                point = wholeUnits(*e.originBrushCentre);
            else
                continue;
            if (game == Game::Quake2 && nearOrigin(point, 1e-3))
                continue;
            start.point = point + up;
            start.tryAround = e.classname == "info_player_start";
            break;
        }
        case Game::Quake3:
            if (e.brushes || e.patches || e.classname == "_decal")
                continue;
            start.point = e.origin.value_or(Vec3{}) + up;
            break;
        }
        starts.push_back(start);
    }
    return starts;
}

} // namespace voidpin
