#pragma once

#include "ui/Controls.h"
#include "ui/Unit1.h"

#include <array>

// The version is set once, in the top CMakeLists.txt, and passed to every program.
#ifndef VOIDPIN_VERSION_TEXT
#error "VOIDPIN_VERSION_TEXT is defined by the build"
#endif

namespace voidpin {

using MoveHandler = void (TForm1::*)(Control* Sender, ShiftState Shift, int X, int Y);
using DownHandler = void (TForm1::*)(Control* Sender, MouseButton Button, ShiftState Shift, int X,
                                     int Y);
using ClickHandler = void (TForm1::*)(Control* Sender);

// One control of the window's layout and the handlers bound to its events.
struct ControlLayout {
    const char* Name;
    ControlKind Kind;
    Rect Bounds;
    const char* Text;
    Look look;
    MoveHandler OnMouseMove = nullptr;
    DownHandler OnMouseDown = nullptr;
    ClickHandler OnClick = nullptr;
    bool CentredText = false;
    // A fixed-size label cuts off text wider than it; the others are as large as their text.
    bool FixedSize = false;
};

// The 30 controls in creation order, which is also their stacking order: each lies above
// every control before it. The edit fields are native controls and lie above all the others.
extern const std::array<ControlLayout, kControlCount> kFormLayout;

// The window itself: no frame, so the window is exactly its client area.
inline constexpr const char* kFormCaption = "Voidpin " VOIDPIN_VERSION_TEXT;
inline constexpr ScreenPoint kFormPosition{199, 112};
inline constexpr int kFormWidth = 199;
inline constexpr int kFormHeight = 220;
// The window's background gets pointer movement wherever no drawn control lies.
inline constexpr MoveHandler kFormOnMouseMove = &TForm1::FormMouseMove;

// While dragging is armed, window pixels left of this column and above this row are the
// window's caption.
inline constexpr int kDragZoneRight = 176;
inline constexpr int kDragZoneBottom = 24;

} // namespace voidpin
