#pragma once

#include "core/map/MapGeometry.h"
#include "core/map/leak/FloodRules.h"
#include "core/map/leak/LeakCheck.h"
#include "core/map/space/SpacePortals.h"
#include "core/map/space/SpaceTree.h"

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

// The leak check's own working: the map's space flooded from its entities (Flood.cpp), parted
// from the void (Partings.cpp), its openings gathered into holes (Holes.cpp), and the
// entities that stand outside told (OutsideEntities.cpp).
namespace voidpin::leak {

// The parting of the entities from the void that closes in the most space for the width of
// its openings.
struct Parting {
    std::vector<char> voidSide; // by leaf
    std::vector<int> cut;       // portal numbers
    double area = 0;
    double volume = 0;
    bool reachesWorldBox = false; // its openings run along the box round the world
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
    // Whether the entity floods the void and is not set aside as outside.
    bool leaking(std::size_t start) const {
        return m_entityLeaf[start] >= 0 && !m_setAside[start] && inLeak(m_entityLeaf[start]);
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
    // The shortest way from the entity's place through the portals to the outside: for the
    // first leaking entity, the way its flood took.
    std::vector<Vec3> pathFrom(std::size_t start) const;

    Parting part() const;
    // Partings that close in more space than this one, each at wider openings, from the
    // nearest outward, up to the first that runs along the box round the world (where the
    // map's outermost wall is missing).
    std::vector<Parting> widerThan(const Parting& parting) const;
    void holes(const Parting& parting, std::vector<LeakHole>& holes) const;
    Parts parts(const Parting& parting) const;
    // The leaves on either side of the openings of the partings.
    std::vector<int> leavesRound(const Parting& parting, const std::vector<Parting>& wider,
                                 bool roundWorldBox) const;

private:
    template <class Behind>
    std::pair<int, int> lookAround(std::size_t start, const Box& worldBox, Behind behind,
                                   bool voidAtTheEnd = false) const;
    void flood();
    void measure() const;
    void keepEnclosedVolume() const;
    Parting partAt(double ratio) const;
    void moveToMouth(LeakHole& hole, int portal, const Parting& parting) const;
    double outwardLooksOpen(const LeakHole& hole, int portal, const Parting& parting) const;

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
    int m_leakingStart = -1;
    std::size_t m_entitiesInEmptySpace = 0;
    std::vector<char> m_setAside; // by start: an entity outside, no source of a parting
    // The openings the flood may pass between leaves of the leak, their areas, and each
    // leaf's volume: measured once a flood.
    mutable std::vector<int> m_openings;
    mutable std::vector<double> m_openingArea;
    mutable std::vector<double> m_volume;
    mutable std::vector<signed char> m_walledSides; // by leaf, -1 until looked at
    mutable bool m_measured = false;
};

} // namespace voidpin::leak
