// The program's entry on Linux: one window, run until it closes. "voidpin MAP" and
// "voidpin LEAK MAP" open it with those files chosen; "voidpin --version" prints the version
// and opens no window.
#include "ui/qt/Fonts.h"
#include "ui/qt/VoidpinWindow.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// The window's place on the screen and its staying on top need X11 (on Wayland through
// XWayland). Without a display Qt would abort with a core dump; say what is missing.
bool chooseDisplay() {
    if (isSet("QT_QPA_PLATFORM")) {
        return true;
    }
    if (isSet("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        return true;
    }
    std::fputs("voidpin: no X11 display to show the window on (DISPLAY is not set).\n"
               "Start voidpin from a desktop session, or set DISPLAY to a running X server.\n",
               stderr);
    return false;
}

} // namespace

int main(int argc, char* argv[]) {
    // Answered before any display is needed, so that packaging and scripts can ask.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("voidpin (Voidpin) " VOIDPIN_VERSION_TEXT);
        return 0;
    }
    if (!chooseDisplay()) {
        return 1;
    }
    // The arguments are files for the window: Qt sees the program's name only.
    const std::vector<std::string> files(argv + 1, argv + argc);
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    voidpin::registerTahoma();
    voidpin::VoidpinWindow Form1;
    Form1.openWith(files);
    Form1.widget().show();
    return QApplication::exec();
}
