#pragma once

namespace voidpin {

// How a map writes its brush faces after the three points and the texture. Editors read a
// whole file in one form, so the marker's faces must take the form of the map's own.
enum class FaceFormat {
    Valve,       // Valve 220: "[ ux uy uz offset ] [ vx vy vz offset ] rotation xscale yscale"
    Standard,    // Quake: "xoffset yoffset rotation xscale yscale"
    Quake2,      // Standard, then the surface's "contents flags value"
    Quake2Valve, // Valve 220, then the surface's "contents flags value"
};

} // namespace voidpin
