#pragma once

#include "core/mend/SealMap.h"

#include <string>

namespace voidpin {

// What the leak view says once a seal has been found, in lines joined by '\n': the first says
// what was done, each entity standing outside follows, named, to be moved in (no brush helps
// it). `mapName` is the map's file name as the window shows it.

// After Seal, the seal written: "e1m1.map is sealed: 2 holes closed".
std::string SealedLine(const SealPlan& plan, const std::string& mapName);
// After Copy, the seal on the clipboard: "Copied the seal of 2 holes".
std::string CopiedLine(const SealPlan& plan, const std::string& mapName);
// A seal that failed: the message with the map's full path, which the view has no room for,
// shortened to its name: "Cannot seal e1m1.map: the hole at 0 264 64 stays open; ...".
std::string SealFailureLine(std::string failure, const std::string& mapName,
                            const std::string& mapPath);

// Entities outside named one by one up to this many; the others are counted.
inline constexpr std::size_t kOutsideNamed = 3;

} // namespace voidpin
