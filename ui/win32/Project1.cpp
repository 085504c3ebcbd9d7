// The program's entry on Windows: the one window Form1, run until it closes. "voidpin MAP"
// and "voidpin LEAK MAP" open it with those files chosen; "voidpin --help" and "voidpin
// --version" print and open no window, and a usage error opens none either.
#include "ui/Unit1.h"
#include "ui/WindowArguments.h"
#include "ui/win32/FormWindow.h"
#include "ui/win32/Win32Platform.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

// A GUI program has no console of its own: the text goes to the stream the caller gave (a
// pipe or a file), else to the console of the caller if there is one, else nowhere. Line
// breaks go out as CR LF, as a console program's would.
void tellCaller(DWORD stream, const std::string& text) {
    if (text.empty())
        return;
    std::string lines;
    for (const char c : text) {
        if (c == '\n')
            lines += '\r';
        lines += c;
    }
    HANDLE output = GetStdHandle(stream);
    if ((output == nullptr || output == INVALID_HANDLE_VALUE) &&
        AttachConsole(ATTACH_PARENT_PROCESS)) {
        output = CreateFileA("CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    }
    if (output == nullptr || output == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(output, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
}

// The files named on the command line as full paths, taken from the current folder; a
// name the system cannot complete is kept as given.
std::vector<std::string> fullPaths(const std::vector<std::string>& names) {
    std::vector<std::string> files;
    for (const std::string& name : names) {
        char full[MAX_PATH + 1] = {};
        const DWORD length = GetFullPathNameA(name.c_str(), sizeof full, full, nullptr);
        files.emplace_back(length > 0 && length < sizeof full ? full : name);
    }
    return files;
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    const voidpin::WindowStart start =
        voidpin::WindowStartFor(std::vector<std::string>(__argv + 1, __argv + __argc));
    if (!start.opensWindow) {
        tellCaller(STD_OUTPUT_HANDLE, start.out);
        tellCaller(STD_ERROR_HANDLE, start.err);
        return start.exitCode;
    }
    voidpin::Win32Platform platform;
    voidpin::TForm1 Form1(platform);
    voidpin::FormWindow window(Form1, platform, instance);
    Form1.useCompiler(start.compiler);
    // As if dropped on the window, so that an editor's compile tools can open it ready to
    // mark.
    Form1.FilesDropped(fullPaths(start.files));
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
