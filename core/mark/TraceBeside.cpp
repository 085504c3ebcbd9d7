#include "core/mark/TraceBeside.h"

#include "core/files/FileFacts.h"
#include "core/text/AsciiText.h"

#include <string_view>

namespace voidpin {
namespace {

#ifdef _WIN32
constexpr std::string_view kSeparators = "\\/";
#else
constexpr std::string_view kSeparators = "/";
#endif

// The extension of the path's last component with its dot, or empty when it has none.
std::string_view extensionOf(std::string_view path) {
    const auto nameStart = path.find_last_of(kSeparators);
    const std::string_view name =
        nameStart == std::string_view::npos ? path : path.substr(nameStart + 1);
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot);
}

bool isRegularFile(const std::string& path) {
    const auto facts = LookUpFile(path);
    return facts && facts->regularFile;
}

} // namespace

std::string_view WithoutExtension(std::string_view path) {
    return path.substr(0, path.size() - extensionOf(path).size());
}

bool IsLeakFileName(const std::string& path) {
    const std::string_view extension = extensionOf(path);
    return SameLettersIgnoringCase(extension, ".lin") || SameLettersIgnoringCase(extension, ".pts");
}

bool IsMapFileName(const std::string& path) {
    return SameLettersIgnoringCase(extensionOf(path), ".map");
}

std::string TraceBesideMap(const std::string& mapPath) {
    const std::string stem(WithoutExtension(mapPath));
    for (const char* extension : {".lin", ".pts"}) {
        std::string candidate = stem + extension;
        if (isRegularFile(candidate))
            return candidate;
    }
    return {};
}

bool LeakFileIsOlderThanMap(const std::string& leakPath, const std::string& mapPath) {
    const auto leak = LookUpFile(leakPath);
    const auto map = LookUpFile(mapPath);
    return leak && map && leak->modified < map->modified;
}

} // namespace voidpin
