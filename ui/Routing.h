#pragma once

#include "ui/Layout.h"

namespace voidpin {

// The control under window pixel (x, y) that a pointer event there goes to: an edit field
// (borders included) before anything drawn, then the topmost shape or label whose whole
// rectangle holds the point, painted or not. Nullptr: the window's own background. The
// hidden line buffer takes no pointer input, so its rectangle belongs to what lies below.
// Capture by a held button and the caption of the drag zone come before this (TForm1).
const ControlLayout* pointerReceiverAt(int x, int y);

} // namespace voidpin
