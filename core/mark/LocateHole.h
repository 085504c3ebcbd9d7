#pragma once

#include "core/mark/LeakPoint.h"

#include <string>

namespace voidpin {

// Reads the trace and the map and gives the hole as whole map units, rounded to nearest.
// Throws LeakMarkError with the message of whichever step fails.
LeakPoint LocateHole(const std::string& leakPath, const std::string& mapPath);

} // namespace voidpin
