#pragma once

#include "core/picture/LeakPicture.h"
#include "ui/Controls.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace voidpin {

// One thing for a leak view's backend to draw, in the view's pixels: the core's shapes laid
// out and scaled, so that each backend only translates them for its own painter.
struct DrawItem {
    enum class Kind {
        Fill,    // a filled polygon
        Outline, // a closed polygon's edges
        Line,    // an open polyline
        Dashed,  // the same, dashed
        Dot,     // a filled circle round points[0], `size` its radius
        Text,    // `text` with its top-left corner at points[0], `size` pixels high
    };
    Kind kind = Kind::Fill;
    std::vector<Vec2> points;
    Color color;
    double size = 1; // line width, dot radius or text height, in pixels
    std::string text;
    // Nothing is drawn outside this rectangle (a panel's); an empty one clips nothing.
    Rect clip;
};

// Where a view goes on the screen: the top-left corner of its frame, and its client size.
struct ViewPlace {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const ViewPlace&, const ViewPlace&) = default;
};

// The leak view: a resizable window of its own beside the small one, that draws the pictures
// of the watched map's leak one place after another (Left and Right go through them) and
// follows the watch: a new save redraws it, a sealed save says so. Its Seal and Copy buttons
// (S, C) ask the window to close the holes; the view says what came of it. Esc ends it.
class LeakView {
public:
    static constexpr int kLeastWidth = 400;
    static constexpr int kLeastHeight = 300;
    static constexpr int kFirstWidth = 1000;
    static constexpr int kFirstHeight = 440;
    // Between the view and the small window.
    static constexpr int kGapToWindow = 8;

    // Where the view opens: `area` is the screen's available area (without its task bars),
    // `beside` the small window's frame, `frameWidth` and `frameHeight` what the system's
    // frame adds to a client size. To the right of the small window where the area has room
    // for the whole view, else below it, else above it, else on the side with more room,
    // shrunk to it down to the least size; larger than the area, shrunk to the area. Always
    // whole within the area: a view whose foot is off the screen cannot be resized back.
    static ViewPlace placeBeside(const Rect& area, const Rect& beside, int frameWidth,
                                 int frameHeight);
    // The same view moved and shrunk, as little as it takes, to be whole within the area.
    static ViewPlace keepWithin(const Rect& area, ViewPlace place, int frameWidth, int frameHeight);

    // The map leaks: these are its pictures. The place shown stays, if the map still has it.
    void showPictures(std::shared_ptr<const std::vector<LeakPicture>> pictures,
                      const PictureHeading& heading);
    // The map is sealed, or cannot be checked: the line says what.
    void showLine(std::string line);

    void resize(int width, int height);
    enum class Key { Left, Right, Escape, Seal, Copy, Other };
    // A letter typed in the view: S seals and C copies, and so does Ctrl+C; Ctrl+S is the
    // editor's save to the hand, which must not write the map.
    static Key keyOfLetter(char letter, bool control);
    // True when the key ends the view.
    bool keyPressed(Key key);
    // The left button pressed at a point of the view: on a button, runs its command.
    void pressed(int x, int y);

    // What Seal and Copy run, the window's work; unset, they do nothing.
    void onCommands(std::function<void()> seal, std::function<void()> copy);
    // While a seal is being found its buttons are drawn grey.
    void setBusy(bool busy) { m_busy = busy; }
    bool busy() const { return m_busy; }
    // What came of the last Seal or Copy, a line or more (joined by '\n'); empty: nothing.
    void showStatus(std::string status) { m_status = std::move(status); }
    const std::string& status() const { return m_status; }
    // The buttons, in the view's pixels.
    Rect sealButton() const;
    Rect copyButton() const;

    std::string caption() const;
    std::size_t place() const { return m_place; }
    std::size_t places() const { return m_pictures ? m_pictures->size() : 0; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    // What the view shows now, in drawing order.
    std::vector<DrawItem> drawing() const;

private:
    std::shared_ptr<const std::vector<LeakPicture>> m_pictures;
    PictureHeading m_heading;
    std::string m_line; // without pictures: what the watch said
    std::size_t m_place = 0;
    int m_width = kFirstWidth;
    int m_height = kFirstHeight;
    std::function<void()> m_seal;
    std::function<void()> m_copy;
    bool m_busy = false;
    std::string m_status;
};

} // namespace voidpin
