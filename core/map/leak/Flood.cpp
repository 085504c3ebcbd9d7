#include "core/map/leak/FloodedSpace.h"

#include <cstddef>
#include <vector>

namespace voidpin::leak {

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
                queue.push_back(to);
            }
        }
        if (m_leakingStart < 0 &&
            m_reachedFrom[static_cast<std::size_t>(m_outside)] == static_cast<int>(e))
            m_leakingStart = static_cast<int>(e);
    }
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

} // namespace voidpin::leak
