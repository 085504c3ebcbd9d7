#pragma once

#include "core/watch/MapWatch.h"
#include "ui/Controls.h"

#include <string>

namespace voidpin {

// What the information line says about the watched map, and in which of the window's
// colours: grey while nothing is known yet, white once it is sealed, the accent colour when
// it leaks or cannot be checked.
struct WatchLine {
    std::string text;
    Color color;
    friend bool operator==(const WatchLine&, const WatchLine&) = default;
};

// `mapName` is the map's file name as the window shows it, `mapPath` its full path, which a
// failure names and the line shortens to the name.
WatchLine WatchLineOf(const WatchNews& news, const std::string& mapName,
                      const std::string& mapPath);

} // namespace voidpin
