#pragma once

namespace voidpin {

// How a map writes its brush faces after the three points and the texture. Editors read a
// whole file in one form, so the marker's faces must take the form of the map's own.
enum class FaceFormat {
    Valve,       // Valve 220: "[ ux uy uz offset ] [ vx vy vz offset ] rotation xscale yscale"
    Standard,    // Quake: "xoffset yoffset rotation xscale yscale"
    Quake2,      // Standard, then the surface's "contents flags value"
    Quake2Valve, // Valve 220, then the surface's "contents flags value"
    // Brush primitives: each brush a "brushDef" block whose faces carry a texture matrix
    // "( ( xx xy xoffset ) ( yx yy yoffset ) )" before the texture. Quake 3's faces end in
    // the surface's "contents flags value"; the brushDef faces of Quake 2 maps end at the
    // texture.
    BrushDef,
    BrushDefQuake3,
};

inline bool IsBrushDef(FaceFormat format) {
    return format == FaceFormat::BrushDef || format == FaceFormat::BrushDefQuake3;
}

} // namespace voidpin
