#pragma once

#include "ui/Unit1.h"
#include "ui/win32/FormPainter.h"
#include "ui/win32/Win32Platform.h"

#include <windows.h>

#include <shellapi.h>

#include <utility>
#include <vector>

namespace voidpin {

// The native window of TForm1: a pop-up without frame that stays on top, the four edit
// fields as EDIT controls, and one switch that unpacks each message and hands it to the
// model. The model decides which control an event reaches and what it does.
class FormWindow {
public:
    FormWindow(TForm1& form, Win32Platform& platform, HINSTANCE instance);
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    // Shows the window at its place, above other windows, the focus in the first field.
    void show();

    // Tab and Shift+Tab between the edit fields: true when the message was handled so.
    bool handleDialogKeys(MSG& message);

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    void createEdits(HINSTANCE instance);
    void pressed(LPARAM position, MouseButton button, bool doubleClick);
    void released(LPARAM position, MouseButton button);
    void painted();
    void activated(WPARAM state);
    void editChanged(HWND edit);
    void filesDropped(HDROP drop);

    TForm1& m_form;
    Win32Platform& m_platform;
    FormPainter m_painter;
    HWND m_window = nullptr;
    std::vector<std::pair<HWND, const Control*>> m_edits;
    HWND m_focused = nullptr; // the field that had the focus when the window was left
};

} // namespace voidpin
