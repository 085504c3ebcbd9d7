#include "core/map/leak/FloodedSpace.h"
#include "core/map/leak/Looks.h"

#include <algorithm>
#include <cmath>

namespace voidpin::leak {
namespace {

// The surroundings of at most this many entities of a part of the map are looked at.
constexpr std::size_t kMostEntitiesLooked = 16;

bool inBox(const Vec3& p, const Box& box) {
    for (int axis = 0; axis < 3; ++axis)
        if (!(p[axis] >= box.min[axis] && p[axis] <= box.max[axis]))
            return false;
    return true;
}

} // namespace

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
    for (const Vec3& direction : LookDirections()) {
        bool inWall = false, passedWall = false;
        int verdict = 0;
        m_tree.leavesAlong(from, ExitOfBox(from, direction, worldBox), [&](int at) {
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

} // namespace voidpin::leak
