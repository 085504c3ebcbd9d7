#pragma once

#include "core/LeakPoint.h"
#include "core/MarkerEntity.h"

#include <string>

namespace voidpin {

enum class MarkResult {
    Marked,       // the map file now ends with the marker
    PathsMissing, // a path was empty; nothing was read or written
};

// Reads the leak point and the size, checks the texts and builds the marker's lines,
// without touching any map. Throws LeakMarkError.
MarkerLines BuildMarker(const std::string& leakPath, const std::string& texture,
                        const std::string& entityClass, const std::string& entityName,
                        const std::string& sizeText, PointAndSize* used = nullptr);

// Appends the marker to the map file. The map is rewritten through a new file beside it
// that replaces it in one step, so on any failure it keeps every byte. Line breaks come
// out as CR LF. Throws LeakMarkError carrying the message for the user. When `used` is
// given it receives the leak point and the size that were read.
MarkResult MarkLeak(const std::string& leakPath, const std::string& mapPath,
                    const std::string& texture, const std::string& entityClass,
                    const std::string& entityName, const std::string& sizeText,
                    PointAndSize* used = nullptr);

// As MarkLeak, with the marker centred on the given point instead of the leak file's first
// point: the map is all that is read and written.
MarkResult MarkLeakAt(const LeakPoint& point, const std::string& mapPath,
                      const std::string& texture, const std::string& entityClass,
                      const std::string& entityName, const std::string& sizeText);

} // namespace voidpin
