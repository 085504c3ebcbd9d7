#include "cli/CommandLine.h"

#include <utility>

namespace voidpin {

const char* const kMarkUsage =
    "Usage: voidpin-mark [OPTIONS] LEAKFILE MAPFILE\n"
    "       voidpin-mark --print [OPTIONS] LEAKFILE\n"
    "Appends to MAPFILE a leak marker: a brush entity, a box centred on the first point\n"
    "of the compiler's leak file LEAKFILE.\n"
    "\n"
    "Options:\n"
    "  --texture T    texture of the marker's faces (default RED)\n"
    "  --class C      entity class (default LEAK_MARK)\n"
    "  --name N       target name of the entity (default My_Leak)\n"
    "  --size X,Y,Z   full extents of the box (default 20,200,20)\n"
    "  --format F     face form of the marker: valve, standard or quake2 (default: the\n"
    "                 form of the map's own brushes; valve with --print)\n"
    "  --print        write the marker to standard output and touch no map\n"
    "  --help         show this help and exit\n"
    "  --version      show the version and exit\n";

namespace {

struct ValueOption {
    const char* name;
    std::string MarkRequest::*field;
};

constexpr ValueOption kValueOptions[] = {
    {"--texture", &MarkRequest::texture},       {"--class", &MarkRequest::entityClass},
    {"--name", &MarkRequest::entityName},       {"--size", &MarkRequest::sizeText},
    {"--format", &MarkRequest::faceFormatName},
};

FaceFormat faceFormatNamed(const std::string& name) {
    if (name == "valve")
        return FaceFormat::Valve;
    if (name == "standard")
        return FaceFormat::Standard;
    if (name == "quake2")
        return FaceFormat::Quake2;
    throw UsageError{"--format takes valve, standard or quake2, not '" + name + "'"};
}

} // namespace

MarkRequest ParseMarkArguments(const std::vector<std::string>& arguments) {
    MarkRequest request;
    std::vector<std::string> files;
    bool optionsEnded = false;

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
                if (option.field == &MarkRequest::faceFormatName)
                    request.faceFormat = faceFormatNamed(request.faceFormatName);
                break;
            }
        }
        if (!known)
            throw UsageError{"unknown option " + argument};
    }

    const std::size_t wanted = request.action == MarkRequest::Action::Print ? 1 : 2;
    if (files.size() != wanted)
        throw UsageError{wanted == 1 ? "--print takes one LEAKFILE"
                                     : "expected LEAKFILE and MAPFILE"};
    request.leakPath = files[0];
    if (wanted == 2)
        request.mapPath = files[1];
    return request;
}

} // namespace voidpin
