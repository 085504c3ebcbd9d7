// The program's entry on Windows: the one window Form1, run until it closes. "voidpin MAP"
// and "voidpin LEAK MAP" open it with those files chosen; "voidpin --version" prints the
// version and opens no window.
#include "ui/Unit1.h"
#include "ui/win32/FormWindow.h"
#include "ui/win32/Win32Platform.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

// The files named on the command line as full paths, taken from the current folder; a
// name the system cannot complete is kept as given.
std::vector<std::string> filesNamedOnCommandLine() {
    std::vector<std::string> files;
    for (int i = 1; i < __argc; ++i) {
        char full[MAX_PATH + 1] = {};
        const DWORD length = GetFullPathNameA(__argv[i], sizeof full, full, nullptr);
        files.emplace_back(length > 0 && length < sizeof full ? full : __argv[i]);
    }
    return files;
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
    // As if dropped on the window, so that an editor's compile tools can open it ready to
    // mark.
    Form1.FilesDropped(filesNamedOnCommandLine());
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
