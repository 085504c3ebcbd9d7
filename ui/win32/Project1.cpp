// The program's entry on Windows: the one window Form1, run until it closes. The command
// line is not read.
#include "ui/Unit1.h"
#include "ui/win32/FormWindow.h"
#include "ui/win32/Win32Platform.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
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
