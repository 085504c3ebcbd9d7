#include "support/MapText.h"

namespace voidpin::testing {
namespace {

std::string point(int x, int y, int z) {
    return "( " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + " ) ";
}

} // namespace

std::string boxBrush(int x1, int y1, int z1, int x2, int y2, int z2, const std::string& texture) {
    return boxBrushIn(x1, y1, z1, x2, y2, z2, texture, " [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1");
}

std::string boxBrushIn(int x1, int y1, int z1, int x2, int y2, int z2, const std::string& texture,
                       const std::string& tail, bool brushDef) {
    // Each face's points wound so that (p1 - p2) x (p3 - p2) points out of the box.
    const std::string face =
        (brushDef ? "( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) " : "") + texture + tail + "\r\n";
    std::string text = brushDef ? "{\r\nbrushDef\r\n{\r\n" : "{\r\n";
    text += point(x1, y2, z2) + point(x2, y2, z2) + point(x2, y1, z2) + face; // top
    text += point(x1, y1, z1) + point(x2, y1, z1) + point(x2, y2, z1) + face; // bottom
    text += point(x1, y2, z2) + point(x1, y1, z2) + point(x1, y1, z1) + face; // -x
    text += point(x2, y2, z1) + point(x2, y1, z1) + point(x2, y1, z2) + face; // +x
    text += point(x2, y2, z2) + point(x1, y2, z2) + point(x1, y2, z1) + face; // +y
    text += point(x2, y1, z1) + point(x1, y1, z1) + point(x1, y1, z2) + face; // -y
    return text + (brushDef ? "}\r\n}\r\n" : "}\r\n");
}

std::string entity(const std::string& keys, const std::string& brushes) {
    return "{\r\n" + keys + brushes + "}\r\n";
}

std::string roomWorld(const std::string& eastWall, const std::string& northWall) {
    return entity("\"classname\" \"worldspawn\"\r\n",
                  boxBrush(-16, -16, -16, 272, 272, 0) + boxBrush(-16, -16, 128, 272, 272, 144) +
                      boxBrush(-16, 0, 0, 0, 256, 128) + boxBrush(-16, -16, 0, 272, 0, 128) +
                      eastWall + northWall);
}

std::string lightRoom(bool northWall, const std::string& more) {
    return roomWorld(boxBrush(256, 0, 0, 272, 256, 128),
                     northWall ? boxBrush(-16, 256, 0, 272, 272, 128) : "") +
           entity("\"classname\" \"light\"\r\n\"origin\" \"128 128 64\"\r\n") + more;
}

std::string quake2RoomWalls(const std::string& northTail) {
    const std::string solid = " 0 0 0 1 1 1 0 0";
    return boxBrushIn(-16, -16, -16, 272, 272, 0, "e1u1/x", solid) +
           boxBrushIn(-16, -16, 128, 272, 272, 144, "e1u1/x", solid) +
           boxBrushIn(-16, 0, 0, 0, 256, 128, "e1u1/x", solid) +
           boxBrushIn(-16, -16, 0, 272, 0, 128, "e1u1/x", solid) +
           boxBrushIn(256, 0, 0, 272, 256, 128, "e1u1/x", solid) +
           boxBrushIn(-16, 256, 0, 272, 272, 128, "e1u1/x", northTail);
}

} // namespace voidpin::testing
