#pragma once

#include "ui/LeakView.h"

#include <windows.h>

#include <functional>

namespace voidpin {

// The leak view on screen: an overlapped window of its own, owned by the small one (so it
// stays above the editor with it), that paints the view's drawing with GDI and hands it its
// size and keys.
class LeakViewWindow {
public:
    LeakViewWindow(LeakView& view, std::function<void()> closed, HWND owner);
    ~LeakViewWindow();
    LeakViewWindow(const LeakViewWindow&) = delete;
    LeakViewWindow& operator=(const LeakViewWindow&) = delete;

    // False once the user has closed it.
    bool open() const { return m_window != nullptr; }
    void show();
    // The view changed: its title and its pixels follow.
    void refresh();

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void paint();

    LeakView& m_view;
    std::function<void()> m_closed;
    HWND m_window = nullptr;
};

} // namespace voidpin
