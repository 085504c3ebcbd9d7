// The program's entry on Windows: the one window Form1, run until it closes. Of the
// command line only --version is read.
#include "ui/Unit1.h"
#include "ui/win32/FormWindow.h"
#include "ui/win32/Win32Platform.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

// A GUI program has no console of its own: the version goes to the output the caller gave
// (a pipe or a file), else to the console of the caller if there is one, else nowhere.
void printVersion() {
    static const char text[] = "voidpin (Voidpin) " VOIDPIN_VERSION_TEXT "\r\n";
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if ((output == nullptr || output == INVALID_HANDLE_VALUE) &&
        AttachConsole(ATTACH_PARENT_PROCESS)) {
        output = CreateFileA("CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    }
    if (output == nullptr || output == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(output, text, sizeof text - 1, &written, nullptr);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    if (__argc == 2 && std::strcmp(__argv[1], "--version") == 0) {
        printVersion();
        return 0;
    }
    voidpin::Win32Platform platform;
    voidpin::TForm1 Form1(platform);
    voidpin::FormWindow window(Form1, platform, instance);
    window.show();

    MSG message{};
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (window.handleDialogKeys(message))
            continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}
