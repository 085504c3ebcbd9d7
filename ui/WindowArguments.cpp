#include "ui/WindowArguments.h"

#include <utility>

namespace voidpin {

namespace {

const char* const kWindowUsage =
    "Usage: voidpin [--compiler C] [MAPFILE]\n"
    "       voidpin [--compiler C] LEAKFILE MAPFILE\n"
    "Opens the Voidpin window: Select Files chooses the leak file (.lin or .pts) and the map\n"
    "file, Mark Leak appends to the map a marker at the leak. Files named here are chosen as\n"
    "if dropped on the window; a map alone takes the trace beside it. The chosen map is\n"
    "checked at once and after every save: the line at the window's foot says whether it is\n"
    "sealed, and on a leak its path is written beside it as its compiler's point file.\n"
    "\n"
    "Options:\n"
    "  --compiler C   whose rules say what seals, where a game has two: for Quake 2,\n"
    "                 q2tools (default) or ericw-tools; Quake: ericw-tools, Half-Life:\n"
    "                 sdhlt, Quake 3: q3map2\n"
    "  --help         show this help and exit\n"
    "  --version      show the version and exit\n";

WindowStart answer(std::string out) {
    WindowStart start;
    start.opensWindow = false;
    start.out = std::move(out);
    return start;
}

WindowStart usageError(const std::string& reason) {
    WindowStart start;
    start.opensWindow = false;
    start.err = "voidpin: " + reason + "\nTry 'voidpin --help' for more information.\n";
    start.exitCode = 2;
    return start;
}

} // namespace

WindowStart WindowStartFor(const std::vector<std::string>& arguments) {
    WindowStart start;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.compare(0, 2, "--") != 0) {
            start.files.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help") {
            return answer(kWindowUsage);
        } else if (argument == "--version") {
            return answer("voidpin (Voidpin) " VOIDPIN_VERSION_TEXT "\n");
        } else if (argument == "--compiler" || argument.rfind("--compiler=", 0) == 0) {
            if (argument == "--compiler" && i + 1 >= arguments.size())
                return usageError("option --compiler needs a value");
            const std::string name =
                argument == "--compiler" ? arguments[++i] : argument.substr(11);
            start.compiler = CompilerNamed(name);
            if (!start.compiler)
                return usageError("--compiler takes ericw-tools, sdhlt, q2tools or q3map2, not '" +
                                  name + "'");
        } else {
            return usageError("unknown option " + argument);
        }
    }
    return start;
}

} // namespace voidpin
