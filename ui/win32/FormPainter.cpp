#include "ui/win32/FormPainter.h"

#include "ui/Layout.h"

namespace voidpin {
namespace {

HFONT tahoma(int weight, DWORD charSet) {
    // A negative height asks for the character height without the internal leading.
    return CreateFontA(-11, 0, 0, 0, weight, FALSE, FALSE, FALSE, charSet, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Tahoma");
}

COLORREF colorRef(Color color) {
    return RGB(color.r, color.g, color.b);
}

RECT rectOf(const Rect& bounds) {
    return {bounds.left, bounds.top, bounds.left + bounds.width, bounds.top + bounds.height};
}

} // namespace

FormPainter::FormPainter()
    : m_regular(tahoma(FW_NORMAL, DEFAULT_CHARSET)), m_bold(tahoma(FW_BOLD, ANSI_CHARSET)) {}

FormPainter::~FormPainter() {
    DeleteObject(m_regular);
    DeleteObject(m_bold);
}

void FormPainter::paint(HDC target, const TForm1& form) const {
    const HDC dc = CreateCompatibleDC(target);
    const HBITMAP bitmap = CreateCompatibleBitmap(target, kFormWidth, kFormHeight);
    const HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    const HGDIOBJ oldFont = SelectObject(dc, m_regular);

    const RECT client{0, 0, kFormWidth, kFormHeight};
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    for (const Control& control : form.controls())
        paintControl(dc, control);
    BitBlt(target, 0, 0, kFormWidth, kFormHeight, dc, 0, 0, SRCCOPY);

    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

void FormPainter::paintControl(HDC dc, const Control& control) const {
    const ControlLayout& entry = *control.Layout;
    RECT area = rectOf(entry.Bounds);
    const auto black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    if (entry.Kind == ControlKind::Shape) {
        if (entry.look == Look::OutlineFilled)
            FillRect(dc, &area, black);
        // One pixel on the rectangle's own edge rows and columns; what lies outside the
        // window is cut off.
        FrameRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        return;
    }
    if (entry.Kind != ControlKind::Label)
        return; // the edit fields draw themselves, and the line buffer is never shown

    FillRect(dc, &area, black);
    SelectObject(dc, entry.look == Look::BoldFont ? m_bold : m_regular);
    SetTextColor(dc, colorRef(control.FontColor));
    // One line; a fixed-size label cuts it off at its edges without an ellipsis, the others
    // are as large as their text. "&" underlines the next character, as in every label.
    const UINT format = DT_SINGLELINE | DT_TOP | (entry.CentredText ? DT_CENTER : DT_LEFT) |
                        (entry.FixedSize ? 0u : static_cast<UINT>(DT_NOCLIP));
    DrawTextA(dc, control.Text.c_str(), static_cast<int>(control.Text.size()), &area, format);
}

} // namespace voidpin
