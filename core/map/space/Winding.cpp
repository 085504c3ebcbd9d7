#include "core/map/space/Winding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace voidpin {
namespace {

int sideOf(double distance, double epsilon) {
    return distance > epsilon ? 1 : distance < -epsilon ? -1 : 0;
}

// Where the edge from a to b, at these distances either side of the plane, crosses it.
Vec3 crossingOf(const Vec3& a, const Vec3& b, double distanceA, double distanceB,
                const Plane& plane) {
    const double t = distanceA / (distanceA - distanceB);
    Vec3 crossing = a + (b - a) * t;
    // On an axis the plane is square to, the crossing is exactly on it.
    for (int axis = 0; axis < 3; ++axis) {
        if (plane.normal[axis] == 1)
            crossing[axis] = plane.distance;
        else if (plane.normal[axis] == -1)
            crossing[axis] = -plane.distance;
    }
    return crossing;
}

// The distances of the winding's corners from the plane, in a list kept for the thread.
const std::vector<double>& distancesFrom(const Winding& winding, const Plane& plane) {
    thread_local std::vector<double> distances;
    distances.resize(winding.size());
    for (std::size_t i = 0; i < winding.size(); ++i)
        distances[i] = plane.signedDistance(winding[i]);
    return distances;
}

// The parts of a winding that crosses the plane: the corners in front of it or on it go to
// `front` when it is asked for, those behind it or on it to `back`, and both parts get the
// crossing of each edge that crosses.
void cutAcross(const Winding& winding, const Plane& plane, const std::vector<double>& distances,
               double epsilon, Winding* front, Winding& back) {
    const std::size_t n = winding.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        const int here = sideOf(distances[i], epsilon), next = sideOf(distances[j], epsilon);
        if (front && here >= 0)
            front->push_back(winding[i]);
        if (here <= 0)
            back.push_back(winding[i]);
        if (here == 0 || next == 0 || here == next)
            continue;
        const Vec3 crossing = crossingOf(winding[i], winding[j], distances[i], distances[j], plane);
        if (front)
            front->push_back(crossing);
        back.push_back(crossing);
    }
}

} // namespace

Winding::Winding(std::initializer_list<Vec3> corners) {
    reserve(corners.size());
    for (const Vec3& corner : corners)
        push_back(corner);
}

Winding::Winding(const Winding& other) {
    reserve(other.m_size);
    std::memcpy(data(), other.data(), other.m_size * sizeof(Vec3));
    m_size = other.m_size;
}

Winding::Winding(Winding&& other) noexcept {
    *this = std::move(other);
}

Winding& Winding::operator=(const Winding& other) {
    if (this != &other) {
        m_size = 0;
        reserve(other.m_size);
        std::memcpy(data(), other.data(), other.m_size * sizeof(Vec3));
        m_size = other.m_size;
    }
    return *this;
}

Winding& Winding::operator=(Winding&& other) noexcept {
    if (this == &other)
        return *this;
    release();
    if (other.m_heap) {
        m_heap = std::exchange(other.m_heap, nullptr);
        m_capacity = std::exchange(other.m_capacity, kInPlace);
    } else {
        std::memcpy(m_inline, other.m_inline, other.m_size * sizeof(Vec3));
    }
    m_size = std::exchange(other.m_size, 0);
    return *this;
}

void Winding::reserve(std::size_t corners) {
    if (corners <= m_capacity)
        return;
    Vec3* grown = new Vec3[corners];
    std::memcpy(static_cast<void*>(grown), data(), m_size * sizeof(Vec3));
    delete[] m_heap;
    m_heap = grown;
    m_capacity = static_cast<std::uint32_t>(corners);
}

void Winding::release() {
    delete[] m_heap;
    m_heap = nullptr;
    m_capacity = kInPlace;
}

Winding Winding::reversed() const {
    Winding turned;
    turned.reserve(m_size);
    for (std::size_t i = m_size; i-- > 0;)
        turned.push_back((*this)[i]);
    return turned;
}

Winding BaseWinding(const Plane& plane, double extent) {
    // Of the axes, the one the normal leans on least is most nearly in the plane.
    int least = 0;
    for (int axis = 1; axis < 3; ++axis)
        if (std::fabs(plane.normal[axis]) < std::fabs(plane.normal[least]))
            least = axis;
    Vec3 along;
    along[least] = 1;
    // Made square to the normal, then a third direction square to both.
    along = along - plane.normal * dot(along, plane.normal);
    along = along * (1.0 / length(along));
    const Vec3 across = cross(plane.normal, along);
    const Vec3 centre = plane.normal * plane.distance;
    const Vec3 a = along * extent;
    const Vec3 b = across * extent;
    // Counter-clockwise seen from the front of the plane.
    return {centre - a - b, centre + a - b, centre + a + b, centre - a + b};
}

void SplitWinding(const Winding& winding, const Plane& plane, double epsilon, Winding& front,
                  Winding& back) {
    front.clear();
    back.clear();
    const std::vector<double>& distances = distancesFrom(winding, plane);
    int inFront = 0, behind = 0;
    for (const double distance : distances) {
        inFront += sideOf(distance, epsilon) > 0;
        behind += sideOf(distance, epsilon) < 0;
    }
    if (inFront == 0 && behind == 0)
        return;
    if (behind == 0)
        front = winding;
    else if (inFront == 0)
        back = winding;
    else
        cutAcross(winding, plane, distances, epsilon, &front, back);
}

int WindingSide(const Winding& winding, const Plane& plane, double epsilon) {
    bool inFront = false, behind = false;
    for (const Vec3& p : winding) {
        const double d = plane.signedDistance(p);
        inFront = inFront || d > epsilon;
        behind = behind || d < -epsilon;
        if (inFront && behind)
            return 0;
    }
    return inFront ? 1 : behind ? -1 : 2;
}

void ClipBehindInPlace(Winding& winding, const Plane& plane, double epsilon) {
    const int side = WindingSide(winding, plane, epsilon);
    if (side == -1 || side == 2)
        return;
    if (side == 1) {
        winding.clear();
        return;
    }
    // Only the part behind is made.
    Winding back;
    cutAcross(winding, plane, distancesFrom(winding, plane), epsilon, nullptr, back);
    winding = std::move(back);
}

double WindingArea(const Winding& winding) {
    Vec3 sum;
    for (std::size_t i = 2; i < winding.size(); ++i)
        sum = sum + cross(winding[i - 1] - winding[0], winding[i] - winding[0]);
    return 0.5 * length(sum);
}

Vec3 WindingCentre(const Winding& winding) {
    Vec3 mean;
    if (winding.empty())
        return mean;
    for (const Vec3& p : winding)
        mean = mean + p;
    mean = mean * (1.0 / static_cast<double>(winding.size()));
    Vec3 weighted;
    double total = 0;
    for (std::size_t i = 2; i < winding.size(); ++i) {
        const double area =
            0.5 * length(cross(winding[i - 1] - winding[0], winding[i] - winding[0]));
        weighted = weighted + (winding[0] + winding[i - 1] + winding[i]) * (area / 3.0);
        total += area;
    }
    return total > 1e-9 ? weighted * (1.0 / total) : mean;
}

Box WindingBounds(const Winding& winding) {
    BoxRound round;
    for (const Vec3& p : winding)
        round.add(p);
    return round.box;
}

bool WindingIsTiny(const Winding& winding) {
    constexpr double kShortestEdge = 0.2;
    return WindingIsTiny(winding, kShortestEdge);
}

bool WindingIsTiny(const Winding& winding, double shortestEdge) {
    int edges = 0;
    for (std::size_t i = 0; i < winding.size(); ++i) {
        const Vec3& next = winding[(i + 1) % winding.size()];
        const Vec3 edge = next - winding[i];
        if (dot(edge, edge) > shortestEdge * shortestEdge && ++edges == 3)
            return false;
    }
    return true;
}

} // namespace voidpin
