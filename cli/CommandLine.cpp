#include "cli/CommandLine.h"

#include "core/mark/TraceBeside.h"

#include <utility>

namespace voidpin {

const char* const kMarkUsage =
    "Usage: voidpin-mark [OPTIONS] LEAKFILE MAPFILE\n"
    "       voidpin-mark [OPTIONS] MAPFILE\n"
    "       voidpin-mark --print [OPTIONS] LEAKFILE\n"
    "       voidpin-mark --locate [LEAKFILE] MAPFILE\n"
    "       voidpin-mark --check [--trace POINTFILE] [--picture FILE.svg] MAPFILE\n"
    "       voidpin-mark --watch [--trace POINTFILE] [--picture FILE.svg] MAPFILE\n"
    "       voidpin-mark --seal [--print] [--texture T] [--picture FILE.svg] MAPFILE\n"
    "Appends to MAPFILE a leak marker: a brush entity, a box centred on the first point\n"
    "of the compiler's leak file LEAKFILE, or with --at hole on the place where the\n"
    "trace leaves the map's sealed inside. Without LEAKFILE, the one beside MAPFILE:\n"
    "its name with .lin, else with .pts. A leak file older than the map is warned about.\n"
    "\n"
    "Options:\n"
    "  --texture T    texture of the marker's faces (default RED)\n"
    "  --class C      entity class (default LEAK_MARK)\n"
    "  --name N       target name of the entity (default My_Leak)\n"
    "  --size X,Y,Z   full extents of the box (default 20,200,20)\n"
    "  --at first|hole|holes  centre the marker on the trace's first point (default),\n"
    "                 on the hole in the map that the trace leaves through, or on the\n"
    "                 entity outside that it starts from (with no trace, or Voidpin's\n"
    "                 own point file, a marker on each hole and entity outside of the\n"
    "                 map's own check), or with\n"
    "                 holes a marker on each of those; an entity too far off for any\n"
    "                 editor is named, not marked\n"
    "  --format F     face form of the marker: valve, standard, quake2 or brushdef\n"
    "                 (default: the form of the map's own brushes; valve with --print)\n"
    "  --game G       whose compiler's rules say what seals, for the hole: quake,\n"
    "                 halflife, quake2 or quake3 (default: told from the map and trace)\n"
    "  --compiler C   whose rules say what seals, where a game has two: for quake2,\n"
    "                 q2tools (default) or ericw-tools (qbsp -q2bsp); quake: ericw-tools,\n"
    "                 halflife: sdhlt, quake3: q3map2. Names the game when it has one\n"
    "  --shaders DIR  Quake 3: read what seals from the shader scripts in DIR, as q3map2\n"
    "                 does (default: the scripts folder beside the map's folder, if any)\n"
    "  --replace      remove the map's earlier markers of the same class and name\n"
    "  --print        write the marker to standard output and touch no map\n"
    "  --locate       print the hole as \"x y z\" and touch no map; where the trace\n"
    "                 starts from an entity that stands outside the map, its line as\n"
    "                 --check gives it\n"
    "  --check        say whether MAPFILE leaks, from the map alone, as its game's\n"
    "                 compiler would find; for a leak, first a line per entity that\n"
    "                 stands outside (beyond the map, or in the void between its\n"
    "                 rooms): where it stands \"x y z\", its class and \"outside (line\n"
    "                 N)\", N its origin's line in the map; then one line per hole: its\n"
    "                 centre \"x y z\", its box \"x y z x y z\" and how many entities\n"
    "                 reach the void through it. Touches no map\n"
    "  --watch        check MAPFILE as --check does, and again after every save, until\n"
    "                 Ctrl+C: after each check, what --check prints; on a leak, the path\n"
    "                 to the void written beside the map as its compiler's point file\n"
    "                 (Quake, Quake 2: .pts; Half-Life: .lin and .pts; Quake 3: .lin),\n"
    "                 taken away again once the map is sealed, if it is still what was\n"
    "                 written\n"
    "  --trace F      with --check or --watch, write to F (in place of the point file\n"
    "                 beside the map) the path from the entity outside, else from a\n"
    "                 leaking entity through its hole, to the void, one point a line, as\n"
    "                 a compiler's .pts\n"
    "  --picture F    with --check or --watch, draw the leak in the SVG file F (its\n"
    "                 name ends in .svg): for each entity outside and each hole, as\n"
    "                 --check lists them, the map cut level through it seen from above\n"
    "                 and the 1024 units round it, and an upright cut across the\n"
    "                 opening, the path and the entity drawn; first the whole map. A\n"
    "                 browser shows each place's --check line when the pointer rests\n"
    "                 on it\n"
    "  --seal         close MAPFILE's holes: for each hole --check finds, the brushes\n"
    "                 that close it (a box where the opening is square to an axis),\n"
    "                 standing in the wall's thickness beside it, each face textured\n"
    "                 and aligned like that wall, appended to the map in a func_group\n"
    "                 (the world's, to every compiler); a line per hole sealed. The map\n"
    "                 with them is checked before anything is written, and left as it\n"
    "                 was when it would still leak. An entity standing outside is\n"
    "                 named, not moved (exit status 3). A sealed map is left untouched\n"
    "  --seal --print write the seal's text to standard output, to paste into the\n"
    "                 editor holding the map, and touch no map\n"
    "  --picture F    with --seal, draw the holes as --check --picture does, with the\n"
    "                 brushes that close them in green\n"
    "  --help         show this help and exit\n"
    "  --version      show the version and exit\n"
    "\n"
    "Exit status: 0 when done (with --check: the map is sealed), 3 when --check finds\n"
    "the map leaks or --seal leaves an entity outside, 1 on a failure, 2 on a usage\n"
    "error.\n"
    "\n"
    "What does not seal, for the hole and the check (func_group is the world's in every\n"
    "game):\n"
    "  quake     func_detail and its kin, other brush entities; brushes whose first\n"
    "            face that is not a hint is clip, origin or a *liquid; hint brushes\n"
    "  halflife  func_detail with zhlt_detaillevel 1 or more, other brush entities;\n"
    "            CLIP, SKIP, HINT, ORIGIN, CONTENTEMPTY and !liquid textures\n"
    "  quake2    window (2), liquid, mist and clip contents, translucent, hint and\n"
    "            skip faces, brush entities; detail brushes seal. By ericw-tools, all\n"
    "            but structural solid: detail, func_detail and area portals too\n"
    "  quake3    detail (134217728), patches, brush entities; with the game's shader\n"
    "            scripts, shaders that are detail or translucent (trans, liquids,\n"
    "            clips, triggers, portals, origin...) unless structural; without\n"
    "            them, by name: common/ clips, triggers, hints, nodraw..., liquids, fog\n"
    "\n"
    "--check gives the compiler's verdict on all 50 real maps and 290 leaking variants\n"
    "of the benches, finds 32 of the 34 holes of maps with two and three, and lists\n"
    "first the entity of 71 of 72 maps that leak because one stands outside.\n"
    "On real compilers' traces of maps with a known hole, --at hole finds 72 of 72\n"
    "box-room holes, 60 of 60 with Quake 2 and 3 traces, 60 of 60 behind brushes that\n"
    "do not seal and 80 of 80 in real Quake, Half-Life and OpenArena maps, and the\n"
    "entity on 88 of 89 traces of maps where one stands outside.\n";

namespace {

bool IsPictureFileName(const std::string& path) {
    if (path.size() < 5)
        return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == ".svg";
}

struct ValueOption {
    const char* name;
    std::string MarkRequest::*field;
};

constexpr ValueOption kValueOptions[] = {
    {"--texture", &MarkRequest::texture},       {"--class", &MarkRequest::entityClass},
    {"--name", &MarkRequest::entityName},       {"--size", &MarkRequest::sizeText},
    {"--format", &MarkRequest::faceFormatName}, {"--game", &MarkRequest::gameName},
    {"--compiler", &MarkRequest::compilerName}, {"--trace", &MarkRequest::tracePath},
    {"--picture", &MarkRequest::picturePath},   {"--shaders", &MarkRequest::shaderFolder},
};

FaceFormat faceFormatNamed(const std::string& name) {
    if (name == "valve")
        return FaceFormat::Valve;
    if (name == "standard")
        return FaceFormat::Standard;
    if (name == "quake2")
        return FaceFormat::Quake2;
    if (name == "brushdef")
        return FaceFormat::BrushDefQuake3;
    throw UsageError{"--format takes valve, standard, quake2 or brushdef, not '" + name + "'"};
}

} // namespace

MarkRequest ParseMarkArguments(const std::vector<std::string>& arguments) {
    MarkRequest request;
    std::vector<std::string> files;
    bool optionsEnded = false;
    bool seal = false;

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.size() < 2 || argument.compare(0, 2, "--") != 0) {
            // "-" alone and anything not starting with "--" is a file name.
            files.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "--help" || argument == "--version") {
            MarkRequest information;
            information.action =
                argument == "--help" ? MarkRequest::Action::Help : MarkRequest::Action::Version;
            return information;
        }
        if (argument == "--print") {
            request.action = MarkRequest::Action::Print;
            continue;
        }
        if (argument == "--locate") {
            request.action = MarkRequest::Action::Locate;
            continue;
        }
        if (argument == "--check") {
            request.action = MarkRequest::Action::Check;
            continue;
        }
        if (argument == "--seal") {
            seal = true;
            continue;
        }
        if (argument == "--watch") {
            request.action = MarkRequest::Action::Watch;
            continue;
        }
        if (argument == "--at" || argument.compare(0, 5, "--at=") == 0) {
            std::string place;
            if (argument == "--at") {
                if (i + 1 >= arguments.size())
                    throw UsageError{"option --at needs a value"};
                place = arguments[++i];
            } else {
                place = argument.substr(5);
            }
            if (place == "first")
                request.at = MarkRequest::Place::First;
            else if (place == "hole")
                request.at = MarkRequest::Place::Hole;
            else if (place == "holes")
                request.at = MarkRequest::Place::Holes;
            else
                throw UsageError{"--at takes first, hole or holes, not " + place};
            continue;
        }
        if (argument == "--replace") {
            request.replaceEarlierMarkers = true;
            continue;
        }

        bool known = false;
        for (const auto& option : kValueOptions) {
            const std::string name = option.name;
            if (argument == name) {
                if (i + 1 >= arguments.size())
                    throw UsageError{"option " + name + " needs a value"};
                request.*option.field = arguments[++i];
                known = true;
            } else if (argument.compare(0, name.size() + 1, name + "=") == 0) {
                request.*option.field = argument.substr(name.size() + 1);
                known = true;
            }
            if (known) {
                if (option.field == &MarkRequest::texture)
                    request.textureGiven = true;
                if (option.field == &MarkRequest::faceFormatName)
                    request.faceFormat = faceFormatNamed(request.faceFormatName);
                if (option.field == &MarkRequest::shaderFolder && request.shaderFolder.empty())
                    throw UsageError{"--shaders needs a folder"};
                if (option.field == &MarkRequest::compilerName) {
                    request.compiler = CompilerNamed(request.compilerName);
                    if (!request.compiler)
                        throw UsageError{"--compiler takes ericw-tools, sdhlt, q2tools or q3map2, "
                                         "not '" +
                                         request.compilerName + "'"};
                }
                if (option.field == &MarkRequest::gameName) {
                    request.game = GameNamed(request.gameName);
                    if (!request.game)
                        throw UsageError{"--game takes quake, halflife, quake2 or quake3, not '" +
                                         request.gameName + "'"};
                }
                break;
            }
        }
        if (!known)
            throw UsageError{"unknown option " + argument};
    }

    if (request.compiler && request.game && !CompilesFor(*request.compiler, *request.game))
        throw UsageError{request.compilerName + " does not compile " + request.gameName + " maps"};
    // A --game given is one of the four names by now.
    if (!request.shaderFolder.empty() && !request.gameName.empty() && request.gameName != "quake3")
        throw UsageError{"--shaders goes with Quake 3 maps, not --game " + request.gameName};
    // The core takes an empty path for a file not chosen yet and marks nothing.
    for (const auto& file : files) {
        if (file.empty())
            throw UsageError{"a file name is empty"};
    }
    if (seal) {
        if (request.action == MarkRequest::Action::Print)
            request.printOnly = true;
        else if (request.action != MarkRequest::Action::Mark)
            throw UsageError{"--seal goes with --print alone, not with --check, --locate or "
                             "--watch"};
        request.action = MarkRequest::Action::Seal;
        if (request.at != MarkRequest::Place::First || request.replaceEarlierMarkers ||
            request.faceFormat)
            throw UsageError{"--seal takes no --at, --replace or --format: its brushes go "
                             "where the holes are, in the map's own face form"};
        if (!request.tracePath.empty())
            throw UsageError{"--trace goes with --check or --watch"};
        if (!request.picturePath.empty() && !IsPictureFileName(request.picturePath))
            throw UsageError{"--picture writes an SVG file, its name ending in .svg: " +
                             request.picturePath};
        if (files.size() != 1 || IsLeakFileName(files[0]))
            throw UsageError{"--seal takes one MAPFILE"};
        request.mapPath = files[0];
        return request;
    }
    if (request.action == MarkRequest::Action::Print) {
        if (request.at == MarkRequest::Place::Hole)
            throw UsageError{"--at hole needs the map: give LEAKFILE and MAPFILE without --print"};
        if (request.at == MarkRequest::Place::Holes)
            throw UsageError{"--at holes needs the map: give MAPFILE without --print"};
        if (files.size() != 1)
            throw UsageError{"--print takes one LEAKFILE"};
        request.leakPath = files[0];
        return request;
    }
    const bool checks = request.action == MarkRequest::Action::Check ||
                        request.action == MarkRequest::Action::Watch;
    if (!request.tracePath.empty() && !checks)
        throw UsageError{"--trace goes with --check or --watch"};
    if (!request.picturePath.empty() && !checks)
        throw UsageError{"--picture goes with --check or --watch"};
    if (checks) {
        if (files.size() != 1 || IsLeakFileName(files[0]))
            throw UsageError{
                std::string(request.action == MarkRequest::Action::Watch ? "--watch" : "--check") +
                " takes one MAPFILE"};
        // The path is written whole over whatever file is named: never over a map.
        if (IsMapFileName(request.tracePath))
            throw UsageError{"--trace writes a point file, not a .map: " + request.tracePath};
        // Written whole over whatever file is named: only a picture's.
        if (!request.picturePath.empty() && !IsPictureFileName(request.picturePath))
            throw UsageError{"--picture writes an SVG file, its name ending in .svg: " +
                             request.picturePath};
        request.mapPath = files[0];
        return request;
    }
    // A leak file alone is a map forgotten, not a map: it would be marked in its own place.
    if (files.empty() || files.size() > 2 || (files.size() == 1 && IsLeakFileName(files[0])))
        throw UsageError{"expected LEAKFILE and MAPFILE"};
    request.mapPath = files.back();
    if (files.size() == 2) {
        if (request.at == MarkRequest::Place::Holes)
            throw UsageError{"--at holes takes MAPFILE alone: its holes are the map's own"};
        request.leakPath = files[0];
    }
    return request;
}

} // namespace voidpin
