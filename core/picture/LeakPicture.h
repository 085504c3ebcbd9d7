#pragma once

#include "core/map/leak/LeakCheck.h"
#include "core/map/text/MapReader.h"
#include "core/picture/BrushCut.h"

#include <string>
#include <vector>

namespace voidpin {

// A rectangle of a panel, in the cut's axes.
struct Area2 {
    Vec2 min;
    Vec2 max;
};

// One view of a picture: the map cut by one plane, as an editor's 2D view shows it.
struct PicturePanel {
    std::string caption; // "level cut at z 64", "upright cut at y 256", ...
    AxisCut cut;
    Area2 area; // what the panel shows
    // The sections of the brushes that keep the void out (drawn filled) and of the others
    // (drawn outlined), clipped to nothing: a section that reaches into the area is whole.
    std::vector<std::vector<Vec2>> sealing;
    std::vector<std::vector<Vec2>> other;
    // The brushes a seal adds (drawn filled in their own colour).
    std::vector<std::vector<Vec2>> added;
    // Each hole's opening, as a box seen on this cut, and its number as the check lists it.
    struct Opening {
        Area2 box;
        int number = 0;
    };
    std::vector<Opening> openings;
    // The leak's path from the entity to the void, seen on this cut.
    std::vector<Vec2> path;
    // The leaking entity, or the one that stands outside, with its class.
    struct Marker {
        Vec2 at;
        std::string label;
    };
    std::vector<Marker> markers;
};

// The picture of one hole, or of one entity that stands outside: what the check's line says
// (`line`, as --check prints it), a level cut through it seen from above and the 1 024 units
// round it, and an upright cut across its opening. The first picture of a map begins with
// the whole map at the height of the first place, every place marked on it.
struct LeakPicture {
    std::string title; // "e1m1.map leaks: hole 1 of 2"
    std::string line;  // as --check prints it
    std::vector<PicturePanel> panels;
};

// The picture's side of a map: its name, and the check's verdict line.
struct PictureHeading {
    std::string mapName;
    std::string verdict; // "leaks 2"
};

// The pictures of a leaking map, one per entity outside then one per hole, in the order
// --check lists them, each with the line `lines` gives it. Nothing for a sealed map.
// The map must have been read with its other brushes kept (MapReadOptions::keepOtherBrushes).
// With `added`, the brushes a seal adds are drawn too, over the openings they close.
std::vector<LeakPicture> LeakPicturesOf(const MapContents& map, const LeakCheck& check,
                                        const PictureHeading& heading,
                                        const std::vector<std::string>& lines,
                                        const std::vector<Brush>& added = {});

// The length of a panel's scale: a round number of map units (1, 2 or 5 times a power of
// ten) near a fifth of the panel's width, and at most a quarter of it.
double ScaleLength(double width);

// How much of the map round a place a close-up shows, on each side of it.
inline constexpr double kCloseUpReach = 512;

} // namespace voidpin
