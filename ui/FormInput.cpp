// How native pointer events reach the window's handlers: the hit test of the title strip,
// the hold of a pressed control on the pointer, clicks, and the window drag.
#include "ui/Layout.h"
#include "ui/Routing.h"
#include "ui/Unit1.h"
#include "ui/WindowText.h"

#include <cstdint>

namespace voidpin {

namespace {

ShiftState buttonFlag(MouseButton button) {
    switch (button) {
    case MouseButton::Left:
        return ssLeft;
    case MouseButton::Right:
        return ssRight;
    case MouseButton::Middle:
        return ssMiddle;
    }
    return 0;
}

bool isDrawn(const Control& control) {
    return control.Layout->Kind == ControlKind::Shape || control.Layout->Kind == ControlKind::Label;
}

// Window coordinates are 32-bit and wrap like the system's own, instead of overflowing.
std::int32_t wrappingDifference(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

} // namespace

void TForm1::TitleHitTest(HitTestMessage& Message) {
    // The pointer is read anew; the position the message carries is not used.
    const ScreenPoint cursor = m_platform.cursorPos();
    const ScreenPoint corner = m_platform.windowPos();
    const std::int32_t x = wrappingDifference(cursor.x, corner.x);
    const std::int32_t y = wrappingDifference(cursor.y, corner.y);
    Message.Result = m_platform.defaultHitTest(Message);
    if (TitleDragArmed == 1 && y < kDragZoneBottom && x < kDragZoneRight &&
        Message.Result == kHitClient) {
        Message.Result = kHitCaption;
    }
}

// The hit test is answered before anything is delivered at a position, so a change of the
// drag flag by a handler takes effect from the pointer's next position on.
bool TForm1::dragZoneIsCaption() {
    HitTestMessage message{m_platform.cursorPos(), 0};
    TitleHitTest(message);
    return message.Result != kHitClient;
}

void TForm1::pointerMove(int x, int y) {
    if (m_movingWindow) {
        const ScreenPoint cursor = m_platform.cursorPos();
        m_platform.moveWindow({wrappingDifference(cursor.x, m_grabOffset.x),
                               wrappingDifference(cursor.y, m_grabOffset.y)});
        return;
    }
    if (m_captured != nullptr) {
        deliverMove(m_captured, x, y);
        return;
    }
    if (dragZoneIsCaption()) {
        return;
    }
    const ControlLayout* receiver = pointerReceiverAt(x, y);
    deliverMove(receiver != nullptr ? &controlOf(*receiver) : nullptr, x, y);
}

void TForm1::pointerDown(int x, int y, MouseButton button) {
    m_buttons |= buttonFlag(button);
    if (m_movingWindow) {
        return;
    }
    Control* receiver = m_captured;
    if (receiver == nullptr) {
        if (dragZoneIsCaption()) {
            // A caption press: a left drag moves the window, and no control hears of it.
            if (button == MouseButton::Left && !m_platform.startSystemMove()) {
                const ScreenPoint cursor = m_platform.cursorPos();
                const ScreenPoint corner = m_platform.windowPos();
                m_grabOffset = {wrappingDifference(cursor.x, corner.x),
                                wrappingDifference(cursor.y, corner.y)};
                m_movingWindow = true;
            }
            return;
        }
        const ControlLayout* entry = pointerReceiverAt(x, y);
        receiver = entry != nullptr ? &controlOf(*entry) : nullptr;
        // A left press on a drawn control makes it hold the pointer until the release.
        if (button == MouseButton::Left && receiver != nullptr && isDrawn(*receiver)) {
            m_captured = receiver;
            m_clickPending = true;
        }
    }
    deliverDown(receiver, button, x, y);
}

void TForm1::pointerDoubleClick() {
    m_clickPending = false;
}

void TForm1::pointerUp(int x, int y, MouseButton button) {
    m_buttons &= ~buttonFlag(button);
    if (button != MouseButton::Left) {
        return;
    }
    if (m_movingWindow) {
        m_movingWindow = false;
        return;
    }
    if (m_captured == nullptr) {
        return;
    }
    Control& pressed = *m_captured;
    const bool click = m_clickPending && pressed.Layout->Bounds.contains(x, y);
    releaseCapture();
    if (click) {
        deliverClick(pressed);
    }
}

void TForm1::releaseCapture() {
    m_captured = nullptr;
    m_clickPending = false;
}

void TForm1::deliverMove(Control* receiver, int x, int y) {
    const MoveHandler handler =
        receiver != nullptr ? receiver->Layout->OnMouseMove : kFormOnMouseMove;
    if (handler == nullptr) {
        return;
    }
    // Handlers get positions in their own control's coordinates.
    const int localX = receiver != nullptr ? x - receiver->Layout->Bounds.left : x;
    const int localY = receiver != nullptr ? y - receiver->Layout->Bounds.top : y;
    dispatch([&] { (this->*handler)(receiver, m_buttons, localX, localY); });
}

void TForm1::deliverDown(Control* receiver, MouseButton button, int x, int y) {
    if (receiver == nullptr || receiver->Layout->OnMouseDown == nullptr) {
        return;
    }
    const DownHandler handler = receiver->Layout->OnMouseDown;
    const int localX = x - receiver->Layout->Bounds.left;
    const int localY = y - receiver->Layout->Bounds.top;
    dispatch([&] { (this->*handler)(receiver, button, m_buttons, localX, localY); });
}

void TForm1::deliverClick(Control& receiver) {
    if (receiver.Layout->OnClick == nullptr) {
        return;
    }
    const ClickHandler handler = receiver.Layout->OnClick;
    dispatch([&] { (this->*handler)(&receiver); });
}

void TForm1::showFailure(const std::exception& failure) {
    releaseCapture();
    m_platform.showMessageBox(errorBoxText(failure.what()), m_applicationTitle, BoxIcon::Stop);
}

} // namespace voidpin
