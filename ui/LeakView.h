#pragma once

#include "core/picture/LeakPicture.h"
#include "ui/Controls.h"

#include <cstddef>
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

// The leak view: a resizable window of its own beside the small one, that draws the pictures
// of the watched map's leak one place after another (Left and Right go through them) and
// follows the watch: a new save redraws it, a sealed save says so. Esc ends it.
class LeakView {
public:
    static constexpr int kLeastWidth = 400;
    static constexpr int kLeastHeight = 300;
    static constexpr int kFirstWidth = 1000;
    static constexpr int kFirstHeight = 440;

    // The map leaks: these are its pictures. The place shown stays, if the map still has it.
    void showPictures(std::shared_ptr<const std::vector<LeakPicture>> pictures,
                      const PictureHeading& heading);
    // The map is sealed, or cannot be checked: the line says what.
    void showLine(std::string line);

    void resize(int width, int height);
    enum class Key { Left, Right, Escape, Other };
    // True when the key ends the view.
    bool keyPressed(Key key);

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
};

} // namespace voidpin
