#include "ui/win32/FormWindow.h"

#include "ui/Layout.h"
#include "ui/win32/Resources.h"

#include <windowsx.h>

#include <stdexcept>
#include <string>

namespace voidpin {
namespace {

const char* const kWindowClass = "TForm1";

WNDPROC editProc = nullptr;

// The edit fields keep their selection when entered by Tab: the dialog keys would select
// the whole text of a field that says it can take a selection.
LRESULT CALLBACK flatEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CallWindowProcA(editProc, edit, message, wParam, lParam);
    if (message == WM_GETDLGCODE)
        return result & ~static_cast<LRESULT>(DLGC_HASSETSEL);
    return result;
}

void registerWindowClass(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // Double clicks come as messages of their own, so the second press is no click.
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(VOIDPIN_MAIN_ICON));
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)); // IDC_ARROW
    windowClass.lpszClassName = kWindowClass;
    // Registered once per program; a second window (the tests make one per case) reuses it.
    if (RegisterClassExA(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw std::runtime_error("cannot register the window class");
}

} // namespace

FormWindow::FormWindow(TForm1& form, Win32Platform& platform, HINSTANCE instance)
    : m_form(form), m_platform(platform) {
    registerWindowClass(instance, windowProc);
    // No frame and no caption bar: the window is exactly its client area.
    m_window = CreateWindowExA(WS_EX_TOPMOST, kWindowClass, kFormCaption,
                               WS_POPUP | WS_CLIPCHILDREN, kFormPosition.x, kFormPosition.y,
                               kFormWidth, kFormHeight, nullptr, nullptr, instance, this);
    if (m_window == nullptr)
        throw std::runtime_error("cannot create the window");
    m_platform.attach(m_window);
    createEdits(instance);
    // Files dropped on the window, its fields included, choose the leak file and the map.
    DragAcceptFiles(m_window, TRUE);
}

void FormWindow::createEdits(HINSTANCE instance) {
    // Created in layout order, which is the Tab order: texture, EntityClass, entityname,
    // xxzzyy.
    for (const Control& control : m_form.controls()) {
        if (control.Layout->Kind != ControlKind::Edit)
            continue;
        const Rect& bounds = control.Layout->Bounds;
        const auto id = static_cast<UINT_PTR>(&control - m_form.controls().data());
        // WS_BORDER without a client edge: a flat one-pixel border.
        const HWND edit =
            CreateWindowExA(0, "EDIT", control.Text.c_str(),
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL,
                            bounds.left, bounds.top, bounds.width, bounds.height, m_window,
                            reinterpret_cast<HMENU>(id), instance, nullptr);
        if (edit == nullptr)
            throw std::runtime_error("cannot create the edit fields");
        SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(m_painter.regularFont()), FALSE);
        editProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(flatEditProc)));
        m_edits.emplace_back(edit, &control);
    }
}

void FormWindow::show() {
    ShowWindow(m_window, SW_SHOW);
    UpdateWindow(m_window);
}

bool FormWindow::handleDialogKeys(MSG& message) {
    return IsDialogMessageA(m_window, &message) != FALSE;
}

LRESULT CALLBACK FormWindow::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* self = reinterpret_cast<FormWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self == nullptr || self->m_window != window)
        return DefWindowProcA(window, message, wParam, lParam);
    return self->handleMessage(message, wParam, lParam);
}

LRESULT FormWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCHITTEST: {
        HitTestMessage hitTest{{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, 0};
        m_form.TitleHitTest(hitTest);
        return hitTest.Result;
    }
    case WM_MOUSEMOVE:
        m_form.pointerMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        pressed(lParam, MouseButton::Left, message == WM_LBUTTONDBLCLK);
        return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        pressed(lParam, MouseButton::Right, message == WM_RBUTTONDBLCLK);
        return 0;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        pressed(lParam, MouseButton::Middle, message == WM_MBUTTONDBLCLK);
        return 0;
    case WM_LBUTTONUP:
        released(lParam, MouseButton::Left);
        return 0;
    case WM_RBUTTONUP:
        released(lParam, MouseButton::Right);
        return 0;
    case WM_MBUTTONUP:
        released(lParam, MouseButton::Middle);
        return 0;
    case WM_ERASEBKGND:
        return 1; // painting covers the whole client area
    case WM_PAINT:
        painted();
        return 0;
    case WM_CTLCOLOREDIT: {
        const auto dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, RGB(kAccentColor.r, kAccentColor.g, kAccentColor.b));
        SetBkColor(dc, RGB(0, 0, 0));
        return reinterpret_cast<LRESULT>(GetStockObject(BLACK_BRUSH));
    }
    case WM_COMMAND:
        if (HIWORD(wParam) == EN_CHANGE)
            editChanged(reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_DROPFILES:
        filesDropped(reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_ACTIVATE:
        activated(wParam);
        return 0;
    case Win32Platform::kWorkWaiting:
        m_platform.runWaitingWork();
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(m_window, message, wParam, lParam);
    }
}

void FormWindow::pressed(LPARAM position, MouseButton button, bool doubleClick) {
    m_form.pointerDown(GET_X_LPARAM(position), GET_Y_LPARAM(position), button);
    if (doubleClick)
        m_form.pointerDoubleClick();
    // A left press on a drawn control holds the pointer until the release, wherever it goes.
    if (m_form.capturedControl() != nullptr && GetCapture() != m_window)
        SetCapture(m_window);
}

void FormWindow::released(LPARAM position, MouseButton button) {
    // Let go before a click runs its command, whose boxes and dialogs want the pointer.
    if (button == MouseButton::Left && GetCapture() == m_window)
        ReleaseCapture();
    m_form.pointerUp(GET_X_LPARAM(position), GET_Y_LPARAM(position), button);
}

void FormWindow::painted() {
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(m_window, &paint);
    m_painter.paint(dc, m_form);
    EndPaint(m_window, &paint);
}

void FormWindow::activated(WPARAM state) {
    // Back in the window, the focus returns to the field that had it, at first to texture.
    if (LOWORD(state) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus != nullptr && IsChild(m_window, focus))
            m_focused = focus;
        return;
    }
    if (m_focused == nullptr && !m_edits.empty())
        m_focused = m_edits.front().first;
    SetFocus(m_focused);
}

void FormWindow::editChanged(HWND edit) {
    for (const auto& [handle, control] : m_edits) {
        if (handle != edit)
            continue;
        const int length = GetWindowTextLengthA(edit);
        std::string text(static_cast<std::size_t>(length) + 1, '\0');
        text.resize(static_cast<std::size_t>(GetWindowTextA(edit, text.data(), length + 1)));
        m_form.editChanged(*control, std::move(text));
    }
}

void FormWindow::filesDropped(HDROP drop) {
    std::vector<std::string> files;
    const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileA(drop, i, nullptr, 0);
        std::string file(length + 1, '\0');
        file.resize(DragQueryFileA(drop, i, file.data(), length + 1));
        files.push_back(std::move(file));
    }
    DragFinish(drop);
    m_form.FilesDropped(files);
}

} // namespace voidpin
