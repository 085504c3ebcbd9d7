#pragma once

#include <cstdint>
#include <vector>

namespace voidpin {

// A network of places joined by openings of given widths, and the narrowest set of openings
// whose closing parts a source from a sink (Dinic's maximum flow).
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
    bool levelFrom(int source, int sink);
    std::int64_t push(int place, int sink, std::int64_t most);

    std::vector<int> m_first;
    std::vector<Arc> m_arcs;
    std::vector<int> m_openingArc;
    std::vector<int> m_level;
    std::vector<int> m_nextArc;
    std::vector<char> m_sinkSide;
};

} // namespace voidpin
