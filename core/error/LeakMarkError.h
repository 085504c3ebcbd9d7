#pragma once

#include <stdexcept>
#include <string>

namespace voidpin {

// A failure of leak marking. Its what() is the text the user sees, as it stands.
class LeakMarkError : public std::runtime_error {
public:
    explicit LeakMarkError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace voidpin
