// Polygons of space: held in place up to four corners, on the heap beyond, cut alike.
#include "core/map/space/Winding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace voidpin {
namespace {

// A regular polygon of `corners` corners round the z axis at height 8, radius 10.
Winding polygon(int corners) {
    Winding w;
    for (int i = 0; i < corners; ++i) {
        const double angle = 2 * 3.14159265358979 * i / corners;
        w.push_back({10 * std::cos(angle), 10 * std::sin(angle), 8});
    }
    return w;
}

std::vector<Vec3> cornersOf(const Winding& w) {
    return std::vector<Vec3>(w.begin(), w.end());
}

TEST(Winding, KeepsItsCornersThroughCopyMoveAndTurningInPlaceAndOnTheHeap) {
    for (const int corners : {3, 4, 5, 9}) {
        SCOPED_TRACE(corners);
        const Winding original = polygon(corners);
        const std::vector<Vec3> want = cornersOf(original);
        ASSERT_EQ(want.size(), static_cast<std::size_t>(corners));

        Winding copied(original);
        Winding assigned = polygon(7); // a heap winding assigned over
        assigned = original;
        EXPECT_EQ(cornersOf(copied), want);
        EXPECT_EQ(cornersOf(assigned), want);

        Winding moved(std::move(copied));
        EXPECT_EQ(cornersOf(moved), want);
        EXPECT_TRUE(copied.empty()); // NOLINT(bugprone-use-after-move): emptied, still usable
        copied.push_back({1, 2, 3});
        EXPECT_EQ(copied.size(), 1u);

        Winding target = polygon(3);
        target = std::move(moved);
        EXPECT_EQ(cornersOf(target), want);

        const Winding turned = original.reversed();
        ASSERT_EQ(turned.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_EQ(turned[i], want[want.size() - 1 - i]);
    }
}

TEST(Winding, ClippingAndSplittingAgreeForEveryCornerCount) {
    // The plane x = 2 facing +x: the part behind it is the polygon with x <= 2.
    const Plane plane{{1, 0, 0}, 2};
    for (const int corners : {3, 4, 5, 6, 12, 80}) {
        SCOPED_TRACE(corners);
        const Winding whole = polygon(corners);
        Winding front, back;
        SplitWinding(whole, plane, 0.001, front, back);
        Winding clipped = whole;
        ClipBehindInPlace(clipped, plane, 0.001);

        EXPECT_EQ(cornersOf(clipped), cornersOf(back));
        EXPECT_NEAR(WindingArea(front) + WindingArea(back), WindingArea(whole), 1e-9);
        for (const Vec3& p : front)
            EXPECT_GE(p.x, 2 - 1e-9);
        for (const Vec3& p : back)
            EXPECT_LE(p.x, 2 + 1e-9);
        EXPECT_GT(WindingArea(front), 0);
        EXPECT_GT(WindingArea(back), WindingArea(front));
    }
}

} // namespace
} // namespace voidpin
