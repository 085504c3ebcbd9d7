#pragma once

#include "ui/Unit1.h"

#include <windows.h>

namespace voidpin {

// Draws the window's shapes and labels with GDI, in creation order, each above the ones
// before it. The edit fields are windows of their own and draw themselves.
class FormPainter {
public:
    FormPainter();
    ~FormPainter();
    FormPainter(const FormPainter&) = delete;
    FormPainter& operator=(const FormPainter&) = delete;

    // The whole client area, drawn off screen first so that a repaint never flickers.
    void paint(HDC target, const TForm1& form) const;

    // Tahoma, 11 pixels high: the window font and that of the edit fields.
    HFONT regularFont() const { return m_regular; }

private:
    void paintControl(HDC dc, const Control& control) const;

    HFONT m_regular;
    HFONT m_bold;
};

} // namespace voidpin
