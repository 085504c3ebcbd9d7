#include "ui/SealLine.h"

#include "core/mark/CheckMap.h"

namespace voidpin {

namespace {

std::string holesText(std::size_t holes) {
    return std::to_string(holes) + (holes == 1 ? " hole" : " holes");
}

std::string withOutside(std::string text, const SealPlan& plan) {
    for (std::size_t i = 0; i < plan.outside.size() && i < kOutsideNamed; ++i)
        text += "\n" + OutsideText(plan.outside[i]) + ": move it in";
    if (plan.outside.size() > kOutsideNamed)
        text += "\nand " + std::to_string(plan.outside.size() - kOutsideNamed) +
                " more entities outside: move them in";
    return text;
}

} // namespace

std::string SealedLine(const SealPlan& plan, const std::string& mapName) {
    if (!plan.leaks)
        return mapName + " is sealed: nothing to add";
    if (plan.holes.empty())
        return withOutside(mapName + ": no hole to close", plan);
    return withOutside(mapName + (plan.outside.empty() ? " is sealed: " : ": ") +
                           holesText(plan.holes.size()) + " closed",
                       plan);
}

std::string CopiedLine(const SealPlan& plan, const std::string& mapName) {
    if (!plan.leaks)
        return mapName + " is sealed: nothing to copy";
    if (plan.holes.empty())
        return withOutside(mapName + ": no hole to close, nothing copied", plan);
    return withOutside("Copied the seal of " + holesText(plan.holes.size()), plan);
}

std::string SealFailureLine(std::string failure, const std::string& mapName,
                            const std::string& mapPath) {
    if (mapPath.empty())
        return failure;
    const std::string opening = "Cannot seal map " + mapPath;
    if (failure.rfind(opening, 0) == 0)
        return "Cannot seal " + mapName + failure.substr(opening.size());
    for (std::size_t at = failure.find(mapPath); at != std::string::npos;
         at = failure.find(mapPath, at + mapName.size()))
        failure.replace(at, mapPath.size(), mapName);
    return failure;
}

} // namespace voidpin
