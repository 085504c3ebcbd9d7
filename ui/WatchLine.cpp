#include "ui/WatchLine.h"

#include <string_view>

namespace voidpin {

namespace {

std::string counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The reader names the map by its full path, which the line has no room for.
std::string failureText(std::string failure, const std::string& mapName,
                        const std::string& mapPath) {
    for (const std::string_view opening : {"Cannot read map ", "Cannot check map "}) {
        const std::string prefix = std::string(opening) + mapPath;
        if (failure.rfind(prefix, 0) == 0) {
            std::string rest = failure.substr(prefix.size());
            if (rest.rfind(": ", 0) == 0)
                rest.erase(0, 2);
            else if (rest.rfind(" ", 0) == 0)
                rest.erase(0, 1);
            return "Cannot check " + mapName + ": " + rest;
        }
    }
    for (std::size_t at = failure.find(mapPath); !mapPath.empty() && at != std::string::npos;
         at = failure.find(mapPath, at + mapName.size()))
        failure.replace(at, mapPath.size(), mapName);
    return "Cannot check " + mapName + ": " + failure;
}

std::string leakText(const LeakCheck& check, const std::string& mapName) {
    const std::size_t holes = check.holes.size();
    const std::size_t outside = check.outside.size();
    if (holes == 0 && outside == 1)
        return check.outside.front().classname + " at " + PlaceText(check.outside.front().point) +
               " stands outside";
    if (holes == 0 && outside == 0)
        return mapName + (check.noEntityInside  ? " leaks: no entity inside"
                          : check.nothingCloses ? " leaks: no brush closes it in"
                                                : " leaks");
    if (outside == 0)
        return mapName + " leaks: " + counted(holes, "hole", "holes");
    if (holes == 0)
        return mapName + " leaks: " + counted(outside, "entity outside", "entities outside");
    return mapName + " leaks: " + counted(holes, "hole", "holes") + ", " + std::to_string(outside) +
           " outside";
}

} // namespace

WatchLine WatchLineOf(const WatchNews& news, const std::string& mapName,
                      const std::string& mapPath) {
    switch (news.kind) {
    case WatchNews::Kind::Checking:
        return {"Checking " + mapName, kGrey};
    case WatchNews::Kind::Missing:
        return {mapName + " is not there", kGrey};
    case WatchNews::Kind::Failed:
        return {failureText(news.failure, mapName, mapPath), kAccentColor};
    case WatchNews::Kind::Checked:
        break;
    }
    const LeakCheck& check = news.checked->check;
    if (!check.leaks)
        return {mapName + " is sealed", kWhite};
    return {leakText(check, mapName), kAccentColor};
}

} // namespace voidpin
