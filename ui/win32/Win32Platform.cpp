#include "ui/win32/Win32Platform.h"

#include "ui/Layout.h"
#include "ui/win32/OpenFileRecord.h"

#include <shellapi.h>

#include <cstring>
#include <utility>

namespace voidpin {

void Win32Platform::showMessageBox(const std::string& text, const std::string& caption,
                                   BoxIcon icon) {
    // A box takes the pointer from whatever held it.
    if (GetCapture() == m_window)
        ReleaseCapture();
    MessageBoxA(m_window, text.c_str(), caption.c_str(), icon == BoxIcon::Stop ? MB_ICONERROR : 0);
}

bool Win32Platform::askYesNo(const std::string& text, const std::string& caption) {
    if (GetCapture() == m_window)
        ReleaseCapture();
    return MessageBoxA(m_window, text.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION) ==
           IDYES;
}

std::string Win32Platform::openFileName(const std::string& title,
                                        const std::string& filterDescription,
                                        const std::string& pattern) {
    const std::string filter = filterBlock(filterDescription, pattern);
    // Zeroed for each dialog, so its file-name box starts empty and a cancel gives nothing.
    char buffer[kFileNameBufferSize] = {};
    OPENFILENAMEA record;
    MakeOpenFileRecord(title.c_str(), filter.c_str(), buffer, record, m_window);
    // The answer is not tested: after a cancel the buffer is still empty.
    (void)GetOpenFileNameA(&record);
    buffer[kFileNameBufferSize - 1] = '\0';
    return buffer;
}

void Win32Platform::beginWait() {
    // The thread handles no message until the wait ends, so nothing sets the cursor back.
    m_cursorBeforeWait = SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32514))); // IDC_WAIT
}

void Win32Platform::endWait() {
    // What the user did meanwhile was meant for a window that could not answer: dropped, so
    // that it does not run once the work is done.
    MSG message;
    while (PeekMessageA(&message, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
    // Presses on the drag zone, which would move the window.
    while (PeekMessageA(&message, nullptr, WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK, PM_REMOVE)) {
    }
    while (PeekMessageA(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    while (PeekMessageA(&message, nullptr, WM_DROPFILES, WM_DROPFILES, PM_REMOVE))
        DragFinish(reinterpret_cast<HDROP>(message.wParam));
    SetCursor(m_cursorBeforeWait);
}

void Win32Platform::runOnWindowThread(std::function<void()> work) {
    {
        const std::lock_guard<std::mutex> hold(m_workLock);
        m_work.push_back(std::move(work));
    }
    // Once the window is gone the message goes nowhere and the work never runs.
    PostMessageA(m_window, kWorkWaiting, 0, 0);
}

void Win32Platform::runWaitingWork() {
    for (;;) {
        std::function<void()> work;
        {
            const std::lock_guard<std::mutex> hold(m_workLock);
            if (m_work.empty())
                return;
            work = std::move(m_work.front());
            m_work.pop_front();
        }
        work();
    }
}

void Win32Platform::showLeakView(LeakView& view, std::function<void()> closed) {
    if (!m_leakView || !m_leakView->open())
        m_leakView = std::make_unique<LeakViewWindow>(view, std::move(closed), m_window);
    m_leakView->show();
}

void Win32Platform::repaintLeakView() {
    if (m_leakView)
        m_leakView->refresh();
}

bool Win32Platform::putOnClipboard(const std::string& text) {
    // Another program may hold the clipboard for a moment, as clipboard managers do.
    bool open = false;
    for (int attempt = 0; attempt < 10 && !open; ++attempt) {
        open = OpenClipboard(m_window) != 0;
        if (!open)
            Sleep(20);
    }
    if (!open)
        return false;
    // CF_TEXT, in the ANSI code page a map's text is in; the system gives editors that ask
    // for Unicode text its translation.
    bool put = false;
    if (EmptyClipboard()) {
        if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
            if (void* bytes = GlobalLock(memory)) {
                std::memcpy(bytes, text.c_str(), text.size() + 1);
                GlobalUnlock(memory);
                // Once set, the memory is the system's.
                put = SetClipboardData(CF_TEXT, memory) != nullptr;
            }
            if (!put)
                GlobalFree(memory);
        }
    }
    CloseClipboard();
    return put;
}

void Win32Platform::closeWindow() {
    // Handled once the current message is done: the window is destroyed and the loop ends.
    PostMessageA(m_window, WM_CLOSE, 0, 0);
}

void Win32Platform::repaintControl(const Control& control) {
    const Rect& bounds = control.Layout->Bounds;
    const RECT area{bounds.left, bounds.top, bounds.left + bounds.width,
                    bounds.top + bounds.height};
    InvalidateRect(m_window, &area, FALSE);
}

ScreenPoint Win32Platform::cursorPos() const {
    POINT cursor{};
    GetCursorPos(&cursor);
    return {cursor.x, cursor.y};
}

ScreenPoint Win32Platform::windowPos() const {
    RECT frame{};
    GetWindowRect(m_window, &frame);
    return {frame.left, frame.top};
}

std::int32_t Win32Platform::defaultHitTest(const HitTestMessage& message) const {
    const LPARAM position =
        MAKELPARAM(static_cast<WORD>(message.Pos.x), static_cast<WORD>(message.Pos.y));
    return static_cast<std::int32_t>(DefWindowProcA(m_window, WM_NCHITTEST, 0, position));
}

bool Win32Platform::startSystemMove() {
    // A press on the caption: the system's own window-moving loop takes over the drag.
    const ScreenPoint cursor = cursorPos();
    ReleaseCapture();
    SendMessageA(m_window, WM_NCLBUTTONDOWN, HTCAPTION,
                 MAKELPARAM(static_cast<WORD>(cursor.x), static_cast<WORD>(cursor.y)));
    return true;
}

void Win32Platform::moveWindow(ScreenPoint topLeft) {
    SetWindowPos(m_window, nullptr, topLeft.x, topLeft.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::string Win32Platform::executablePath() const {
    char path[MAX_PATH + 1] = {};
    const DWORD size = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return std::string(path, size);
}

} // namespace voidpin
