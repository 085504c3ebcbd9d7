#pragma once

#include "core/map/text/FaceFormat.h"
#include "core/mark/LeakPoint.h"
#include "core/mark/MarkerEntity.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace voidpin {

enum class MarkResult {
    Marked,       // the map file now ends with the marker
    PathsMissing, // a path was empty; nothing was read or written
};

// The map is read and written in pieces of this size, so memory stays flat however large it
// is.
inline constexpr std::size_t kMapChunkSize = 1 << 20;

// How a mark may differ from the window's.
struct MarkOptions {
    // The marker's face form; unset, it takes the form of the map's own brushes.
    std::optional<FaceFormat> faceFormat;
    // Take out every earlier marker of the same entity class and name before appending.
    bool replaceEarlierMarkers = false;
};

// One mark: where the marker goes, the map it goes into and what it looks like. The texts are
// taken as bytes, untrimmed.
struct LeakMarkRequest {
    // The trace whose first point centres the marker.
    std::string leakPath;
    // When set, the marker is centred here instead and no leak file is read.
    std::optional<LeakPoint> point;
    // Further markers, alike but for their place, appended after the first in the same
    // rewrite of the map: one for each hole of a map.
    std::vector<LeakPoint> morePoints;
    std::string mapPath;
    std::string texture;
    std::string entityClass;
    std::string entityName;
    std::string sizeText; // "X,Y,Z", the box's full extents
    MarkOptions options;
};

// What a mark did.
struct MarkReport {
    MarkResult result = MarkResult::PathsMissing;
    PointAndSize used;                         // the leak point and the size that were read
    FaceFormat faceFormat = FaceFormat::Valve; // the form the marker's faces took
    std::size_t markersRemoved = 0;            // earlier markers taken out
};

// Appends the marker to the map file, its faces in the form of the map's own brushes unless
// the options choose one. The map is rewritten through a new file beside it that replaces it
// in one step, so on any failure it keeps every byte. Line breaks come out as CR LF. Marks
// nothing when the map path is empty, or the leak file's path with no point given. Throws
// LeakMarkError carrying the message for the user.
MarkReport Mark(const LeakMarkRequest& request);

// Reads the leak point (or takes the given one) and the size, checks the texts and builds the
// marker's lines, without touching any map: in the chosen face form, else Valve 220. Throws
// LeakMarkError.
MarkerLines BuildMarker(const LeakMarkRequest& request);

// The window's Mark Leak: Mark with the default options. When `used` is given it receives
// the leak point and the size that were read.
MarkResult MarkLeak(const std::string& leakPath, const std::string& mapPath,
                    const std::string& texture, const std::string& entityClass,
                    const std::string& entityName, const std::string& sizeText,
                    PointAndSize* used = nullptr);

} // namespace voidpin
