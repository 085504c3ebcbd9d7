#pragma once

#include "ui/FormPlatform.h"
#include "ui/win32/LeakViewWindow.h"

#include <windows.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace voidpin {

// The window's system services over plain Win32: message boxes and file dialogs owned by the
// window, closing, repainting, the pointer and the window's place, the default hit test.
// The window handle is attached once the window exists.
class Win32Platform : public FormPlatform {
public:
    void attach(HWND window) { m_window = window; }
    HWND window() const { return m_window; }

    void showMessageBox(const std::string& text, const std::string& caption, BoxIcon icon) override;
    std::string openFileName(const std::string& title, const std::string& filterDescription,
                             const std::string& pattern) override;
    bool askYesNo(const std::string& text, const std::string& caption) override;
    char filterPatternSeparator() const override { return ';'; }
    void beginWait() override;
    void endWait() override;
    void closeWindow() override;
    void repaintControl(const Control& control) override;
    ScreenPoint cursorPos() const override;
    ScreenPoint windowPos() const override;
    std::int32_t defaultHitTest(const HitTestMessage& message) const override;
    bool startSystemMove() override;
    void moveWindow(ScreenPoint topLeft) override;
    void runOnWindowThread(std::function<void()> work) override;
    void showLeakView(LeakView& view, std::function<void()> closed) override;
    void repaintLeakView() override;
    bool putOnClipboard(const std::string& text) override;
    // The message that tells the window's thread that work waits; it then runs it all.
    static constexpr UINT kWorkWaiting = WM_APP + 1;
    void runWaitingWork();
    char pathSeparator() const override { return '\\'; }
    std::string executablePath() const override;

private:
    HWND m_window = nullptr;
    HCURSOR m_cursorBeforeWait = nullptr;
    std::unique_ptr<LeakViewWindow> m_leakView;
    std::mutex m_workLock;
    std::deque<std::function<void()>> m_work;
};

} // namespace voidpin
