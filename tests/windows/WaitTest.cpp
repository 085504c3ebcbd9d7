// The real window while a long command keeps its thread busy: the wait cursor shows, and
// what the user does meanwhile is dropped rather than run once the work is done.
#include "ui/Unit1.h"
#include "ui/win32/FormWindow.h"
#include "ui/win32/Win32Platform.h"

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>

namespace voidpin {
namespace {

// A drop of one file as Explorer posts it, in moveable global memory.
HDROP dropOf(const char* file) {
    const std::size_t size = sizeof(DROPFILES) + std::strlen(file) + 2;
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
    header->pFiles = sizeof(DROPFILES);
    std::strcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), file);
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

bool anyQueued(UINT first, UINT last) {
    MSG message;
    return PeekMessageA(&message, nullptr, first, last, PM_NOREMOVE) != FALSE;
}

TEST(Wait, ShowsTheWaitCursorAndDropsTheInputMeanwhile) {
    Win32Platform platform;
    TForm1 form{platform};
    FormWindow window{form, platform, GetModuleHandleA(nullptr)};
    window.show();
    const HWND hwnd = platform.window();
    const HCURSOR waitCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32514)); // IDC_WAIT

    platform.beginWait();
    EXPECT_EQ(GetCursor(), waitCursor);
    // What piles up while the thread is busy: a click on "Mark Leak", a click on the title
    // strip, a key for the focused field, a dropped map.
    const LPARAM markLeak = MAKELPARAM(140, 156);
    PostMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, markLeak);
    PostMessageA(hwnd, WM_LBUTTONUP, 0, markLeak);
    PostMessageA(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(250, 120));
    PostMessageA(GetFocus() != nullptr ? GetFocus() : hwnd, WM_KEYDOWN, VK_RETURN, 0);
    PostMessageA(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(dropOf("C:\\maps\\e1m1.map")), 0);
    platform.endWait();

    EXPECT_NE(GetCursor(), waitCursor);
    EXPECT_FALSE(anyQueued(WM_MOUSEFIRST, WM_MOUSELAST));
    EXPECT_FALSE(anyQueued(WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK));
    EXPECT_FALSE(anyQueued(WM_KEYFIRST, WM_KEYLAST));
    EXPECT_FALSE(anyQueued(WM_DROPFILES, WM_DROPFILES));
    EXPECT_EQ(form.MapFileName, "");
    EXPECT_EQ(form.capturedControl(), nullptr);
}

} // namespace
} // namespace voidpin
