#pragma once

#include <string>
#include <string_view>

namespace voidpin {

// The path up to the extension of its last component: "maps/e1m1" for "maps/e1m1.map", the
// path itself when that component has none. A trace and a map that give the same path here
// come from one compile.
std::string_view WithoutExtension(std::string_view path);

// A compiler's leak trace: ".lin" (segments or points) or ".pts" (points), any letter case.
bool IsLeakFileName(const std::string& path);

// A map source: ".map", any letter case.
bool IsMapFileName(const std::string& path);

// The trace a compiler leaves beside a map: the map's path with ".lin", else ".pts", in
// place of its extension. Empty when neither is a regular file there.
std::string TraceBesideMap(const std::string& mapPath);

// True when the leak file was last modified before the map, so the trace may come from an
// earlier compile. False when either file cannot be looked up: the mark itself then says why.
bool LeakFileIsOlderThanMap(const std::string& leakPath, const std::string& mapPath);

} // namespace voidpin
