#include "ui/WindowText.h"

namespace voidpin {

namespace {

// Only ASCII letters change case: other bytes may be parts of a multi-byte character.
char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
char asciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

std::string displayName(std::string_view path, char separator) {
    const std::size_t last = path.rfind(separator);
    return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
}

std::string errorBoxText(std::string_view message) {
    std::string text(message);
    if (!text.empty() &&
        static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) {
        text += '.';
    }
    return text;
}

std::string applicationTitle(std::string_view executablePath, char separator) {
    std::string title = displayName(executablePath, separator);
    title = title.substr(0, title.find('.'));
    for (std::size_t i = 0; i < title.size(); ++i) {
        title[i] = i == 0 ? asciiUpper(title[i]) : asciiLower(title[i]);
    }
    return title;
}

} // namespace voidpin
