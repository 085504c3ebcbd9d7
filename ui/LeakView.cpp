#include "ui/LeakView.h"

#include <algorithm>
#include <cmath>

namespace voidpin {

namespace {

constexpr double kGap = 16;
constexpr double kHeader = 48;
// Below the panels: their captions and scales (36 pixels), then the lines of the foot, clear
// of them: what came of a seal, and how to go through the places.
constexpr double kUnderPanels = 44;
constexpr double kFootLine = 18;
constexpr int kButtonWidth = 84;
constexpr int kButtonHeight = 24;
constexpr int kButtonGap = 8;
constexpr Color kPaper{255, 255, 255};
constexpr Color kSealing{85, 85, 85};
constexpr Color kOther{128, 128, 160};
constexpr Color kRed{220, 0, 0};
constexpr Color kBlue{0, 80, 220};
constexpr Color kButtonFace{228, 228, 228};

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

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = std::min(text.find('\n', from), text.size());
        lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}

void drawButton(const Rect& box, const std::string& caption, bool busy,
                std::vector<DrawItem>& out) {
    const Color ink = busy ? kGrey : kBlack;
    out.push_back(item(DrawItem::Kind::Fill, rectangle(box.left, box.top, box.width, box.height),
                       kButtonFace));
    out.push_back(
        item(DrawItem::Kind::Outline, rectangle(box.left, box.top, box.width, box.height), ink));
    out.push_back(
        item(DrawItem::Kind::Text, {{box.left + 10.0, box.top + 5.0}}, ink, 13, caption, box));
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

ViewPlace LeakView::keepWithin(const Rect& area, ViewPlace place, int frameWidth, int frameHeight) {
    place.width = std::max(1, std::min(place.width, area.width - frameWidth));
    place.height = std::max(1, std::min(place.height, area.height - frameHeight));
    place.left = std::max(
        area.left, std::min(place.left, area.left + area.width - (place.width + frameWidth)));
    place.top = std::max(
        area.top, std::min(place.top, area.top + area.height - (place.height + frameHeight)));
    return place;
}

ViewPlace LeakView::placeBeside(const Rect& area, const Rect& beside, int frameWidth,
                                int frameHeight) {
    const int width = kFirstWidth + frameWidth;
    const int height = kFirstHeight + frameHeight;
    const int areaRight = area.left + area.width;
    const int areaBottom = area.top + area.height;
    ViewPlace place{beside.left + beside.width + kGapToWindow, beside.top, kFirstWidth,
                    kFirstHeight};
    if (place.left + width > areaRight) {
        // Below or above it, as wide as the area allows.
        const int below = beside.top + beside.height + kGapToWindow;
        const int roomBelow = areaBottom - below;
        const int roomAbove = beside.top - kGapToWindow - area.top;
        place.left = beside.left;
        if (roomBelow >= height || (roomAbove < height && roomBelow >= roomAbove)) {
            place.top = below;
            if (roomBelow < height && roomBelow >= kLeastHeight + frameHeight)
                place.height = roomBelow - frameHeight;
        } else {
            const int shown = roomAbove >= height                       ? height
                              : roomAbove >= kLeastHeight + frameHeight ? roomAbove
                                                                        : height;
            place.height = shown - frameHeight;
            place.top = beside.top - kGapToWindow - shown;
        }
    }
    return keepWithin(area, place, frameWidth, frameHeight);
}

void LeakView::resize(int width, int height) {
    m_width = std::max(width, 1);
    m_height = std::max(height, 1);
}

LeakView::Key LeakView::keyOfLetter(char letter, bool control) {
    if (letter == 'c' || letter == 'C')
        return Key::Copy;
    if ((letter == 's' || letter == 'S') && !control)
        return Key::Seal;
    return Key::Other;
}

void LeakView::onCommands(std::function<void()> seal, std::function<void()> copy) {
    m_seal = std::move(seal);
    m_copy = std::move(copy);
}

Rect LeakView::copyButton() const {
    return Rect{m_width - static_cast<int>(kGap) - kButtonWidth, 8, kButtonWidth, kButtonHeight};
}

Rect LeakView::sealButton() const {
    const Rect copy = copyButton();
    return Rect{copy.left - kButtonGap - kButtonWidth, copy.top, kButtonWidth, kButtonHeight};
}

void LeakView::pressed(int x, int y) {
    if (sealButton().contains(x, y))
        keyPressed(Key::Seal);
    else if (copyButton().contains(x, y))
        keyPressed(Key::Copy);
}

bool LeakView::keyPressed(Key key) {
    switch (key) {
    case Key::Escape:
        return true;
    case Key::Seal:
        if (m_seal)
            m_seal();
        return false;
    case Key::Copy:
        if (m_copy)
            m_copy();
        return false;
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
    const Rect seal = sealButton();
    drawButton(seal, "Seal (S)", m_busy, out);
    drawButton(copyButton(), "Copy (C)", m_busy, out);
    // The title and its line stop short of the buttons.
    const Rect heading{0, 0, std::max(1, seal.left - kButtonGap), static_cast<int>(kHeader)};

    std::vector<std::string> foot = linesOf(m_status);
    if (places() > 1)
        foot.push_back("Left and Right: place " + std::to_string(m_place + 1) + " of " +
                       std::to_string(places()) + ". Esc closes.");
    const double footHeight =
        kFootLine * static_cast<double>(std::max<std::size_t>(1, foot.size()));
    for (std::size_t i = 0; i < foot.size(); ++i)
        out.push_back(item(DrawItem::Kind::Text,
                           {{kGap, height - kFootLine * static_cast<double>(foot.size() - i)}},
                           kBlack, 12, foot[i]));

    if (!m_pictures || m_pictures->empty()) {
        out.push_back(item(DrawItem::Kind::Text, {{kGap, height / 2 - 10}}, kBlack, 16, m_line));
        return out;
    }
    const LeakPicture& picture = (*m_pictures)[m_place];
    out.push_back(item(DrawItem::Kind::Text, {{kGap, 8}}, kBlack, 15, picture.title, heading));
    out.push_back(item(DrawItem::Kind::Text, {{kGap, 28}}, kBlack, 12, picture.line, heading));
    const double count = static_cast<double>(picture.panels.size());
    const double side = std::max(40.0, std::min((width - (count + 1) * kGap) / count,
                                                height - kHeader - kUnderPanels - footHeight));
    double left = kGap;
    for (const PicturePanel& panel : picture.panels) {
        drawPanel(panel, left, kHeader, side, out);
        left += side + kGap;
    }
    return out;
}

} // namespace voidpin
