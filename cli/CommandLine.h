#pragma once

#include "core/map/text/FaceFormat.h"
#include "core/map/text/Game.h"

#include <optional>
#include <string>
#include <vector>

namespace voidpin {

// What the voidpin-mark command line asks for. Option values are taken as bytes, untrimmed.
struct MarkRequest {
    enum class Action { Mark, Print, Locate, Check, Watch, Seal, Help, Version };
    Action action = Action::Mark;
    // Where the marker goes: the trace's first point, the hole the trace leaves through (the
    // map's own holes when it has no trace), or a marker on each of the map's own holes.
    enum class Place { First, Hole, Holes };
    Place at = Place::First;
    std::string leakPath; // empty for a mark or --locate: the trace beside the map
    std::string mapPath;
    // The window's defaults, so a script and a click give the same marker.
    std::string texture = "RED";
    bool textureGiven = false; // --texture named one: a seal's faces take it too
    std::string entityClass = "LEAK_MARK";
    std::string entityName = "My_Leak";
    std::string sizeText = "20,200,20";
    // The marker's face form as named by --format; unset, a mark takes the map's own form
    // and --print writes Valve 220.
    std::optional<FaceFormat> faceFormat;
    std::string faceFormatName; // the name as given, read into faceFormat
    bool replaceEarlierMarkers = false;
    // Whose compiler's rules say what seals, for --at hole and --locate; unset, the game the
    // map and the trace tell.
    std::optional<Game> game;
    std::string gameName; // the name as given, read into game
    // Whose rules, where a game has two compilers (Quake 2: q2tools or ericw-tools); unset,
    // the game's own.
    std::optional<Compiler> compiler;
    std::string compilerName; // the name as given, read into compiler
    // Quake 3: the folder of the game's shader scripts, which say what seals; empty for the
    // scripts folder beside the map's folder, if any.
    std::string shaderFolder;
    // --check: where the path from a leaking entity through its hole to the void is written,
    // one point a line; empty for none.
    std::string tracePath;
    // --seal --print: the seal written to standard output, no map touched.
    bool printOnly = false;
    // --check, --watch: where the picture of the leak goes, an SVG file; empty for none.
    std::string picturePath;
};

// voidpin-mark's exit status for --check when the map leaks; 0 is sealed, 1 a failure and 2
// a usage error.
inline constexpr int kMapLeaksStatus = 3;

// Thrown for words the command line does not take; its what() says which.
struct UsageError {
    std::string reason;
};

// Reads the arguments after the program name. Accepts "--option VALUE" and
// "--option=VALUE"; "--" ends the options.
MarkRequest ParseMarkArguments(const std::vector<std::string>& arguments);

extern const char* const kMarkUsage;

} // namespace voidpin
