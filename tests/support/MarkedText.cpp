#include "support/MarkedText.h"

#include "core/mark/MarkerEntity.h"

namespace voidpin::testing {

std::string markerText(const LeakPoint& point) {
    std::string text;
    for (const auto& line : MarkerEntityLines(point, {20, 200, 20}, "RED", "LEAK_MARK", "My_Leak"))
        text += line + "\r\n";
    return text;
}

std::string brushLines(std::size_t size, const std::string& lineBreak) {
    std::string text;
    while (text.size() < size)
        text += "( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) BRICK [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1" + lineBreak;
    return text;
}

std::string withCrLf(const std::string& text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            result += '\r';
        result += text[i];
    }
    return result;
}

} // namespace voidpin::testing
