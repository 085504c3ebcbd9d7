#pragma once

#include <string>
#include <string_view>

namespace voidpin {

// The file name shown for a chosen path: what follows its last separator, the whole path
// when it holds none, empty when it ends with one. Byte by byte, one separator only, so
// a path on Windows splits at "\" alone and on Linux at "/" alone.
std::string displayName(std::string_view path, char separator);

// The text of the error box: the message with a full stop added when it is not empty and
// its last byte is above "." (so after a letter, a digit, a colon or a byte of a multi-byte
// character; not after a full stop, a comma, a closing parenthesis or a blank).
std::string errorBoxText(std::string_view message);

// The application title, the caption of the error box: the executable's name without its
// folder, cut before its first ".", with the first letter capitalised and the rest in lower
// case. "/usr/bin/voidpin" gives "Voidpin", "C:\Tools\MARK.TOOL.EXE" gives "Mark".
std::string applicationTitle(std::string_view executablePath, char separator);

} // namespace voidpin
