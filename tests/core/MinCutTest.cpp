// The narrowest parting of a network, against every parting tried one by one on small
// networks of random widths.
#include "core/map/leak/MinCut.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace voidpin {
namespace {

struct Opening {
    int a, b;
    std::int64_t width;
};
struct Lead {
    int to;
    std::int64_t width; // MinCut::kUnbounded for none
};

// The width of the parting whose sink side is `sinkSide` (a bit a place), or -1 when it would
// cut a lead without bound.
std::int64_t widthOf(unsigned sinkSide, const std::vector<Opening>& openings,
                     const std::vector<Lead>& leads) {
    const auto onSink = [&](int place) { return (sinkSide >> place) & 1U; };
    std::int64_t width = 0;
    for (const Opening& o : openings)
        if (onSink(o.a) != onSink(o.b))
            width += o.width;
    for (const Lead& l : leads)
        if (onSink(l.to)) {
            if (l.width == MinCut::kUnbounded)
                return -1;
            width += l.width;
        }
    return width;
}

TEST(MinCut, FindsTheNarrowestPartingNearestTheSink) {
    std::mt19937 random(20261218);
    for (int trial = 0; trial < 400; ++trial) {
        const int places = 3 + static_cast<int>(random() % 7); // the source is the last
        const int source = places - 1;
        const int sink = 0;
        std::vector<Opening> openings;
        std::vector<Lead> leads;
        MinCut network(places);
        const int count = static_cast<int>(random() % 16);
        for (int i = 0; i < count; ++i) {
            const int a = static_cast<int>(random() % (places - 1));
            const int b = static_cast<int>(random() % (places - 1));
            if (a == b)
                continue;
            const std::int64_t width = 1 + static_cast<std::int64_t>(random() % 9);
            openings.push_back({a, b, width});
            network.join(a, b, width);
        }
        for (int place = 1; place < source; ++place) {
            if (random() % 3 == 0)
                continue;
            const std::int64_t width = random() % 4 == 0
                                           ? MinCut::kUnbounded
                                           : 1 + static_cast<std::int64_t>(random() % 9);
            leads.push_back({place, width});
            network.lead(source, place, width);
        }
        const std::int64_t found = network.part(source, sink);

        // Every sink side holds the sink and not the source.
        std::int64_t narrowest = -1;
        std::vector<unsigned> narrowestSides;
        for (unsigned side = 0; side < (1U << places); ++side) {
            if (!(side & 1U) || (side >> source) & 1U)
                continue;
            const std::int64_t width = widthOf(side, openings, leads);
            if (width < 0)
                continue;
            if (narrowest < 0 || width < narrowest) {
                narrowest = width;
                narrowestSides.clear();
            }
            if (width == narrowest)
                narrowestSides.push_back(side);
        }
        ASSERT_EQ(found, narrowest) << "trial " << trial;
        unsigned given = 0;
        for (int place = 0; place < places; ++place)
            given |= network.onSinkSide(place) ? 1U << place : 0U;
        ASSERT_EQ(widthOf(given, openings, leads), narrowest) << "trial " << trial;
        // Nearest the sink: within every narrowest parting's sink side.
        for (const unsigned side : narrowestSides)
            ASSERT_EQ(given & ~side, 0U) << "trial " << trial;
        for (std::size_t o = 0; o < openings.size(); ++o)
            EXPECT_EQ(network.cut(static_cast<int>(o)),
                      network.onSinkSide(openings[o].a) != network.onSinkSide(openings[o].b));
    }
}

} // namespace
} // namespace voidpin
