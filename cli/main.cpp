// voidpin-mark: the marking core for compile scripts.
#include "cli/CommandLine.h"
#include "core/LeakMarkError.h"
#include "core/MarkLeak.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

int printMarker(const voidpin::MarkRequest& request) {
#ifdef _WIN32
    // The marker's CR LF must reach the output as they are, not doubled.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    // Without a map to take the form from, Valve 220 as the marker always was.
    const auto lines = voidpin::BuildMarker(
        request.leakPath, request.texture, request.entityClass, request.entityName,
        request.sizeText, nullptr, request.faceFormat.value_or(voidpin::FaceFormat::Valve));
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        throw voidpin::LeakMarkError("Stream write error");
    return 0;
}

int markMap(const voidpin::MarkRequest& request) {
    voidpin::MarkOptions options;
    options.faceFormat = request.faceFormat;
    voidpin::MarkLeak(request.leakPath, request.mapPath, request.texture, request.entityClass,
                      request.entityName, request.sizeText, options);
    std::puts("Leak has been marked");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    using Action = voidpin::MarkRequest::Action;
    voidpin::MarkRequest request;
    try {
        request = voidpin::ParseMarkArguments(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const voidpin::UsageError& error) {
        std::fprintf(stderr, "voidpin-mark: %s\n%s", error.reason.c_str(), voidpin::kMarkUsage);
        return 2;
    }

    try {
        switch (request.action) {
        case Action::Help:
            std::fputs(voidpin::kMarkUsage, stdout);
            return 0;
        case Action::Version:
            std::puts("voidpin-mark (Voidpin) " VOIDPIN_VERSION_TEXT);
            return 0;
        case Action::Print:
            return printMarker(request);
        case Action::Mark:
            return markMap(request);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "voidpin-mark: %s\n", error.what());
        return 1;
    }
    return 1;
}
