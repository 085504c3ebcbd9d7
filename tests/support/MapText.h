#pragma once

#include <string>

namespace voidpin::testing {

// Map source for hand-made test maps: box brushes and entities as an editor writes them,
// each line followed by CR LF.

// An axis-aligned box brush in Valve 220 form, its plane points on the face corners.
std::string boxBrush(int x1, int y1, int z1, int x2, int y2, int z2,
                     const std::string& texture = "WALL");

// The same box with each face's text after its texture given, e.g. " 0 0 0 1 1 0 0 0" for
// Quake 2; as a brushDef block, with a texture matrix before the texture, when asked.
std::string boxBrushIn(int x1, int y1, int z1, int x2, int y2, int z2, const std::string& texture,
                       const std::string& tail, bool brushDef = false);

// "{", the key-value pairs given as text (each line ending in CR LF), the brushes, "}".
std::string entity(const std::string& keys, const std::string& brushes = "");

// A room 256 by 256 by 128 inside, walls 16 thick (its worldspawn): floor, ceiling, west and
// south walls, then the east and north walls given, which each case opens as it needs.
std::string roomWorld(const std::string& eastWall, const std::string& northWall);

// A map a watch sees saved again and again: a room 256 by 256 by 128 inside, walls 16 thick,
// a light at 128 128 64; without its north wall it leaks at y 256..272. `more` follows.
std::string lightRoom(bool northWall, const std::string& more = "");

// The same room's six walls as Quake 2 brushes, solid (contents 1), the north wall with the
// numbers given after its texture.
std::string quake2RoomWalls(const std::string& northTail = " 0 0 0 1 1 1 0 0");

} // namespace voidpin::testing
