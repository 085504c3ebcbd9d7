#include "core/map/MinCut.h"

#include <algorithm>
#include <utility>

namespace voidpin {

int MinCut::addArc(int from, int to, std::int64_t room) {
    const int number = static_cast<int>(m_arcs.size());
    m_arcs.push_back(Arc{to, m_first[static_cast<std::size_t>(from)], room});
    m_first[static_cast<std::size_t>(from)] = number;
    return number;
}

int MinCut::join(int a, int b, std::int64_t width) {
    // The two arcs are each other's way back: arc n ^ 1 runs the other way.
    const int arc = addArc(a, b, width);
    addArc(b, a, width);
    m_openingArc.push_back(arc);
    return static_cast<int>(m_openingArc.size()) - 1;
}

void MinCut::lead(int from, int to, std::int64_t width) {
    addArc(from, to, width);
    addArc(to, from, 0);
}

bool MinCut::levelFrom(int source, int sink) {
    m_level.assign(m_first.size(), -1);
    std::vector<int> queue{source};
    m_level[static_cast<std::size_t>(source)] = 0;
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const int place = queue[head];
        for (int a = m_first[static_cast<std::size_t>(place)]; a >= 0;
             a = m_arcs[static_cast<std::size_t>(a)].next) {
            const Arc& arc = m_arcs[static_cast<std::size_t>(a)];
            if (arc.room > 0 && m_level[static_cast<std::size_t>(arc.to)] < 0) {
                m_level[static_cast<std::size_t>(arc.to)] =
                    m_level[static_cast<std::size_t>(place)] + 1;
                queue.push_back(arc.to);
            }
        }
    }
    return m_level[static_cast<std::size_t>(sink)] >= 0;
}

std::int64_t MinCut::push(int start, int sink, std::int64_t most) {
    // Depth first along the levels, kept on a stack of its own: a long corridor of leaves
    // would run a recursion out of room.
    struct Step {
        int place;
        int arc; // the arc that led here
    };
    std::vector<Step> path{{start, -1}};
    std::int64_t pushed = 0;
    while (!path.empty()) {
        const int place = path.back().place;
        if (place == sink) {
            std::int64_t flow = most - pushed;
            for (std::size_t i = 1; i < path.size(); ++i)
                flow = std::min(flow, m_arcs[static_cast<std::size_t>(path[i].arc)].room);
            for (std::size_t i = 1; i < path.size(); ++i) {
                m_arcs[static_cast<std::size_t>(path[i].arc)].room -= flow;
                m_arcs[static_cast<std::size_t>(path[i].arc ^ 1)].room += flow;
            }
            pushed += flow;
            if (pushed >= most)
                return pushed;
            // Back to the nearest place whose way on still has room.
            std::size_t keep = 1;
            while (keep < path.size() && m_arcs[static_cast<std::size_t>(path[keep].arc)].room > 0)
                ++keep;
            path.resize(keep);
            continue;
        }
        int& a = m_nextArc[static_cast<std::size_t>(place)];
        bool advanced = false;
        for (; a >= 0; a = m_arcs[static_cast<std::size_t>(a)].next) {
            const Arc& arc = m_arcs[static_cast<std::size_t>(a)];
            if (arc.room > 0 && m_level[static_cast<std::size_t>(arc.to)] ==
                                    m_level[static_cast<std::size_t>(place)] + 1) {
                path.push_back(Step{arc.to, a});
                advanced = true;
                break;
            }
        }
        if (!advanced) {
            // A dead end: no flow passes here again at this level.
            m_level[static_cast<std::size_t>(place)] = -1;
            path.pop_back();
            if (!path.empty()) {
                int& back = m_nextArc[static_cast<std::size_t>(path.back().place)];
                back = m_arcs[static_cast<std::size_t>(back)].next;
            }
        }
    }
    return pushed;
}

std::int64_t MinCut::part(int source, int sink) {
    std::int64_t total = 0;
    while (levelFrom(source, sink)) {
        m_nextArc = m_first;
        total += push(source, sink, kUnbounded);
    }
    // The places that still reach the sink through openings with room left.
    m_sinkSide.assign(m_first.size(), 0);
    std::vector<int> queue{sink};
    m_sinkSide[static_cast<std::size_t>(sink)] = 1;
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const int place = queue[head];
        for (int a = m_first[static_cast<std::size_t>(place)]; a >= 0;
             a = m_arcs[static_cast<std::size_t>(a)].next) {
            const int to = m_arcs[static_cast<std::size_t>(a)].to;
            if (m_arcs[static_cast<std::size_t>(a ^ 1)].room > 0 &&
                !m_sinkSide[static_cast<std::size_t>(to)]) {
                m_sinkSide[static_cast<std::size_t>(to)] = 1;
                queue.push_back(to);
            }
        }
    }
    return total;
}

bool MinCut::cut(int opening) const {
    const int arc = m_openingArc[static_cast<std::size_t>(opening)];
    const int a = m_arcs[static_cast<std::size_t>(arc ^ 1)].to;
    const int b = m_arcs[static_cast<std::size_t>(arc)].to;
    return onSinkSide(a) != onSinkSide(b);
}

} // namespace voidpin
