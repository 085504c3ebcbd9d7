#include "core/map/leak/FindHole.h"

#include "core/error/LeakMarkError.h"
#include "core/map/space/BrushIndex.h"
#include "core/map/space/SpaceGrid.h"
#include "core/map/text/TracePath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

namespace voidpin {
namespace {

using Direction = AxisDirection;
constexpr double kEscapes = BrushIndex::kEscapes;

// The path is looked at every unit, fine enough for the one-unit slits of a map on the
// smallest grid; a path so long that this would take too many looks is looked at more
// coarsely.
constexpr double kSampleStep = 1.0;
constexpr double kMostSamples = 5e4;

// Portal centres and entity origins lie on whole or half units, often right on a brush face,
// where solid and empty touch. Moving every look off those planes by a little decides which
// side it is on without a ray ever running inside a face; of the eight ways to move, the
// first that does not end in solid is taken, since the path runs through empty space.
const Vec3 kOffPlanes{0.0123, 0.0217, 0.0311};

Vec3 offPlanes(const BrushIndex& brushes, const Vec3& p) {
    for (int signs = 0; signs < 8; ++signs) {
        const Vec3 moved{p.x + (signs & 1 ? -kOffPlanes.x : kOffPlanes.x),
                         p.y + (signs & 2 ? -kOffPlanes.y : kOffPlanes.y),
                         p.z + (signs & 4 ? -kOffPlanes.z : kOffPlanes.z)};
        if (!brushes.isSolid(moved))
            return moved;
    }
    return p + kOffPlanes;
}

// The last point of a trace lies on the last portal, where the void begins: this far on in
// the trace's last direction is beyond it.
constexpr double kBeyondLastPortal = 16;

// A look that runs out of the map counts as passing through a window or a hole in a ceiling,
// not as open to the void, when somewhere along it both sides across one axis come in to
// less than this share of their distance at the point.
constexpr double kConstriction = 0.5;

// Open in this many directions, a point is in the void whatever the looks pass through.
constexpr int kSurelyOpen = 4;

enum class Place { Solid, Inside, Void };

class SpaceClassifier {
public:
    explicit SpaceClassifier(const BrushIndex& brushes) : m_brushes(brushes) {}

    // Inside is empty space that the map's brushes close in: every look along an axis meets
    // a brush or leaves through an opening narrower than the space round the point (a window
    // on either side of a room, a hole in its ceiling), or one look runs out sideways (a
    // room short of a wall). The void is open in two directions or more, or open to the sky
    // above, as a courtyard or the notch of an L is even though walls stand round it.
    Place classify(const Vec3& p) const {
        if (m_brushes.isSolid(p))
            return Place::Solid;
        double distance[6];
        int rawOpen = 0;
        for (int d = 0; d < 6; ++d) {
            distance[d] = m_brushes.distanceToSolid(p, static_cast<Direction>(d));
            rawOpen += distance[d] >= kEscapes ? 1 : 0;
        }
        if (rawOpen == 0)
            return Place::Inside;
        if (rawOpen >= kSurelyOpen)
            return Place::Void;
        int open = 0;
        bool openAbove = false;
        for (int d = 0; d < 6; ++d) {
            if (distance[d] < kEscapes || narrowsAlong(p, d, distance))
                continue;
            ++open;
            openAbove = openAbove || d == static_cast<int>(Direction::PlusZ);
        }
        if (open == 0)
            return Place::Inside;
        if (open >= 2 || openAbove)
            return Place::Void;
        return Place::Inside; // open to one side only: a room short of a wall
    }

private:
    // Whether the look from p in this direction passes, somewhere, between brushes that
    // stand much closer on both sides than they do round p: an opening in a wall, floor or
    // ceiling, which a room has and the sky over a courtyard has not.
    bool narrowsAlong(const Vec3& p, int direction, const double* distance) const {
        const int along = direction / 2;
        const double sign = direction % 2 == 0 ? 1.0 : -1.0;
        const Box& bounds = m_brushes.bounds();
        Box around;
        for (int axis = 0; axis < 3; ++axis) {
            if (axis == along) {
                around.min[axis] = sign > 0 ? p[axis] : bounds.min[axis];
                around.max[axis] = sign > 0 ? bounds.max[axis] : p[axis];
                continue;
            }
            // Only a brush nearer than this share of the way to the walls round p can make
            // the look narrower.
            around.min[axis] =
                std::max(bounds.min[axis], p[axis] - kConstriction * distance[2 * axis + 1]);
            around.max[axis] =
                std::min(bounds.max[axis], p[axis] + kConstriction * distance[2 * axis]);
        }
        m_stops.clear();
        m_brushes.forEachBrushIn(around, [&](const Brush& brush) {
            const double from = std::max(brush.bounds.min[along], around.min[along]);
            const double to = std::min(brush.bounds.max[along], around.max[along]);
            if (from < to)
                m_stops.push_back((from + to) / 2);
        });
        std::sort(m_stops.begin(), m_stops.end());
        m_stops.erase(std::unique(m_stops.begin(), m_stops.end()), m_stops.end());
        for (const double stop : m_stops) {
            Vec3 q = p;
            q[along] = stop;
            for (int axis = 0; axis < 3; ++axis) {
                if (axis == along)
                    continue;
                const double plus = distance[2 * axis];
                const double minus = distance[2 * axis + 1];
                if (m_brushes.distanceToSolid(q, static_cast<Direction>(2 * axis)) <
                        kConstriction * plus &&
                    m_brushes.distanceToSolid(q, static_cast<Direction>(2 * axis + 1)) <
                        kConstriction * minus)
                    return true;
            }
        }
        return false;
    }

    const BrushIndex& m_brushes;
    mutable std::vector<double> m_stops;
};

// True when nothing solid lies on the straight line between the two points.
bool inPlainView(const BrushIndex& brushes, const Vec3& from, const Vec3& to) {
    const Vec3 step = to - from;
    const double span = length(step);
    const int looks =
        static_cast<int>(std::ceil(span / std::max(kSampleStep, span / kMostSamples)));
    for (int i = 0; i <= looks; ++i) {
        const double t = looks == 0 ? 0 : static_cast<double>(i) / looks;
        if (brushes.isSolid(offPlanes(brushes, from + step * t)))
            return false;
    }
    return true;
}

// The path with the leaking entity before it when the trace starts elsewhere: the nearest
// point entity that stands in empty space and sees the first point.
std::vector<Vec3> pathFromEntity(const BrushIndex& brushes,
                                 const std::vector<PointEntity>& entities,
                                 const std::vector<Vec3>& path) {
    const Vec3& first = path.front();
    std::vector<std::pair<double, const PointEntity*>> byDistance;
    byDistance.reserve(entities.size());
    for (const auto& entity : entities) {
        const double distance = length(entity.origin - first);
        if (distance < 0.5)
            return path; // the trace starts at an entity already, as qbsp's does
        byDistance.emplace_back(distance, &entity);
    }
    std::sort(byDistance.begin(), byDistance.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [distance, entity] : byDistance) {
        if (brushes.isSolid(offPlanes(brushes, entity->origin)) ||
            !inPlainView(brushes, entity->origin, first))
            continue;
        std::vector<Vec3> withEntity;
        withEntity.reserve(path.size() + 1);
        withEntity.push_back(entity->origin);
        withEntity.insert(withEntity.end(), path.begin(), path.end());
        return withEntity;
    }
    return path;
}

// The width of the free space across the path at p: along each of the two axes most
// across the path, the distance from brush to brush; the smaller of the two. kEscapes when
// any of the four looks across meets no brush: that is no opening in a wall.
double widthAcross(const BrushIndex& brushes, const Vec3& p, int alongAxis) {
    double narrowest = kEscapes;
    for (int axis = 0; axis < 3; ++axis) {
        if (axis == alongAxis)
            continue;
        const double plus = brushes.distanceToSolid(p, static_cast<Direction>(2 * axis));
        const double minus = brushes.distanceToSolid(p, static_cast<Direction>(2 * axis + 1));
        if (plus >= kEscapes || minus >= kEscapes)
            return kEscapes;
        narrowest = std::min(narrowest, plus + minus);
    }
    return narrowest;
}

// The inside look and the void look after it straddle one side of the opening: the void
// may begin as the path leaves a door, or as it enters a hole in a ceiling. A designer wants
// the marker in the opening itself, so the answer is the middle of the stretch of the path's
// line, on both sides, that stays as narrow as the opening, across a wall at most
// kThickestWall thick.
// A narrow stretch behind the void's edge is a window's depth through a thick wall, or an
// alcove whose back wall is the missing brush: the same along the path. The answer moves
// toward the stretch's middle by at most half a common wall's thickness, which stays in the
// window's filler in the one case and beside the missing back wall in the other.
constexpr double kFarthestFromTheEdge = 8;

// The one direction in which a look from p meets no brush, with the distances of all six;
// -1 when every look meets one or more than one does not.
int onlyOpenWay(const BrushIndex& brushes, const Vec3& p, double* distance) {
    int openWay = -1;
    for (int d = 0; d < 6; ++d) {
        distance[d] = brushes.distanceToSolid(p, static_cast<Direction>(d));
        if (distance[d] < kEscapes)
            continue;
        if (openWay >= 0)
            return -1;
        openWay = d;
    }
    return openWay;
}

// A void look open along one axis only is in the void by what it sees that way: up past the
// edge of a ceiling, through a slot that runs flush along a wall or where a ceiling slab as
// wide as most of the room is missing. The opening is up there, in the ceiling's plane, not
// where the path meets the void's edge. So when the same look from the inside look meets a
// ceiling, and the brushes beside the void look's end at that ceiling's top, the answer goes
// up to the middle of the ceiling's depth. A courtyard reached through a deep gap in its wall
// has walls beside it that rise higher than the gap's top: there the answer stays.
std::optional<Vec3> upInTheCeiling(const BrushIndex& brushes, const Vec3& inside,
                                   const Vec3& outside) {
    const Vec3 in = offPlanes(brushes, inside);
    const Vec3 out = offPlanes(brushes, outside);
    double distance[6];
    const int openWay = onlyOpenWay(brushes, out, distance);
    if (openWay < 0)
        return std::nullopt;
    const double ceiling = brushes.distanceToSolid(in, static_cast<Direction>(openWay));
    if (ceiling >= kEscapes)
        return std::nullopt;
    const int along = openWay / 2;
    const double sign = openWay % 2 == 0 ? 1.0 : -1.0;
    double depth = 0;
    for (Vec3 q = in; depth < kThickestWall; depth += 1) {
        q[along] = in[along] + sign * (ceiling + depth + 0.5);
        if (!brushes.isSolid(q))
            break;
    }
    const double ceilingTop = sign * (in[along] - out[along]) + ceiling + depth;

    // How far up from the void look brushes still stand beside it.
    double lastBeside = -1;
    for (double climbed = 0; climbed <= ceilingTop + kThickestWall; climbed += 1) {
        Vec3 q = out;
        q[along] += sign * climbed;
        bool beside = false;
        for (int d = 0; d < 6 && !beside; ++d)
            beside =
                d / 2 != along && brushes.distanceToSolid(q, static_cast<Direction>(d)) < kEscapes;
        if (beside)
            lastBeside = climbed;
        else if (lastBeside >= 0)
            break;
    }
    if (std::abs(lastBeside - ceilingTop) > 2 * kFarthestFromTheEdge)
        return std::nullopt;
    Vec3 answer = (inside + outside) * 0.5;
    answer[along] = inside[along] + sign * (ceiling + depth / 2);
    return answer;
}

Vec3 middleOfOpening(const BrushIndex& brushes, const SpaceClassifier& classifier, Vec3 inside,
                     Vec3 outside) {
    // On a long path the looks lie several units apart: first close in on where the void
    // begins between the two.
    while (length(outside - inside) > 0.25) {
        const Vec3 middle = (inside + outside) * 0.5;
        const Place place = classifier.classify(offPlanes(brushes, middle));
        if (place == Place::Solid)
            break;
        (place == Place::Inside ? inside : outside) = middle;
    }
    const Vec3 between = (inside + outside) * 0.5;
    // The opening runs through its wall along the axis across which it is narrowest: the
    // trace itself may slide along a face as it leaves, its points on portals.
    int alongAxis = -1;
    double opening = kEscapes;
    for (int axis = 0; axis < 3; ++axis) {
        const double width = std::min(widthAcross(brushes, offPlanes(brushes, inside), axis),
                                      widthAcross(brushes, offPlanes(brushes, outside), axis));
        if (width < opening) {
            opening = width;
            alongAxis = axis;
        }
    }
    if (alongAxis < 0)
        return between; // not between brushes on every side: a missing wall's far side
    Vec3 ahead;
    ahead[alongAxis] = 1;
    // How far the narrow stretch goes on from the inside look this way; nothing when it does
    // not end within a wall's thickness, as along a corridor or beside a room short of a
    // wall, which is no opening to centre in.
    const auto reach = [&](double sign) {
        for (double moved = 1; moved <= kThickestWall; moved += 1) {
            const Vec3 look = offPlanes(brushes, inside + ahead * (sign * moved));
            if (brushes.isSolid(look) || widthAcross(brushes, look, alongAxis) > opening * 1.5 + 1)
                return moved - 1;
        }
        return 0.0;
    };
    const double back = reach(-1);
    const double forward = reach(1);
    if (back != 0 || forward != 0)
        return inside + ahead * std::clamp((forward - back) / 2, -kFarthestFromTheEdge,
                                           kFarthestFromTheEdge);
    // No narrow stretch on the path's line; where the two looks meet at the void's edge, the
    // opening may lie off it, up the one way the void look sees out.
    const bool atTheEdge = length(outside - inside) <= 0.25;
    if (const auto up = atTheEdge ? upInTheCeiling(brushes, inside, outside) : std::nullopt)
        return *up;
    return between;
}

bool atEntity(const std::vector<PointEntity>& entities, const Vec3& p) {
    for (const auto& entity : entities)
        if (length(entity.origin - p) < 0.5)
            return true;
    return false;
}

// q3map2 and the Quake 2 compiler write the trace from the void to the entity. The entity's
// end is the one at a point entity's origin; when neither end is, the one inside the map.
std::vector<Vec3> fromTheEntity(const BrushIndex& brushes, const SpaceClassifier& classifier,
                                const std::vector<PointEntity>& entities, std::vector<Vec3> trace) {
    if (trace.size() < 2)
        return trace;
    const bool firstAtEntity = atEntity(entities, trace.front());
    const bool lastAtEntity = atEntity(entities, trace.back());
    bool reverse = lastAtEntity && !firstAtEntity;
    if (!firstAtEntity && !lastAtEntity)
        reverse = classifier.classify(offPlanes(brushes, trace.front())) == Place::Void &&
                  classifier.classify(offPlanes(brushes, trace.back())) == Place::Inside;
    if (reverse)
        std::reverse(trace.begin(), trace.end());
    return trace;
}

// Calls visit(point, segment) at points this far apart along the path, segment by segment
// (the point lies on path[segment] .. path[segment + 1]), until it returns false. The path's
// last point is not among them.
template <typename Visit>
void forEachLook(const std::vector<Vec3>& path, double step, Visit&& visit) {
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const Vec3 from = path[i];
        const Vec3 to = path[i + 1];
        const int count = std::max(1, static_cast<int>(std::ceil(length(to - from) / step)));
        for (int k = 0; k < count; ++k)
            if (!visit(from + (to - from) * (static_cast<double>(k) / count), i))
                return;
    }
}

// From the entity end of the path toward the void: the first look in the void after one
// inside ends the search, and the hole lies between the two. Going this way, the void
// outside a real map, full of pockets between its outer brushes and under its terrain that
// the looks take for rooms, cannot end the search far beyond the hole.
std::optional<Vec3> scanFromEntityEnd(const BrushIndex& brushes, const SpaceClassifier& classifier,
                                      const std::vector<Vec3>& path) {
    double total = 0;
    for (std::size_t i = 1; i < path.size(); ++i)
        total += length(path[i] - path[i - 1]);
    const double step = std::max(kSampleStep, total / kMostSamples);

    bool insideSeen = false;
    bool solidSince = false; // solid lies between the last inside look and this one
    Vec3 insideBefore;
    const auto look = [&](const Vec3& p) {
        const Place place = classifier.classify(offPlanes(brushes, p));
        if (place == Place::Inside) {
            insideSeen = true;
            solidSince = false;
            insideBefore = p;
        }
        solidSince = solidSince || place == Place::Solid;
        return place == Place::Void && insideSeen;
    };
    std::optional<Vec3> firstVoid;
    forEachLook(path, step, [&](const Vec3& p, std::size_t) {
        if (look(p))
            firstVoid = p;
        return !firstVoid;
    });
    if (!firstVoid && look(path.back()))
        firstVoid = path.back();
    if (!firstVoid)
        return std::nullopt;
    return solidSince ? insideBefore
                      : middleOfOpening(brushes, classifier, insideBefore, *firstVoid);
}

// A room whose whole ceiling or one whole wall is missing looks like a courtyard from
// anywhere in it, so the looks never find the path inside. When the path starts at an
// entity whose looks are open one way only, the hole is that missing side: where the path
// leaves the box of the entity's room, which reaches the open way as far as the walls round
// the entity do.
std::optional<Vec3> whereThePathLeavesAnOpenRoom(const BrushIndex& brushes,
                                                 const std::vector<PointEntity>& entities,
                                                 const std::vector<Vec3>& path) {
    if (path.size() < 2 || !atEntity(entities, path.front()))
        return std::nullopt;
    const Vec3 start = offPlanes(brushes, path.front());
    double distance[6];
    const int openWay = onlyOpenWay(brushes, start, distance);
    if (openWay < 0)
        return std::nullopt;
    const int along = openWay / 2;
    const double sign = openWay % 2 == 0 ? 1.0 : -1.0;
    Box room;
    for (int axis = 0; axis < 3; ++axis) {
        room.min[axis] = start[axis] - distance[2 * axis + 1];
        room.max[axis] = start[axis] + distance[2 * axis];
    }
    // The open way, as far as the farthest of the walls the looks across meet.
    double wallsEnd = start[along];
    for (int d = 0; d < 6; ++d) {
        if (d / 2 == along)
            continue;
        Vec3 hit = start;
        hit[d / 2] += (d % 2 == 0 ? 1.0 : -1.0) * (distance[d] + 0.5);
        brushes.forEachBrushIn(Box{hit, hit}, [&](const Brush& brush) {
            if (brush.contains(hit))
                wallsEnd = sign > 0 ? std::max(wallsEnd, brush.bounds.max[along])
                                    : std::min(wallsEnd, brush.bounds.min[along]);
        });
    }
    (sign > 0 ? room.max : room.min)[along] = wallsEnd;
    std::optional<Vec3> leaves;
    forEachLook(path, kSampleStep, [&](const Vec3& p, std::size_t) {
        for (int axis = 0; axis < 3; ++axis)
            if (p[axis] < room.min[axis] || p[axis] > room.max[axis]) {
                leaves = p;
                return false;
            }
        return true;
    });
    return leaves;
}

// With fewer entities than this standing where the leak reaches, where they stand says too
// little of where the map's inside is.
constexpr int kEntitiesToTellTheInside = 4;

// The looks' answer and the whole map's crossing agree when this many cubes apart or less.
constexpr double kAgreeingCubes = 2;

// Where the path crosses from the entities' side of the map to the void's, as the whole map
// tells it: a ball from beyond the map just too wide to reach any entity sweeps the void up
// to the opening. The stretch of the path round the first look it sweeps, and the narrowest
// place there.
struct CrossingStretch {
    std::vector<Vec3> path;
    Vec3 narrowest;
};

std::optional<CrossingStretch> crossingStretch(SpaceGrid& grid, const std::vector<Vec3>& path) {
    grid.sweepPastEveryEntity();
    struct Look {
        Vec3 p;
        std::size_t segment; // the look lies on path[segment] .. path[segment + 1]
        int clearance;
    };
    std::vector<Look> looks;
    forEachLook(path, grid.cubeSize() / 2, [&](const Vec3& p, std::size_t segment) {
        looks.push_back({p, segment, grid.clearance(p)});
        return true;
    });
    std::size_t firstSwept = looks.size();
    for (std::size_t i = 0; i < looks.size(); ++i)
        if (looks[i].clearance > 0 && grid.swept(looks[i].p)) {
            firstSwept = i;
            break;
        }
    if (firstSwept == 0 || firstSwept == looks.size())
        return std::nullopt;
    // The opening lies between the last look the ball cannot reach and the first it can.
    const std::size_t lastInside = firstSwept > 2 ? firstSwept - 3 : 0;
    const std::size_t lastLook = std::min(looks.size() - 1, firstSwept + 2);
    CrossingStretch stretch;
    stretch.path.push_back(looks[lastInside].p);
    for (std::size_t s = looks[lastInside].segment + 1; s <= looks[lastLook].segment; ++s)
        stretch.path.push_back(path[s]);
    stretch.path.push_back(looks[lastLook].p);
    std::size_t narrowest = firstSwept;
    for (std::size_t i = lastInside; i <= firstSwept; ++i)
        if (looks[i].clearance > 0 &&
            (looks[narrowest].clearance == 0 || looks[i].clearance < looks[narrowest].clearance))
            narrowest = i;
    stretch.narrowest = looks[narrowest].p;
    return stretch;
}

// The box an opening at q would take to fill: across it from wall to wall, through it a
// little either side of q. It goes through along the axis whose walls stand farthest apart.
Box openingBox(const BrushIndex& brushes, const Vec3& q, double thickness) {
    constexpr double kWidest = 4096;
    const Vec3 p = offPlanes(brushes, q);
    double minus[3], plus[3];
    int through = 0;
    for (int axis = 0; axis < 3; ++axis) {
        plus[axis] =
            std::min(kWidest, brushes.distanceToSolid(p, static_cast<Direction>(2 * axis)));
        minus[axis] =
            std::min(kWidest, brushes.distanceToSolid(p, static_cast<Direction>(2 * axis + 1)));
        if (plus[axis] + minus[axis] > plus[through] + minus[through])
            through = axis;
    }
    Box box;
    for (int axis = 0; axis < 3; ++axis) {
        const bool across = axis != through;
        box.min[axis] = p[axis] - (across ? minus[axis] : thickness);
        box.max[axis] = p[axis] + (across ? plus[axis] : thickness);
    }
    return box;
}

// The opening the path leaves the entities' side through: of the path's looks near the place
// it crosses to the void's side, and failing those of the looks on the way there as well,
// the one whose opening box is narrowest and still cuts every entity off, taken at the look
// itself (the box may reach past the hole, across a room beside it, but the trace passes
// through the hole), or at the last look a little further on whose box still does. Only the
// narrowest few boxes are tried each time, each look whose box's middle lies in a box already tried
// passed over.
class SealingOpenings {
public:
    SealingOpenings(const BrushIndex& brushes, const SpaceGrid& grid, const std::vector<Vec3>& path,
                    const Vec3& crossing)
        : m_grid(grid) {
        const double reach = 8 * grid.cubeSize();
        bool crossingReached = false;
        forEachLook(path, grid.cubeSize() / 2, [&](const Vec3& p, std::size_t) {
            const bool near = length(p - crossing) <= reach;
            if (near)
                crossingReached = true;
            else if (crossingReached)
                return true; // past the crossing: passed over
            if (brushes.isSolid(offPlanes(brushes, p)))
                return true;
            Candidate candidate{1, p, openingBox(brushes, p, grid.cubeSize()), near, p};
            for (int axis = 0; axis < 3; ++axis) {
                const double span = candidate.box.max[axis] - candidate.box.min[axis];
                if (span > 2 * grid.cubeSize() + 1e-9) {
                    candidate.area *= span;
                    candidate.middle[axis] =
                        (candidate.box.min[axis] + candidate.box.max[axis]) / 2;
                }
            }
            m_candidates.push_back(candidate);
            return true;
        });
        m_seals.assign(m_candidates.size(), Unknown);
    }

    std::optional<Vec3> narrowest(bool nearCrossingOnly) {
        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < m_candidates.size(); ++i)
            if (m_candidates[i].near || !nearCrossingOnly)
                order.push_back(i);
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return m_candidates[a].area < m_candidates[b].area;
        });
        constexpr int kMostTried = 6;
        std::vector<Box> tried;
        for (const std::size_t i : order) {
            const Candidate& candidate = m_candidates[i];
            const auto inTried = [&](const Box& box) {
                for (int axis = 0; axis < 3; ++axis)
                    if (candidate.middle[axis] < box.min[axis] ||
                        candidate.middle[axis] > box.max[axis])
                        return false;
                return true;
            };
            if (std::any_of(tried.begin(), tried.end(), inTried))
                continue;
            if (m_seals[i] == Unknown)
                m_seals[i] = m_grid.boxCutsOffEveryEntity(candidate.box) ? Seals : Open;
            if (m_seals[i] == Seals)
                return furthestSealingFrom(i);
            tried.push_back(candidate.box);
            if (static_cast<int>(tried.size()) == kMostTried)
                break;
        }
        return std::nullopt;
    }

private:
    // Of the sealing cross-sections the one nearest the void is the hole itself: from a look
    // whose box seals, on along the path while the next looks' boxes seal too, up to this far.
    static constexpr double kFarthestOnWhileSealing = 32;
    Vec3 furthestSealingFrom(std::size_t first) {
        std::size_t last = first;
        for (std::size_t k = first + 1; k < m_candidates.size(); ++k) {
            if (length(m_candidates[k].look - m_candidates[first].look) > kFarthestOnWhileSealing)
                break;
            if (m_seals[k] == Unknown)
                m_seals[k] = m_grid.boxCutsOffEveryEntity(m_candidates[k].box) ? Seals : Open;
            if (m_seals[k] != Seals)
                break;
            last = k;
        }
        return m_candidates[last].look;
    }

    struct Candidate {
        double area;
        Vec3 middle;
        Box box;
        bool near; // near the crossing
        Vec3 look; // where the path passes the opening: the answer, as the hole lies on it
    };
    enum Seal : std::uint8_t { Unknown, Seals, Open };

    const SpaceGrid& m_grid;
    std::vector<Candidate> m_candidates;
    std::vector<Seal> m_seals; // each box is filled once at most
};

} // namespace

Vec3 FindHole(MapContents map, const std::vector<Vec3>& trace, const std::string& leakPath) {
    const LeakMarkError noHole("No hole found along the trace in " + leakPath);
    const BrushIndex brushes(std::move(map.sealingBrushes));
    if (brushes.empty() || trace.empty())
        throw noHole;
    const SpaceClassifier classifier(brushes);
    std::vector<Vec3> origins;
    origins.reserve(map.pointEntities.size());
    for (const auto& entity : map.pointEntities)
        origins.push_back(entity.origin);
    SpaceGrid grid(brushes.brushes(), origins);
    std::vector<Vec3> path = pathFromEntity(
        brushes, map.pointEntities, fromTheEntity(brushes, classifier, map.pointEntities, trace));
    if (path.size() >= 2) {
        const Vec3 last = path.back() - path[path.size() - 2];
        path.push_back(path.back() + last * (kBeyondLastPortal / length(last)));
    }

    // Looks along the axes from points of the path tell inside from void well in rooms of
    // boxes. With enough entities the map as a whole tells more: the looks' answer is kept
    // when filling its opening would cut every entity off from the void; else the place the
    // path crosses from the entities' side to the void's, when filling that would.
    const auto local = scanFromEntityEnd(brushes, classifier, path);
    // Failing all else: the looks' answer, or the missing side of a room open one way.
    const auto lastResort = [&] {
        if (local)
            return *local;
        if (const auto leaves = whereThePathLeavesAnOpenRoom(brushes, map.pointEntities, path))
            return *leaves;
        throw noHole;
    };
    if (grid.entitiesWithAWayOut() < kEntitiesToTellTheInside)
        return lastResort();
    const auto seals = [&](const Vec3& q) {
        return grid.boxCutsOffEveryEntity(openingBox(brushes, q, grid.cubeSize()));
    };
    if (local && seals(*local))
        return *local;
    if (const auto stretch = crossingStretch(grid, path)) {
        const Vec3 crossing =
            scanFromEntityEnd(brushes, classifier, stretch->path).value_or(stretch->narrowest);
        // The looks' answer stands too where the whole map's crossing lies at it: the box
        // test misjudges openings whose box runs along a face, as a slab under a floor's.
        if (local && length(*local - crossing) <= kAgreeingCubes * grid.cubeSize())
            return *local;
        // Near the crossing first, then anywhere on the way there.
        SealingOpenings openings(brushes, grid, path, crossing);
        for (const bool nearOnly : {true, false})
            if (const auto opening = openings.narrowest(nearOnly))
                return *opening;
        if (!local)
            return crossing;
    }
    return lastResort();
}

} // namespace voidpin
