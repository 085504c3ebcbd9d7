#pragma once

#include "ui/Controls.h"
#include "ui/LeakView.h"

#include <cstdint>
#include <functional>
#include <string>

namespace voidpin {

struct ScreenPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// Hit-test answers, with the numbers the system's hit-test message uses.
inline constexpr std::int32_t kHitClient = 1;
inline constexpr std::int32_t kHitCaption = 2;

// The hit-test message: the pointer's screen position as the system sent it, and the answer.
struct HitTestMessage {
    ScreenPoint Pos;
    std::int32_t Result = 0;
};

enum class BoxIcon { NoIcon, Stop };

// What the window needs from the system it runs on. A backend implements it over its
// toolkit; the tests implement it with a fake that records what was asked.
class FormPlatform {
public:
    virtual ~FormPlatform() = default;

    // A box modal to the window with one OK button; returns once the user closed it.
    virtual void showMessageBox(const std::string& text, const std::string& caption,
                                BoxIcon icon) = 0;

    // A modal open-file dialog offering one file type, which lets the user browse or type a
    // name that need not exist. The chosen full path, or empty when none was chosen.
    virtual std::string openFileName(const std::string& title, const std::string& filterDescription,
                                     const std::string& pattern) = 0;

    // A box modal to the window with a question icon and Yes and No buttons; true when the
    // user answered Yes.
    virtual bool askYesNo(const std::string& text, const std::string& caption) = 0;

    // How one file type of the open-file dialog lists several patterns: a blank in Qt's
    // filters, a semicolon in Windows'.
    virtual char filterPatternSeparator() const = 0;

    // Around work that keeps the window's thread busy for a while: beginWait shows the
    // system's wait cursor; endWait drops the pointer and keyboard input and the drops that
    // arrived meanwhile, so the window takes none, and gives the pointer its look back.
    virtual void beginWait() = 0;
    virtual void endWait() = 0;

    // Closes the main window, which ends the program once the current event is handled.
    virtual void closeWindow() = 0;

    // Draws the control again: its caption or its colour has changed.
    virtual void repaintControl(const Control& control) = 0;

    // Where the pointer is, and where the window's top-left corner is, in screen pixels.
    virtual ScreenPoint cursorPos() const = 0;
    virtual ScreenPoint windowPos() const = 0;

    // The system's own answer to the hit test, before the window's rule is applied.
    virtual std::int32_t defaultHitTest(const HitTestMessage& message) const = 0;

    // Hands a left-button drag to the system's window-moving procedure. False when the
    // system will not do it; the window then follows the pointer through moveWindow.
    virtual bool startSystemMove() = 0;
    virtual void moveWindow(ScreenPoint topLeft) = 0;

    // Called from any thread: runs `work` soon on the window's thread, between its events
    // (inside a box or a dialog too). It may come to run once the window is gone: the work
    // itself makes sure that what it touches still exists.
    virtual void runOnWindowThread(std::function<void()> work) = 0;

    // The leak view: a resizable window of its own that draws `view` (LeakView::drawing),
    // hands it its size and its keys, and shows `view.caption()` as its title. Shown again,
    // it comes to the front. `closed` runs once it has gone, by Esc or its close box; the
    // view lives until then.
    virtual void showLeakView(LeakView& view, std::function<void()> closed) = 0;
    // The view's pictures or its caption have changed.
    virtual void repaintLeakView() = 0;

    // Puts the text on the system's clipboard for other programs to paste, its bytes as they
    // are (a map's text is in the system's own code page). False when the system would not
    // take it, another program holding the clipboard, say.
    virtual bool putOnClipboard(const std::string& text) = 0;

    // The folder separator of this system's paths, and the path of the running program.
    virtual char pathSeparator() const = 0;
    virtual std::string executablePath() const = 0;
};

} // namespace voidpin
