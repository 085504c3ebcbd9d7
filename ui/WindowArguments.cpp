#include "ui/WindowArguments.h"

#include <utility>

namespace voidpin {

namespace {

const char* const kWindowUsage =
    "Usage: voidpin [MAPFILE]\n"
    "       voidpin LEAKFILE MAPFILE\n"
    "Opens the Voidpin window: Select Files chooses the leak file (.lin or .pts) and the map\n"
    "file, Mark Leak appends to the map a marker at the leak. Files named here are chosen as\n"
    "if dropped on the window; a map alone takes the trace beside it. The chosen map is\n"
    "checked at once and after every save: the line at the window's foot says whether it is\n"
    "sealed, and on a leak its path is written beside it as its compiler's point file.\n"
    "\n"
    "Options:\n"
    "  --help         show this help and exit\n"
    "  --version      show the version and exit\n";

WindowStart answer(std::string out) {
    WindowStart start;
    start.opensWindow = false;
    start.out = std::move(out);
    return start;
}

} // namespace

WindowStart WindowStartFor(const std::vector<std::string>& arguments) {
    WindowStart start;
    bool optionsEnded = false;
    for (const std::string& argument : arguments) {
        if (optionsEnded || argument.compare(0, 2, "--") != 0) {
            start.files.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help") {
            return answer(kWindowUsage);
        } else if (argument == "--version") {
            return answer("voidpin (Voidpin) " VOIDPIN_VERSION_TEXT "\n");
        } else {
            start.opensWindow = false;
            start.files.clear();
            start.err = "voidpin: unknown option " + argument +
                        "\nTry 'voidpin --help' for more information.\n";
            start.exitCode = 2;
            return start;
        }
    }
    return start;
}

} // namespace voidpin
