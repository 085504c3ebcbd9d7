#include "core/picture/LeakPicture.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace voidpin {

namespace {

// Room round the whole map, so that the outermost walls do not touch the panel's edge.
constexpr double kMapMargin = 64;
// A level cut in the plane of a floor or a ceiling would only touch its brushes' faces.
constexpr double kInsideFloorOrCeiling = 8;

Area2 areaRound(const Vec2& centre, double reach) {
    return {{centre.x - reach, centre.y - reach}, {centre.x + reach, centre.y + reach}};
}

bool overlaps(const Box& bounds, const AxisCut& cut, const Area2& area) {
    const int u = cut.across();
    const int v = cut.up();
    return bounds.max[u] >= area.min.x && bounds.min[u] <= area.max.x &&
           bounds.max[v] >= area.min.y && bounds.min[v] <= area.max.y;
}

void addSections(const std::vector<Brush>& brushes, PicturePanel& panel,
                 std::vector<std::vector<Vec2>>& into) {
    for (const Brush& brush : brushes) {
        if (!overlaps(brush.bounds, panel.cut, panel.area))
            continue;
        std::vector<Vec2> section = CutBrush(brush, panel.cut);
        if (!section.empty())
            into.push_back(std::move(section));
    }
}

std::string axisName(int axis) {
    return axis == 0 ? "x" : axis == 1 ? "y" : "z";
}

std::string whole(double value) {
    return std::to_string(static_cast<long long>(std::llround(value)));
}

// What the panel shows of the leak, whatever its cut: every opening and the path, seen along
// the cut's axis, and the entities.
void addLeak(const LeakCheck& check, const std::string& leakingClass, PicturePanel& panel) {
    const AxisCut& cut = panel.cut;
    for (std::size_t i = 0; i < check.holes.size(); ++i) {
        const Box& box = check.holes[i].box;
        panel.openings.push_back(
            {{cut.of(box.min), cut.of(box.max)}, static_cast<int>(check.outside.size() + i + 1)});
    }
    for (const Vec3& p : check.path)
        if (WithinReach(p))
            panel.path.push_back(cut.of(p));
    for (const OutsideEntity& entity : check.outside)
        if (WithinReach(entity.point))
            panel.markers.push_back({cut.of(entity.point), entity.classname});
    if (check.outside.empty() && !check.path.empty() && WithinReach(check.path.front()))
        panel.markers.push_back({cut.of(check.path.front()), leakingClass});
}

PicturePanel panelOf(const MapContents& map, const std::vector<Brush>& added,
                     const LeakCheck& check, const std::string& leakingClass, AxisCut cut,
                     Area2 area, std::string caption) {
    PicturePanel panel;
    panel.cut = cut;
    panel.area = area;
    panel.caption = std::move(caption);
    addSections(map.sealingBrushes, panel, panel.sealing);
    addSections(map.otherBrushes, panel, panel.other);
    addSections(added, panel, panel.added);
    addLeak(check, leakingClass, panel);
    return panel;
}

// The whole map seen from above: the bounds of every brush, squared up round their middle.
Area2 wholeMapArea(const MapContents& map) {
    BoxRound round;
    for (const auto* brushes : {&map.sealingBrushes, &map.otherBrushes})
        for (const Brush& brush : *brushes) {
            round.add(brush.bounds.min);
            round.add(brush.bounds.max);
        }
    if (!round.any)
        return areaRound({0, 0}, kCloseUpReach);
    const Box& b = round.box;
    const Vec2 middle{(b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2};
    const double reach = std::max(b.max.x - b.min.x, b.max.y - b.min.y) / 2 + kMapMargin;
    return areaRound(middle, reach);
}

// The axis the opening is thinnest along: the way through it.
int thinnestAxis(const Box& box) {
    int thinnest = 0;
    for (int axis = 1; axis < 3; ++axis)
        if (box.max[axis] - box.min[axis] < box.max[thinnest] - box.min[thinnest])
            thinnest = axis;
    return thinnest;
}

} // namespace

double ScaleLength(double width) {
    const double step = std::pow(10.0, std::floor(std::log10(std::max(width / 5, 1.0))));
    for (const double times : {5.0, 2.0, 1.0})
        if (step * times <= width / 4)
            return step * times;
    return step;
}

std::vector<LeakPicture> LeakPicturesOf(const MapContents& map, const LeakCheck& check,
                                        const PictureHeading& heading,
                                        const std::vector<std::string>& lines,
                                        const std::vector<Brush>& added) {
    std::vector<LeakPicture> pictures;
    if (!check.leaks)
        return pictures;
    const std::string leakingClass = check.leakingEntity < map.entities.size()
                                         ? map.entities[check.leakingEntity].classname
                                         : std::string("entity");
    struct Place {
        Vec3 point;  // where the level cut passes: for a hole in a floor or a ceiling, a little
                     // inside, where the walls round it stand
        int upright; // the axis of the upright cut's plane
        std::string what;
        std::size_t number; // in the check's order, from 0
    };
    std::vector<Place> places;
    // An entity too far off for any editor gets no picture: nothing stands round it.
    for (std::size_t i = 0; i < check.outside.size(); ++i)
        if (WithinReach(check.outside[i].point))
            places.push_back(
                {check.outside[i].point, 1, check.outside[i].classname + " outside", i});
    for (std::size_t i = 0; i < check.holes.size(); ++i) {
        const LeakHole& hole = check.holes[i];
        Vec3 level = hole.centre;
        if (thinnestAxis(hole.box) == 2)
            level.z += !check.path.empty() && check.path.front().z < hole.centre.z
                           ? -kInsideFloorOrCeiling
                           : kInsideFloorOrCeiling;
        // Upright across the opening: along the way through it, and up.
        places.push_back({level, thinnestAxis(hole.box) == 1 ? 0 : 1,
                          "hole " + std::to_string(check.outside.size() + i + 1),
                          check.outside.size() + i});
    }
    const std::size_t count = check.outside.size() + check.holes.size();
    for (std::size_t i = 0; i < places.size(); ++i) {
        const Place& place = places[i];
        LeakPicture picture;
        picture.title = heading.mapName + " " + heading.verdict + ": " + place.what;
        if (count > 1)
            picture.title +=
                " (" + std::to_string(place.number + 1) + " of " + std::to_string(count) + ")";
        picture.line = place.number < lines.size() ? lines[place.number] : std::string();
        const AxisCut level{2, place.point.z};
        const std::string levelCaption = "level cut at z " + whole(place.point.z);
        if (i == 0)
            picture.panels.push_back(panelOf(map, added, check, leakingClass, level,
                                             wholeMapArea(map), "the whole map, " + levelCaption));
        picture.panels.push_back(panelOf(map, added, check, leakingClass, level,
                                         areaRound(level.of(place.point), kCloseUpReach),
                                         levelCaption + ", 1024 units round"));
        const AxisCut upright{place.upright, place.point[place.upright]};
        picture.panels.push_back(
            panelOf(map, added, check, leakingClass, upright,
                    areaRound(upright.of(place.point), kCloseUpReach),
                    "upright cut at " + axisName(upright.axis) + " " + whole(upright.at)));
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

} // namespace voidpin
