#pragma once

#include "core/map/text/Game.h"

#include <optional>
#include <string>
#include <vector>

namespace voidpin {

// What the window program makes of its command line: open the window with the files named,
// or answer on the caller's streams and end without one.
struct WindowStart {
    bool opensWindow = true;
    // The files named, for the window to take as if they were dropped on it.
    std::vector<std::string> files;
    // --compiler: whose rules the window's checks follow, where a game has two.
    std::optional<Compiler> compiler;
    // Instead of the window: the help or the version for standard output, or a usage error
    // for standard error, and the exit code.
    std::string out;
    std::string err;
    int exitCode = 0;
};

// Reads the arguments after the program name. Anything not starting with "--", "-" alone
// included, is a file; "--" ends the options; "--help" and "--version" answer at once.
WindowStart WindowStartFor(const std::vector<std::string>& arguments);

} // namespace voidpin
