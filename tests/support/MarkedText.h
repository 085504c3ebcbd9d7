#pragma once

#include "core/mark/LeakPoint.h"

#include <cstddef>
#include <string>

namespace voidpin::testing {

// What marking makes of a map's text, for tests that compare whole files.

// The marker that the tests' usual choices give for this point (texture RED, class
// LEAK_MARK, name My_Leak, size 20,200,20), CR LF after each line.
std::string markerText(const LeakPoint& point);

// Brush face lines up to about `size` bytes, each ended by `lineBreak`.
std::string brushLines(std::size_t size, const std::string& lineBreak);

// The text with every LF that has no CR before it given one.
std::string withCrLf(const std::string& text);

} // namespace voidpin::testing
