#pragma once

#include "core/picture/LeakPicture.h"

#include <string>
#include <vector>

namespace voidpin {

// The pictures as one SVG document, each a group whose <title> is its line as --check prints
// it (a browser shows it when the pointer rests on the picture): its panels side by side,
// each with its caption and a scale in map units, the sealing brushes' sections filled, the
// other brushes' outlined, the openings in red with their numbers, the path and the entities.
// The heading (the map's name and the verdict) stands above them all.
std::string SvgOfPictures(const std::vector<LeakPicture>& pictures, const PictureHeading& heading);

} // namespace voidpin
