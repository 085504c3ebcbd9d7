#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace voidpin {

// A network of places joined by openings of given widths, and the narrowest set of openings
// whose closing parts a source from a sink (push-relabel maximum flow: where thousands of
// places each lead a little flow from the source, it moves in sums rather than path by path).
class MinCut {
public:
    explicit MinCut(int places) : m_first(static_cast<std::size_t>(places), -1) {}

    // An opening between a and b, as wide both ways; its number counts from 0.
    int join(int a, int b, std::int64_t width);
    // One way only: for the source's ties to the places it stands in.
    void lead(int from, int to, std::int64_t width);

    // The total width of the narrowest parting of source from sink.
    std::int64_t part(int source, int sink);

    // After part(): whether the place lies on the sink's side of the parting nearest the
    // sink, of all the narrowest partings.
    bool onSinkSide(int place) const { return m_sinkSide[static_cast<std::size_t>(place)] != 0; }
    // After part(): whether opening number n is in that parting.
    bool cut(int opening) const;

    static constexpr std::int64_t kUnbounded = INT64_MAX / 4;

private:
    struct Arc {
        int to;
        int next;
        std::int64_t room;
    };
    int addArc(int from, int to, std::int64_t room);
    void measureHeights(int sink);
    void activate(int place);
    void standAt(int place, int height);
    void leaveHeight(int place, int height);
    void discharge(int place, int sink, std::size_t& work);
    void relabel(int place, std::size_t& work);

    std::vector<int> m_first;
    std::vector<Arc> m_arcs;
    std::vector<int> m_openingArc;
    std::vector<char> m_sinkSide;
    // While parting: each place's height, the flow
    // waiting at each place, the arc each place tries next, the places with flow waiting by
    // height, the highest of those.
    int m_source = -1;
    std::vector<int> m_height;
    std::vector<std::int64_t> m_excess;
    std::vector<int> m_current;
    std::vector<std::vector<int>> m_active;
    int m_highest = 0;
    std::vector<int> m_queue;
    // Every place below the top by height, in lists: the first at each height, and each
    // place's neighbours in its list; the greatest height any stands at.
    std::vector<int> m_atHeight;
    std::vector<int> m_before;
    std::vector<int> m_after;
    int m_tallest = 0;
};

} // namespace voidpin
