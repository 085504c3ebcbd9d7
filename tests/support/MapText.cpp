#include "support/MapText.h"

namespace voidpin::testing {
namespace {

std::string point(int x, int y, int z) {
    return "( " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + " ) ";
}

} // namespace

std::string boxBrush(int x1, int y1, int z1, int x2, int y2, int z2, const std::string& texture) {
    // Each face's points wound so that (p1 - p2) x (p3 - p2) points out of the box.
    const std::string axes = " [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1\r\n";
    std::string text = "{\r\n";
    text += point(x1, y2, z2) + point(x2, y2, z2) + point(x2, y1, z2) + texture + axes; // top
    text += point(x1, y1, z1) + point(x2, y1, z1) + point(x2, y2, z1) + texture + axes; // bottom
    text += point(x1, y2, z2) + point(x1, y1, z2) + point(x1, y1, z1) + texture + axes; // -x
    text += point(x2, y2, z1) + point(x2, y1, z1) + point(x2, y1, z2) + texture + axes; // +x
    text += point(x2, y2, z2) + point(x1, y2, z2) + point(x1, y2, z1) + texture + axes; // +y
    text += point(x2, y1, z1) + point(x1, y1, z1) + point(x1, y1, z2) + texture + axes; // -y
    return text + "}\r\n";
}

std::string entity(const std::string& keys, const std::string& brushes) {
    return "{\r\n" + keys + brushes + "}\r\n";
}

} // namespace voidpin::testing
