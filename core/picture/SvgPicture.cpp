#include "core/picture/SvgPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace voidpin {

namespace {

// Each panel is drawn this many pixels square, with room for its caption below.
constexpr double kPanelPixels = 480;
constexpr double kGap = 24;
constexpr double kCaptionHeight = 36;
constexpr double kHeadingHeight = 40;
constexpr double kTitleHeight = 28;

// The length of the valid UTF-8 sequence that starts at `at`, or 0.
std::size_t utf8Length(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    const std::size_t length = first < 0x80           ? 1
                               : (first >> 5) == 0x6  ? 2
                               : (first >> 4) == 0xE  ? 3
                               : (first >> 3) == 0x1E ? 4
                                                      : 0;
    if (length == 0 || at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(at + i) >> 6) != 0x2)
            return 0;
    return length;
}

// Text as XML takes it. Map names and classes are bytes of the system's code page, which
// need not be UTF-8: a byte that is not part of a UTF-8 character shows as "?".
std::string escaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const std::size_t length = utf8Length(text, i);
        if (length > 1) {
            out.append(text, i, length);
            i += length;
            continue;
        }
        ++i;
        if (length == 0) {
            out += '?';
            continue;
        }
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            // Control bytes have no place in XML.
            out += static_cast<unsigned char>(c) < 0x20 && c != '\t' ? ' ' : c;
        }
    }
    return out;
}

// A number in map units as short as the picture needs: to a tenth.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    std::string s = text;
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0)
        s.resize(s.size() - 2);
    if (s == "-0")
        s = "0";
    return s;
}

// Map y grows up, the picture's down.
std::string point(const Vec2& p) {
    return number(p.x) + " " + number(-p.y);
}

// Every polygon as one path: the brushes' sections show as one shape where they meet, and a
// large map stays a small file.
std::string polygonsPath(const std::vector<std::vector<Vec2>>& polygons) {
    std::string d;
    for (const auto& polygon : polygons) {
        d += "M" + point(polygon.front());
        for (std::size_t i = 1; i < polygon.size(); ++i)
            d += "L" + point(polygon[i]);
        d += "Z";
    }
    return d;
}

std::string panelSvg(const PicturePanel& panel, double left, double top) {
    const double width = panel.area.max.x - panel.area.min.x;
    const double height = panel.area.max.y - panel.area.min.y;
    const double units = std::max(width, height) / kPanelPixels; // map units a pixel
    const std::string stroke = number(std::max(units, 0.1));
    std::string svg;
    svg += "<svg x=\"" + number(left) + "\" y=\"" + number(top) + "\" width=\"" +
           number(kPanelPixels) + "\" height=\"" + number(kPanelPixels) + "\" viewBox=\"" +
           number(panel.area.min.x) + " " + number(-panel.area.max.y) + " " + number(width) + " " +
           number(height) + "\">\n";
    svg += "<rect x=\"" + number(panel.area.min.x) + "\" y=\"" + number(-panel.area.max.y) +
           "\" width=\"" + number(width) + "\" height=\"" + number(height) +
           "\" fill=\"#ffffff\" stroke=\"#000000\" stroke-width=\"" + stroke + "\"/>\n";
    if (!panel.sealing.empty())
        svg += "<path class=\"sealing\" fill=\"#555555\" d=\"" + polygonsPath(panel.sealing) +
               "\"/>\n";
    if (!panel.other.empty())
        svg += "<path class=\"other\" fill=\"none\" stroke=\"#8080a0\" stroke-width=\"" + stroke +
               "\" d=\"" + polygonsPath(panel.other) + "\"/>\n";
    for (const auto& opening : panel.openings) {
        // A thin opening shows as a line: give it some width to see.
        const double grow = 2 * units;
        const double x0 = std::min(opening.box.min.x, opening.box.max.x) - grow;
        const double x1 = std::max(opening.box.min.x, opening.box.max.x) + grow;
        const double y0 = std::min(opening.box.min.y, opening.box.max.y) - grow;
        const double y1 = std::max(opening.box.min.y, opening.box.max.y) + grow;
        svg += "<g class=\"opening\"><rect x=\"" + number(x0) + "\" y=\"" + number(-y1) +
               "\" width=\"" + number(x1 - x0) + "\" height=\"" + number(y1 - y0) +
               "\" fill=\"#ff0000\" fill-opacity=\"0.3\" stroke=\"#ff0000\" stroke-width=\"" +
               stroke + "\"/><text x=\"" + number(x1 + 2 * units) + "\" y=\"" +
               number(-y1 - 2 * units) + "\" font-size=\"" + number(14 * units) +
               "\" fill=\"#ff0000\" font-family=\"sans-serif\">" + std::to_string(opening.number) +
               "</text></g>\n";
    }
    // Over the openings they close.
    if (!panel.added.empty())
        svg += "<path class=\"added\" fill=\"#2e9e4a\" d=\"" + polygonsPath(panel.added) + "\"/>\n";
    if (panel.path.size() >= 2) {
        svg += "<polyline class=\"path\" fill=\"none\" stroke=\"#d00000\" stroke-width=\"" +
               number(2 * units) + "\" stroke-dasharray=\"" + number(8 * units) + " " +
               number(4 * units) + "\" points=\"";
        for (std::size_t i = 0; i < panel.path.size(); ++i)
            svg += (i ? " " : "") + number(panel.path[i].x) + "," + number(-panel.path[i].y);
        svg += "\"/>\n";
    }
    for (const auto& marker : panel.markers) {
        svg += "<g class=\"entity\"><circle cx=\"" + number(marker.at.x) + "\" cy=\"" +
               number(-marker.at.y) + "\" r=\"" + number(5 * units) +
               "\" fill=\"#0060ff\"/><text x=\"" + number(marker.at.x + 7 * units) + "\" y=\"" +
               number(-marker.at.y - 7 * units) + "\" font-size=\"" + number(13 * units) +
               "\" fill=\"#0040c0\" font-family=\"sans-serif\">" + escaped(marker.label) +
               "</text></g>\n";
    }
    svg += "</svg>\n";
    // The caption and the scale, in pixels below the panel.
    const double scale = ScaleLength(std::max(width, height));
    const double bar = scale / units;
    const double below = top + kPanelPixels;
    svg += "<text x=\"" + number(left) + "\" y=\"" + number(below + 16) +
           "\" font-size=\"13\" font-family=\"sans-serif\">" + escaped(panel.caption) + "</text>\n";
    svg += "<path class=\"scale\" stroke=\"#000000\" stroke-width=\"2\" fill=\"none\" d=\"M" +
           number(left) + " " + number(below + 28) + "h" + number(bar) + "\"/><text x=\"" +
           number(left + bar + 6) + "\" y=\"" + number(below + 32) +
           "\" font-size=\"12\" font-family=\"sans-serif\">" + number(scale) + " units</text>\n";
    return svg;
}

} // namespace

std::string SvgOfPictures(const std::vector<LeakPicture>& pictures, const PictureHeading& heading) {
    std::size_t widest = 1;
    for (const LeakPicture& picture : pictures)
        widest = std::max(widest, picture.panels.size());
    const double rowHeight = kTitleHeight + kPanelPixels + kCaptionHeight + kGap;
    const double width = kGap + static_cast<double>(widest) * (kPanelPixels + kGap);
    const double height = kHeadingHeight + static_cast<double>(pictures.size()) * rowHeight + kGap;
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(width) + "\" height=\"" +
           number(height) + "\" viewBox=\"0 0 " + number(width) + " " + number(height) + "\">\n";
    svg += "<title>" + escaped(heading.mapName + ": " + heading.verdict) + "</title>\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"#f4f4f4\"/>\n";
    svg += "<text x=\"" + number(kGap) +
           "\" y=\"28\" font-size=\"20\" font-family=\"sans-serif\">" +
           escaped(heading.mapName + ": " + heading.verdict) + "</text>\n";
    double top = kHeadingHeight;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const LeakPicture& picture = pictures[i];
        svg += "<g class=\"place\" id=\"place-" + std::to_string(i + 1) + "\">\n<title>" +
               escaped(picture.line) + "</title>\n";
        svg += "<text x=\"" + number(kGap) + "\" y=\"" + number(top + 18) +
               "\" font-size=\"15\" font-family=\"sans-serif\">" + escaped(picture.title) +
               "  \xe2\x80\x94  " + escaped(picture.line) + "</text>\n";
        double left = kGap;
        for (const PicturePanel& panel : picture.panels) {
            svg += panelSvg(panel, left, top + kTitleHeight);
            left += kPanelPixels + kGap;
        }
        svg += "</g>\n";
        top += rowHeight;
    }
    svg += "</svg>\n";
    return svg;
}

} // namespace voidpin
