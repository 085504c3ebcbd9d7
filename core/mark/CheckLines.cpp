#include "core/mark/CheckLines.h"

#include "core/mark/CheckMap.h"

namespace voidpin {

std::string VerdictLine(const LeakCheck& check) {
    return check.leaks ? "leaks " + std::to_string(check.holes.size() + check.outside.size())
                       : "sealed";
}

std::string PointLine(const LeakPoint& p) {
    return std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z);
}

std::string OutsideLine(const OutsideEntity& entity) {
    return PlaceText(entity.point) + "  " + entity.classname + "  outside (line " +
           std::to_string(entity.line) + ")";
}

std::vector<std::string> PlaceLines(const LeakCheck& check) {
    std::vector<std::string> lines;
    if (!check.leaks)
        return lines;
    for (const auto& entity : check.outside)
        lines.push_back(OutsideLine(entity));
    for (const auto& hole : check.holes)
        lines.push_back(PointLine(WholeUnits(hole.centre)) + "  " +
                        PointLine(WholeUnits(hole.box.min)) + "  " +
                        PointLine(WholeUnits(hole.box.max)) + "  " + std::to_string(hole.entities));
    return lines;
}

std::string CheckText(const LeakCheck& check) {
    std::string text = VerdictLine(check) + "\n";
    for (const std::string& line : PlaceLines(check))
        text += line + "\n";
    return text;
}

} // namespace voidpin
