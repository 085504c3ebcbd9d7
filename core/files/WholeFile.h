#pragma once

#include <string>

namespace voidpin {

// Writes the text as the whole of a file that Voidpin makes (a point file, a picture): to a
// new file beside it, then renamed over it, so that a program reading it meanwhile finds the
// old one or the new one, never half of one. Throws LeakMarkError "Cannot create file %s".
void WriteFileWhole(const std::string& path, const std::string& text);

} // namespace voidpin
