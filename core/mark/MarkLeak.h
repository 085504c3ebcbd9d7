#pragma once

#include "core/map/FaceFormat.h"
#include "core/mark/LeakPoint.h"
#include "core/mark/MarkerEntity.h"

#include <cstddef>
#include <optional>
#include <string>

namespace voidpin {

enum class MarkResult {
    Marked,       // the map file now ends with the marker
    PathsMissing, // a path was empty; nothing was read or written
};

// The map is read and written in pieces of this size, so memory stays flat however large it
// is.
inline constexpr std::size_t kMapChunkSize = 1 << 20;

// Reads the leak point and the size, checks the texts and builds the marker's lines,
// without touching any map. Throws LeakMarkError.
MarkerLines BuildMarker(const std::string& leakPath, const std::string& texture,
                        const std::string& entityClass, const std::string& entityName,
                        const std::string& sizeText, PointAndSize* used = nullptr,
                        FaceFormat format = FaceFormat::Valve);

// How a mark may differ from the window's.
struct MarkOptions {
    // The marker's face form; unset, it takes the form of the map's own brushes.
    std::optional<FaceFormat> faceFormat;
    // Take out every earlier marker of the same entity class and name before appending.
    bool replaceEarlierMarkers = false;
};

// What a mark did, beyond marking.
struct MarkReport {
    PointAndSize used;                         // the leak point and the size that were read
    FaceFormat faceFormat = FaceFormat::Valve; // the form the marker's faces took
    std::size_t markersRemoved = 0;            // earlier markers taken out
};

// Appends the marker to the map file, its faces in the form of the map's own brushes. The
// map is rewritten through a new file beside it that replaces it in one step, so on any
// failure it keeps every byte. Line breaks come out as CR LF. Throws LeakMarkError carrying
// the message for the user.
MarkResult MarkLeak(const std::string& leakPath, const std::string& mapPath,
                    const std::string& texture, const std::string& entityClass,
                    const std::string& entityName, const std::string& sizeText,
                    const MarkOptions& options, MarkReport* report = nullptr);

// The same with the default options. When `used` is given it receives the leak point and the
// size that were read.
MarkResult MarkLeak(const std::string& leakPath, const std::string& mapPath,
                    const std::string& texture, const std::string& entityClass,
                    const std::string& entityName, const std::string& sizeText,
                    PointAndSize* used = nullptr);

// As MarkLeak, with the marker centred on the given point instead of the leak file's first
// point: the map is all that is read and written.
MarkResult MarkLeakAt(const LeakPoint& point, const std::string& mapPath,
                      const std::string& texture, const std::string& entityClass,
                      const std::string& entityName, const std::string& sizeText,
                      const MarkOptions& options = {}, MarkReport* report = nullptr);

} // namespace voidpin
