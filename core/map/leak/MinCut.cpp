#include "core/map/leak/MinCut.h"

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

// Each place's height is its distance to the sink through arcs with room left; a place that
// no longer reaches the sink is lifted to the number of places, out of the way.
void MinCut::measureHeights(int sink) {
    const int places = static_cast<int>(m_first.size());
    std::fill(m_height.begin(), m_height.end(), places);
    std::fill(m_atHeight.begin(), m_atHeight.end(), -1);
    m_tallest = 0;
    m_height[static_cast<std::size_t>(sink)] = 0;
    m_queue.assign(1, sink);
    for (std::size_t head = 0; head < m_queue.size(); ++head) {
        const int place = m_queue[head];
        for (int a = m_first[static_cast<std::size_t>(place)]; a >= 0;
             a = m_arcs[static_cast<std::size_t>(a)].next) {
            const int from = m_arcs[static_cast<std::size_t>(a)].to;
            if (m_arcs[static_cast<std::size_t>(a ^ 1)].room > 0 && from != m_source &&
                m_height[static_cast<std::size_t>(from)] == places) {
                m_height[static_cast<std::size_t>(from)] =
                    m_height[static_cast<std::size_t>(place)] + 1;
                standAt(from, m_height[static_cast<std::size_t>(from)]);
                m_queue.push_back(from);
            }
        }
    }
    for (auto& bucket : m_active)
        bucket.clear();
    m_highest = 0;
    for (int place = 0; place < places; ++place)
        if (place != sink && place != m_source && m_excess[static_cast<std::size_t>(place)] > 0)
            activate(place);
}

void MinCut::standAt(int place, int height) {
    const int first = m_atHeight[static_cast<std::size_t>(height)];
    m_after[static_cast<std::size_t>(place)] = first;
    m_before[static_cast<std::size_t>(place)] = -1;
    if (first >= 0)
        m_before[static_cast<std::size_t>(first)] = place;
    m_atHeight[static_cast<std::size_t>(height)] = place;
    m_tallest = std::max(m_tallest, height);
}

void MinCut::leaveHeight(int place, int height) {
    const int before = m_before[static_cast<std::size_t>(place)];
    const int after = m_after[static_cast<std::size_t>(place)];
    if (before >= 0)
        m_after[static_cast<std::size_t>(before)] = after;
    else
        m_atHeight[static_cast<std::size_t>(height)] = after;
    if (after >= 0)
        m_before[static_cast<std::size_t>(after)] = before;
}

void MinCut::activate(int place) {
    const int h = m_height[static_cast<std::size_t>(place)];
    if (h >= static_cast<int>(m_first.size()))
        return;
    m_active[static_cast<std::size_t>(h)].push_back(place);
    m_highest = std::max(m_highest, h);
}

// Push-relabel, highest place first, with the heights measured again now and then and the
// places above a gap in the heights lifted out of the way. Only the first
// phase is run: the flow that can reach the sink does, and what cannot stays where it stopped,
// which is all a parting needs.
std::int64_t MinCut::part(int source, int sink) {
    const int places = static_cast<int>(m_first.size());
    m_source = source;
    // A lead without bound carries at most what the place it leads to can pass on: bounded by
    // one more than that, it is never the narrowest, and no sum of them overflows.
    for (int a = m_first[static_cast<std::size_t>(source)]; a >= 0;
         a = m_arcs[static_cast<std::size_t>(a)].next) {
        Arc& arc = m_arcs[static_cast<std::size_t>(a)];
        if (arc.room < kUnbounded)
            continue;
        std::int64_t onward = 1;
        for (int b = m_first[static_cast<std::size_t>(arc.to)]; b >= 0;
             b = m_arcs[static_cast<std::size_t>(b)].next)
            if (m_arcs[static_cast<std::size_t>(b)].to != source)
                onward += std::min(m_arcs[static_cast<std::size_t>(b)].room, kUnbounded / places);
        arc.room = std::min(arc.room, onward);
    }

    m_height.assign(static_cast<std::size_t>(places), places);
    m_atHeight.assign(static_cast<std::size_t>(places), -1);
    m_before.assign(static_cast<std::size_t>(places), -1);
    m_after.assign(static_cast<std::size_t>(places), -1);
    m_excess.assign(static_cast<std::size_t>(places), 0);
    m_current = m_first;
    m_active.assign(static_cast<std::size_t>(places), {});
    for (int a = m_first[static_cast<std::size_t>(source)]; a >= 0;
         a = m_arcs[static_cast<std::size_t>(a)].next) {
        Arc& arc = m_arcs[static_cast<std::size_t>(a)];
        m_excess[static_cast<std::size_t>(arc.to)] += arc.room;
        m_arcs[static_cast<std::size_t>(a ^ 1)].room += arc.room;
        arc.room = 0;
    }
    measureHeights(sink);

    // Measuring every place again costs as much as a few relabels of each.
    const std::size_t measureEvery = static_cast<std::size_t>(places) * 6 + m_arcs.size();
    std::size_t work = 0;
    while (m_highest >= 0) {
        auto& bucket = m_active[static_cast<std::size_t>(m_highest)];
        if (bucket.empty()) {
            --m_highest;
            continue;
        }
        const int place = bucket.back();
        bucket.pop_back();
        if (m_height[static_cast<std::size_t>(place)] != m_highest)
            continue; // lifted since it was put here
        discharge(place, sink, work);
        if (work > measureEvery) {
            work = 0;
            measureHeights(sink);
        }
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
    return m_excess[static_cast<std::size_t>(sink)];
}

void MinCut::discharge(int place, int sink, std::size_t& work) {
    const int places = static_cast<int>(m_first.size());
    auto& excess = m_excess[static_cast<std::size_t>(place)];
    while (excess > 0) {
        int& a = m_current[static_cast<std::size_t>(place)];
        if (a < 0) {
            relabel(place, work);
            if (m_height[static_cast<std::size_t>(place)] >= places)
                return;
            a = m_first[static_cast<std::size_t>(place)];
            continue;
        }
        Arc& arc = m_arcs[static_cast<std::size_t>(a)];
        if (arc.room > 0 && m_height[static_cast<std::size_t>(arc.to)] ==
                                m_height[static_cast<std::size_t>(place)] - 1) {
            const std::int64_t flow = std::min(excess, arc.room);
            arc.room -= flow;
            m_arcs[static_cast<std::size_t>(a ^ 1)].room += flow;
            auto& there = m_excess[static_cast<std::size_t>(arc.to)];
            if (there == 0 && arc.to != sink && arc.to != m_source)
                activate(arc.to);
            there += flow;
            excess -= flow;
            if (excess == 0)
                return;
        }
        a = arc.next;
    }
}

void MinCut::relabel(int place, std::size_t& work) {
    const int places = static_cast<int>(m_first.size());
    const int was = m_height[static_cast<std::size_t>(place)];
    leaveHeight(place, was);
    if (m_atHeight[static_cast<std::size_t>(was)] < 0) {
        // A gap: nothing at this height or above reaches the sink any more.
        for (int h = was + 1; h <= m_tallest; ++h) {
            for (int p = m_atHeight[static_cast<std::size_t>(h)]; p >= 0;
                 p = m_after[static_cast<std::size_t>(p)]) {
                m_height[static_cast<std::size_t>(p)] = places;
                ++work;
            }
            m_atHeight[static_cast<std::size_t>(h)] = -1;
        }
        m_tallest = was - 1;
        m_height[static_cast<std::size_t>(place)] = places;
        return;
    }
    int lowest = places;
    for (int a = m_first[static_cast<std::size_t>(place)]; a >= 0;
         a = m_arcs[static_cast<std::size_t>(a)].next) {
        ++work;
        const Arc& arc = m_arcs[static_cast<std::size_t>(a)];
        if (arc.room > 0)
            lowest = std::min(lowest, m_height[static_cast<std::size_t>(arc.to)] + 1);
    }
    m_height[static_cast<std::size_t>(place)] = lowest;
    if (lowest < places) {
        standAt(place, lowest);
        m_highest = std::max(m_highest, lowest);
    }
}

bool MinCut::cut(int opening) const {
    const int arc = m_openingArc[static_cast<std::size_t>(opening)];
    const int a = m_arcs[static_cast<std::size_t>(arc ^ 1)].to;
    const int b = m_arcs[static_cast<std::size_t>(arc)].to;
    return onSinkSide(a) != onSinkSide(b);
}

} // namespace voidpin
