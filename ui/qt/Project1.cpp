// The program's entry on Linux: one window, run until it closes. "voidpin MAP" and
// "voidpin LEAK MAP" open it with those files chosen; "voidpin --help" and "voidpin --version"
// print and open no window, and a usage error opens none either.
#include "ui/WindowArguments.h"
#include "ui/qt/Fonts.h"
#include "ui/qt/VoidpinWindow.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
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
    const voidpin::WindowStart start =
        voidpin::WindowStartFor(std::vector<std::string>(argv + 1, argv + argc));
    if (!start.opensWindow) {
        std::fputs(start.out.c_str(), stdout);
        std::fputs(start.err.c_str(), stderr);
        return start.exitCode;
    }
    if (!chooseDisplay()) {
        return 1;
    }
    // The files are the window's: Qt sees the program's name only.
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    voidpin::registerTahoma();
    voidpin::VoidpinWindow Form1;
    Form1.form().useCompiler(start.compiler);
    Form1.openWith(start.files);
    Form1.widget().show();
    return QApplication::exec();
}
