#include "ui/win32/LeakViewWindow.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

namespace voidpin {

namespace {

const char* const kViewClass = "TLeakView";

COLORREF colourOf(const Color& c) {
    return RGB(c.r, c.g, c.b);
}

std::vector<POINT> pointsOf(const std::vector<Vec2>& points) {
    std::vector<POINT> out;
    out.reserve(points.size());
    for (const Vec2& p : points)
        out.push_back({static_cast<LONG>(std::lround(p.x)), static_cast<LONG>(std::lround(p.y))});
    return out;
}

void registerViewClass(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSEXA viewClass{};
    viewClass.cbSize = sizeof viewClass;
    viewClass.style = CS_HREDRAW | CS_VREDRAW;
    viewClass.lpfnWndProc = procedure;
    viewClass.hInstance = instance;
    viewClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)); // IDC_ARROW
    viewClass.lpszClassName = kViewClass;
    if (RegisterClassExA(&viewClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw std::runtime_error("cannot register the leak view's window class");
}

void drawItem(HDC dc, const DrawItem& item) {
    const int saved = SaveDC(dc);
    if (item.clip.width > 0)
        IntersectClipRect(dc, item.clip.left, item.clip.top, item.clip.left + item.clip.width,
                          item.clip.top + item.clip.height);
    const COLORREF colour = colourOf(item.color);
    const std::vector<POINT> points = pointsOf(item.points);
    const int width = std::max(1, static_cast<int>(std::lround(item.size)));
    switch (item.kind) {
    case DrawItem::Kind::Fill: {
        HBRUSH brush = CreateSolidBrush(colour);
        SelectObject(dc, GetStockObject(NULL_PEN));
        SelectObject(dc, brush);
        Polygon(dc, points.data(), static_cast<int>(points.size()));
        RestoreDC(dc, saved);
        DeleteObject(brush);
        return;
    }
    case DrawItem::Kind::Outline:
    case DrawItem::Kind::Line:
    case DrawItem::Kind::Dashed: {
        LOGBRUSH stroke{BS_SOLID, colour, 0};
        const DWORD style = PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_JOIN_MITER |
                            (item.kind == DrawItem::Kind::Dashed ? PS_DASH : PS_SOLID);
        HPEN pen = ExtCreatePen(style, static_cast<DWORD>(width), &stroke, 0, nullptr);
        SelectObject(dc, pen);
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        if (item.kind == DrawItem::Kind::Outline)
            Polygon(dc, points.data(), static_cast<int>(points.size()));
        else
            Polyline(dc, points.data(), static_cast<int>(points.size()));
        RestoreDC(dc, saved);
        DeleteObject(pen);
        return;
    }
    case DrawItem::Kind::Dot: {
        HBRUSH brush = CreateSolidBrush(colour);
        SelectObject(dc, GetStockObject(NULL_PEN));
        SelectObject(dc, brush);
        const POINT& c = points[0];
        Ellipse(dc, c.x - width, c.y - width, c.x + width + 1, c.y + width + 1);
        RestoreDC(dc, saved);
        DeleteObject(brush);
        return;
    }
    case DrawItem::Kind::Text: {
        HFONT font = CreateFontA(-width, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                 DEFAULT_PITCH | FF_SWISS, "Tahoma");
        SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, colour);
        TextOutA(dc, points[0].x, points[0].y, item.text.c_str(),
                 static_cast<int>(item.text.size()));
        RestoreDC(dc, saved);
        DeleteObject(font);
        return;
    }
    }
    RestoreDC(dc, saved);
}

} // namespace

LeakViewWindow::LeakViewWindow(LeakView& view, std::function<void()> closed, HWND owner)
    : m_view(view), m_closed(std::move(closed)) {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    registerViewClass(instance, windowProc);
    // Beside the small window, not over it, and whole within the screen's work area.
    RECT small{};
    GetWindowRect(owner, &small);
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    RECT frame{0, 0, LeakView::kFirstWidth, LeakView::kFirstHeight};
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    const int frameWidth = frame.right - frame.left - LeakView::kFirstWidth;
    const int frameHeight = frame.bottom - frame.top - LeakView::kFirstHeight;
    const ViewPlace place = LeakView::placeBeside(
        Rect{work.left, work.top, work.right - work.left, work.bottom - work.top},
        Rect{small.left, small.top, small.right - small.left, small.bottom - small.top}, frameWidth,
        frameHeight);
    const int left = place.left;
    const int top = place.top;
    const int width = place.width + frameWidth;
    const int height = place.height + frameHeight;
    m_window = CreateWindowExA(0, kViewClass, m_view.caption().c_str(), WS_OVERLAPPEDWINDOW, left,
                               top, width, height, owner, nullptr, instance, this);
    if (m_window == nullptr)
        throw std::runtime_error("cannot create the leak view");
}

LeakViewWindow::~LeakViewWindow() {
    if (m_window != nullptr) {
        // Going with the program: the form is told nothing.
        m_closed = nullptr;
        DestroyWindow(m_window);
    }
}

void LeakViewWindow::show() {
    ShowWindow(m_window, SW_SHOW);
    SetForegroundWindow(m_window);
    SetFocus(m_window);
}

void LeakViewWindow::refresh() {
    if (m_window == nullptr)
        return;
    SetWindowTextA(m_window, m_view.caption().c_str());
    InvalidateRect(m_window, nullptr, FALSE);
}

LRESULT CALLBACK LeakViewWindow::windowProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* self = reinterpret_cast<LeakViewWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self == nullptr || (self->m_window != nullptr && self->m_window != window))
        return DefWindowProcA(window, message, wParam, lParam);
    if (self->m_window == nullptr)
        self->m_window = window;
    return self->handleMessage(message, wParam, lParam);
}

LRESULT LeakViewWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_GETMINMAXINFO: {
        RECT least{0, 0, LeakView::kLeastWidth, LeakView::kLeastHeight};
        AdjustWindowRectEx(&least, WS_OVERLAPPEDWINDOW, FALSE, 0);
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        limits->ptMinTrackSize = {least.right - least.left, least.bottom - least.top};
        return 0;
    }
    case WM_SIZE:
        m_view.resize(LOWORD(lParam), HIWORD(lParam));
        InvalidateRect(m_window, nullptr, FALSE);
        return 0;
    case WM_ERASEBKGND:
        return 1; // painted whole, off screen
    case WM_PAINT:
        paint();
        return 0;
    case WM_LBUTTONDOWN:
        m_view.pressed(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        refresh();
        return 0;
    case WM_KEYDOWN: {
        LeakView::Key key = wParam == VK_LEFT     ? LeakView::Key::Left
                            : wParam == VK_RIGHT  ? LeakView::Key::Right
                            : wParam == VK_ESCAPE ? LeakView::Key::Escape
                                                  : LeakView::Key::Other;
        // A letter's virtual key is its capital's code; a key held down repeats, which is no
        // second command.
        const bool repeated = (lParam & (LPARAM{1} << 30)) != 0;
        if (wParam >= 'A' && wParam <= 'Z' && !repeated)
            key = LeakView::keyOfLetter(static_cast<char>(wParam), GetKeyState(VK_CONTROL) < 0);
        if (m_view.keyPressed(key))
            DestroyWindow(m_window);
        else
            refresh();
        return 0;
    }
    case WM_NCDESTROY: {
        m_window = nullptr;
        // The view may be gone once this has run.
        if (m_closed)
            std::exchange(m_closed, nullptr)();
        return 0;
    }
    default:
        return DefWindowProcA(m_window, message, wParam, lParam);
    }
}

void LeakViewWindow::paint() {
    PAINTSTRUCT painting;
    const HDC target = BeginPaint(m_window, &painting);
    RECT client{};
    GetClientRect(m_window, &client);
    const HDC dc = CreateCompatibleDC(target);
    const HBITMAP bitmap = CreateCompatibleBitmap(target, client.right, client.bottom);
    const HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    for (const DrawItem& item : m_view.drawing())
        drawItem(dc, item);
    BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    EndPaint(m_window, &painting);
}

} // namespace voidpin
