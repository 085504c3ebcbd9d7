#pragma once

#include "core/map/leak/LeakCheck.h"
#include "core/mark/LeakPoint.h"

#include <string>
#include <vector>

namespace voidpin {

// What voidpin-mark --check prints of a check, line by line, for scripts and for the
// pictures' titles alike.

// "sealed", or "leaks N" with N the places to mend.
std::string VerdictLine(const LeakCheck& check);
// One line a place, in the check's order: each entity outside ("x y z  class  outside (line
// N)"), then each hole ("centre  box min  box max  entities"); nothing for a sealed map.
std::vector<std::string> PlaceLines(const LeakCheck& check);
// The verdict's line, then the places', each ending in a line break.
std::string CheckText(const LeakCheck& check);

// "x y z" of whole map units.
std::string PointLine(const LeakPoint& point);
std::string OutsideLine(const OutsideEntity& entity);

} // namespace voidpin
