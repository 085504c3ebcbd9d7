#pragma once

#include <cstdint>
#include <string>

namespace voidpin {

struct Color {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr Color kWhite{255, 255, 255};
inline constexpr Color kBlack{0, 0, 0};
inline constexpr Color kGrey{128, 128, 128};
// The text colour of the edit fields and the file-name labels, and of a lit text button.
inline constexpr Color kAccentColor{245, 228, 131};

// A control's rectangle in window pixels; right and bottom are the last pixels inside it.
struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int right() const { return left + width - 1; }
    int bottom() const { return top + height - 1; }
    bool contains(int x, int y) const {
        return x >= left && x <= right() && y >= top && y <= bottom();
    }
};

enum class ControlKind {
    Shape, // outline, maybe filled; drawn by the window
    Label, // one line of text on a black fill; drawn by the window
    Edit,  // a single-line edit field: a native control above everything drawn
    Memo,  // the hidden line buffer: never shown, never takes the pointer or the focus
};

// How a control is drawn. Shapes: outline only or outline over a black fill. Labels: the
// font they use.
enum class Look {
    Outline,
    OutlineFilled,
    WindowFont, // Tahoma 11 px, white
    AccentFont, // Tahoma 11 px, AccentColor
    GreyFont,   // Tahoma 11 px, grey
    BoldFont,   // Tahoma bold 11 px, white
    EditField,  // AccentColor on black, plain border
    Hidden,
};

enum class MouseButton { Left, Right, Middle };

// Which buttons are held while an event happens, as the handlers receive it.
enum ShiftFlag : unsigned {
    ssLeft = 1U << 0,
    ssRight = 1U << 1,
    ssMiddle = 1U << 2,
};
using ShiftState = unsigned;

struct ControlLayout;

// One control of the window as it is now: its fixed description and what changes at run
// time (the caption or the typed text, and the font colour).
struct Control {
    const ControlLayout* Layout = nullptr;
    std::string Text;
    Color FontColor;
};

} // namespace voidpin
