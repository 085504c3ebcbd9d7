#include "ui/LeakView.h"

#include <algorithm>
#include <cmath>

namespace voidpin {

namespace {

constexpr double kGap = 16;
constexpr double kHeader = 48;
// Below the panels: their captions and scales (36 pixels), then the line on going through
// the places, clear of them.
constexpr double kFooter = 62;
constexpr Color kPaper{255, 255, 255};
constexpr Color kSealing{85, 85, 85};
constexpr Color kOther{128, 128, 160};
constexpr Color kRed{220, 0, 0};
constexpr Color kBlue{0, 80, 220};

std::vector<Vec2> rectangle(double left, double top, double width, double height) {
    return {{left, top}, {left + width, top}, {left + width, top + height}, {left, top + height}};
}

DrawItem item(DrawItem::Kind kind, std::vector<Vec2> points, Color color, double size = 1,
              std::string text = {}, Rect clip = {}) {
    DrawItem drawn;
    drawn.kind = kind;
    drawn.points = std::move(points);
    drawn.color = color;
    drawn.size = size;
    drawn.text = std::move(text);
    drawn.clip = clip;
    return drawn;
}

std::string whole(double value) {
    return std::to_string(static_cast<long long>(std::llround(value)));
}

void drawPanel(const PicturePanel& panel, double left, double top, double side,
               std::vector<DrawItem>& out) {
    const Rect clip{static_cast<int>(left), static_cast<int>(top), static_cast<int>(side),
                    static_cast<int>(side)};
    const double width = panel.area.max.x - panel.area.min.x;
    const double height = panel.area.max.y - panel.area.min.y;
    const double scale = side / std::max(width, height);
    const auto at = [&](const Vec2& p) {
        return Vec2{left + (p.x - panel.area.min.x) * scale,
                    top + (panel.area.max.y - p.y) * scale};
    };
    const auto all = [&](const std::vector<Vec2>& points) {
        std::vector<Vec2> pixels;
        pixels.reserve(points.size());
        for (const Vec2& p : points)
            pixels.push_back(at(p));
        return pixels;
    };
    out.push_back(item(DrawItem::Kind::Fill, rectangle(left, top, side, side), kPaper));
    for (const auto& section : panel.sealing)
        out.push_back(item(DrawItem::Kind::Fill, all(section), kSealing, 1, {}, clip));
    for (const auto& section : panel.other)
        out.push_back(item(DrawItem::Kind::Outline, all(section), kOther, 1, {}, clip));
    for (const auto& opening : panel.openings) {
        const Vec2 a = at(opening.box.min);
        const Vec2 b = at(opening.box.max);
        // A thin opening shows as a line: give it a few pixels.
        const double x0 = std::min(a.x, b.x) - 2, x1 = std::max(a.x, b.x) + 2;
        const double y0 = std::min(a.y, b.y) - 2, y1 = std::max(a.y, b.y) + 2;
        out.push_back(
            item(DrawItem::Kind::Outline, rectangle(x0, y0, x1 - x0, y1 - y0), kRed, 2, {}, clip));
        out.push_back(item(DrawItem::Kind::Text, {{x1 + 3, y0 - 15}}, kRed, 13,
                           std::to_string(opening.number), clip));
    }
    if (panel.path.size() >= 2)
        out.push_back(item(DrawItem::Kind::Dashed, all(panel.path), kRed, 2, {}, clip));
    for (const auto& marker : panel.markers) {
        const Vec2 p = at(marker.at);
        out.push_back(item(DrawItem::Kind::Dot, {p}, kBlue, 4, {}, clip));
        out.push_back(
            item(DrawItem::Kind::Text, {{p.x + 6, p.y - 16}}, kBlue, 12, marker.label, clip));
    }
    out.push_back(item(DrawItem::Kind::Outline, rectangle(left, top, side, side), kBlack));
    out.push_back(item(DrawItem::Kind::Text, {{left, top + side + 4}}, kBlack, 12, panel.caption));
    const double length = ScaleLength(std::max(width, height));
    const double bar = length * scale;
    out.push_back(item(DrawItem::Kind::Line,
                       {{left, top + side + 30}, {left + bar, top + side + 30}}, kBlack, 2));
    out.push_back(item(DrawItem::Kind::Text, {{left + bar + 6, top + side + 23}}, kBlack, 12,
                       whole(length) + " units"));
}

} // namespace

void LeakView::showPictures(std::shared_ptr<const std::vector<LeakPicture>> pictures,
                            const PictureHeading& heading) {
    m_pictures = std::move(pictures);
    m_heading = heading;
    m_line.clear();
    if (m_place >= places())
        m_place = 0;
}

void LeakView::showLine(std::string line) {
    m_pictures.reset();
    m_line = std::move(line);
    m_place = 0;
}

void LeakView::resize(int width, int height) {
    m_width = std::max(width, 1);
    m_height = std::max(height, 1);
}

bool LeakView::keyPressed(Key key) {
    switch (key) {
    case Key::Escape:
        return true;
    case Key::Left:
        if (places() > 0)
            m_place = (m_place + places() - 1) % places();
        return false;
    case Key::Right:
        if (places() > 0)
            m_place = (m_place + 1) % places();
        return false;
    case Key::Other:
        return false;
    }
    return false;
}

std::string LeakView::caption() const {
    if (!m_pictures || m_pictures->empty())
        return "Voidpin: " + (m_line.empty() ? m_heading.mapName : m_line);
    return "Voidpin: " + m_heading.mapName + " " + m_heading.verdict;
}

std::vector<DrawItem> LeakView::drawing() const {
    std::vector<DrawItem> out;
    const double width = m_width;
    const double height = m_height;
    out.push_back(item(DrawItem::Kind::Fill, rectangle(0, 0, width, height), Color{244, 244, 244}));
    if (!m_pictures || m_pictures->empty()) {
        out.push_back(item(DrawItem::Kind::Text, {{kGap, height / 2 - 10}}, kBlack, 16, m_line));
        return out;
    }
    const LeakPicture& picture = (*m_pictures)[m_place];
    out.push_back(item(DrawItem::Kind::Text, {{kGap, 8}}, kBlack, 15, picture.title));
    out.push_back(item(DrawItem::Kind::Text, {{kGap, 28}}, kBlack, 12, picture.line));
    const double count = static_cast<double>(picture.panels.size());
    const double side =
        std::max(40.0, std::min((width - (count + 1) * kGap) / count, height - kHeader - kFooter));
    double left = kGap;
    for (const PicturePanel& panel : picture.panels) {
        drawPanel(panel, left, kHeader, side, out);
        left += side + kGap;
    }
    if (places() > 1)
        out.push_back(item(DrawItem::Kind::Text, {{kGap, height - 18}}, kBlack, 12,
                           "Left and Right: place " + std::to_string(m_place + 1) + " of " +
                               std::to_string(places()) + ". Esc closes."));
    return out;
}

} // namespace voidpin
