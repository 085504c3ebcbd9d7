// window-probe: looks at the running program's windows from inside the same Windows session,
// for the end-to-end test, which drives the program from outside through X11.
//
//   window-probe box TITLE
//       the message box of that title: its owner's title, its text, whether it shows an icon
//   window-probe label TITLE LEFT TOP WIDTH HEIGHT RRGGBB TEXT [centred]
//       exit 0 when that rectangle of the window's client area shows TEXT as a label does:
//       Tahoma 11 px in colour RRGGBB on black, from the top-left corner (or centred across
//       it), cut at the edges
//   window-probe clipboard
//       the clipboard's CF_TEXT, its bytes as they are, on standard output
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string windowText(HWND window) {
    char text[1024] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

struct BoxParts {
    std::string text;
    bool icon = false;
};

BOOL CALLBACK collectPart(HWND child, LPARAM parts) {
    char className[64] = {};
    GetClassNameA(child, className, sizeof className);
    if (std::string(className) != "Static")
        return TRUE;
    auto& box = *reinterpret_cast<BoxParts*>(parts);
    // A box without an icon may still have the icon's place in its template, kept hidden.
    if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
        box.icon = box.icon || (IsWindowVisible(child) && SendMessageA(child, STM_GETICON, 0, 0));
    else if (!windowText(child).empty())
        box.text += windowText(child);
    return TRUE;
}

int describeBox(const char* title) {
    const HWND box = FindWindowA("#32770", title);
    if (box == nullptr) {
        std::fprintf(stderr, "window-probe: no box titled \"%s\"\n", title);
        return 1;
    }
    BoxParts parts;
    EnumChildWindows(box, collectPart, reinterpret_cast<LPARAM>(&parts));
    const HWND owner = GetWindow(box, GW_OWNER);
    std::printf("owner=%s\ntext=%s\nicon=%d\n", owner ? windowText(owner).c_str() : "",
                parts.text.c_str(), parts.icon ? 1 : 0);
    return 0;
}

// The pixels of a device context's rectangle, one COLORREF-like value each.
std::vector<DWORD> pixelsOf(HDC source, int left, int top, int width, int height) {
    const HDC dc = CreateCompatibleDC(source);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    BitBlt(dc, 0, 0, width, height, source, left, top, SRCCOPY);
    GdiFlush();
    const auto* first = static_cast<const DWORD*>(bits);
    std::vector<DWORD> pixels(first, first + static_cast<std::size_t>(width) * height);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
}

int compareLabel(char** argv) {
    const HWND window = FindWindowA(nullptr, argv[2]);
    if (window == nullptr) {
        std::fprintf(stderr, "window-probe: no window titled \"%s\"\n", argv[2]);
        return 1;
    }
    const int left = std::atoi(argv[3]);
    const int top = std::atoi(argv[4]);
    const int width = std::atoi(argv[5]);
    const int height = std::atoi(argv[6]);
    const unsigned long rgb = std::strtoul(argv[7], nullptr, 16);
    const std::string text = argv[8];

    const HDC windowDc = GetDC(window);
    const std::vector<DWORD> shown = pixelsOf(windowDc, left, top, width, height);

    // The same text drawn the way a label is drawn, on a surface of the label's size.
    const HDC dc = CreateCompatibleDC(windowDc);
    const HBITMAP bitmap = CreateCompatibleBitmap(windowDc, width, height);
    const HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    const HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                   DEFAULT_PITCH | FF_DONTCARE, "Tahoma");
    const HGDIOBJ oldFont = SelectObject(dc, font);
    RECT area{0, 0, width, height};
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    const bool centred = argv[9] != nullptr && std::string(argv[9]) == "centred";
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &area,
              DT_SINGLELINE | DT_TOP | (centred ? DT_CENTER : DT_LEFT));
    const std::vector<DWORD> expected = pixelsOf(dc, 0, 0, width, height);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(font);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(window, windowDc);

    std::size_t differing = 0;
    std::size_t lit = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        differing += (shown[i] & 0xFFFFFF) != (expected[i] & 0xFFFFFF);
        lit += (expected[i] & 0xFFFFFF) != 0;
    }
    std::printf("differing=%zu of %zu, text pixels=%zu\n", differing, shown.size(), lit);
    return differing == 0 && lit > 0 ? 0 : 1;
}

int printClipboard() {
    if (!OpenClipboard(nullptr)) {
        std::fputs("window-probe: the clipboard cannot be opened\n", stderr);
        return 1;
    }
    int status = 1;
    if (const HANDLE memory = GetClipboardData(CF_TEXT)) {
        if (const auto* text = static_cast<const char*>(GlobalLock(memory))) {
            _setmode(_fileno(stdout), _O_BINARY);
            const std::size_t size = strnlen(text, GlobalSize(memory));
            status = std::fwrite(text, 1, size, stdout) == size && std::fflush(stdout) == 0 ? 0 : 1;
            GlobalUnlock(memory);
        }
    } else {
        std::fputs("window-probe: no text on the clipboard\n", stderr);
    }
    CloseClipboard();
    return status;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "clipboard")
        return printClipboard();
    if (argc == 3 && std::string(argv[1]) == "box")
        return describeBox(argv[2]);
    if ((argc == 9 || argc == 10) && std::string(argv[1]) == "label")
        return compareLabel(argv);
    std::fputs("usage: window-probe box TITLE\n"
               "       window-probe label TITLE LEFT TOP WIDTH HEIGHT RRGGBB TEXT [centred]\n"
               "       window-probe clipboard\n",
               stderr);
    return 2;
}
