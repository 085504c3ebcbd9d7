#include "core/picture/BrushCut.h"

#include <cmath>

namespace voidpin {

namespace {

// Keeps the part of a convex polygon where a*x + b*y <= c (Sutherland-Hodgman, one edge).
std::vector<Vec2> keepWhere(const std::vector<Vec2>& polygon, double a, double b, double c) {
    std::vector<Vec2> kept;
    const auto beyond = [&](const Vec2& p) { return a * p.x + b * p.y - c; };
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Vec2& p = polygon[i];
        const Vec2& q = polygon[(i + 1) % polygon.size()];
        const double dp = beyond(p);
        const double dq = beyond(q);
        if (dp <= 0)
            kept.push_back(p);
        if ((dp < 0 && dq > 0) || (dp > 0 && dq < 0)) {
            const double t = dp / (dp - dq);
            kept.push_back({p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t});
        }
    }
    return kept;
}

double area(const std::vector<Vec2>& polygon) {
    double twice = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Vec2& p = polygon[i];
        const Vec2& q = polygon[(i + 1) % polygon.size()];
        twice += p.x * q.y - q.x * p.y;
    }
    return twice / 2;
}

} // namespace

std::vector<Vec2> CutBrush(const Brush& brush, const AxisCut& cut) {
    const int a = cut.axis;
    const int u = cut.across();
    const int v = cut.up();
    if (!(cut.at > brush.bounds.min[a] && cut.at < brush.bounds.max[a]))
        return {};
    // Start a little outside the brush's bounds, so that its own planes make every edge.
    const double grow = 1;
    const double u0 = brush.bounds.min[u] - grow, u1 = brush.bounds.max[u] + grow;
    const double v0 = brush.bounds.min[v] - grow, v1 = brush.bounds.max[v] + grow;
    std::vector<Vec2> polygon = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    for (const Plane& plane : brush.planes) {
        // Inside is normal . p <= distance; on the cut, p[a] is fixed.
        polygon = keepWhere(polygon, plane.normal[u], plane.normal[v],
                            plane.distance - plane.normal[a] * cut.at);
        if (polygon.size() < 3)
            return {};
    }
    // A section thinner than a map's written precision is a face touched, not cut.
    if (std::fabs(area(polygon)) < 1e-6)
        return {};
    return polygon;
}

} // namespace voidpin
