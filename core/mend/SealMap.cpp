#include "core/mend/SealMap.h"

#include "core/error/LeakMarkError.h"
#include "core/files/FileAccess.h"
#include "core/files/WholeFile.h"
#include "core/map/leak/FloodRules.h"
#include "core/map/text/MapFormatSniffer.h"
#include "core/map/text/ShaderScripts.h"
#include "core/mark/CheckMap.h"
#include "core/mend/SealText.h"
#include "core/mend/WallFaces.h"
#include "core/text/AsciiText.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <system_error>

namespace voidpin {
namespace {

// Rounds of sealing the holes the check names and checking again: a seal can leave a part of
// its hole open that only the next check shows.
constexpr int kSealingRounds = 4;
constexpr std::size_t kReadPiece = 1 << 20;

// The rest of the open file, to its end.
std::string restOf(InputFile& file) {
    std::string text;
    const auto piece = std::make_unique<char[]>(kReadPiece);
    while (const std::size_t got = file.read(piece.get(), kReadPiece))
        text.append(piece.get(), got);
    return text;
}

std::string lineBreakOf(const std::string& text) {
    const std::size_t lf = text.find('\n');
    if (lf != std::string::npos)
        return lf > 0 && text[lf - 1] == '\r' ? "\r\n" : "\n";
    return text.find('\r') != std::string::npos ? "\r" : "\r\n";
}

struct Seal {
    Vec3 hole;
    SealShape shape;
};

// Whether the check says the seals closed every hole: what leaks still is an entity outside.
bool closed(const LeakCheck& check, std::size_t outsideBefore) {
    return check.holes.empty() && !check.noEntityInside && check.outside.size() == outsideBefore &&
           (check.leaks == (outsideBefore > 0));
}

LeakCheck checkWith(MapContents& map, const std::vector<Brush>& walls,
                    const std::vector<Seal>& seals) {
    map.sealingBrushes = walls;
    for (const Seal& seal : seals)
        map.sealingBrushes.push_back(seal.shape.brush());
    return CheckMapContents(map);
}

// The faces of the walls that touch the seal, where it takes its looks from.
std::vector<WallFace> facesBeside(const SealShape& seal, const std::vector<Brush>& walls,
                                  const std::vector<std::string_view>& lines) {
    std::vector<WallFace> faces;
    for (const Brush& wall : walls) {
        bool touches = true;
        for (int axis = 0; axis < 3; ++axis)
            touches = touches && wall.bounds.min[axis] <= seal.bounds.max[axis] + 1 &&
                      wall.bounds.max[axis] >= seal.bounds.min[axis] - 1;
        if (!touches)
            continue;
        const std::vector<WallFace> own = FacesOfBrushAt(lines, wall.line);
        faces.insert(faces.end(), own.begin(), own.end());
    }
    return faces;
}

// A texture the map uses, for a seal with no wall beside it whose faces can be read.
std::string anyTextureOf(const std::vector<Brush>& walls,
                         const std::vector<std::string_view>& lines) {
    for (const Brush& wall : walls) {
        const std::vector<WallFace> faces = FacesOfBrushAt(lines, wall.line);
        if (!faces.empty())
            return faces.front().texture;
    }
    return "SEAL";
}

bool holdsEntity(const Brush& brush, const std::vector<FloodStart>& starts) {
    return std::any_of(starts.begin(), starts.end(),
                       [&](const FloodStart& start) { return brush.contains(start.point); });
}

bool isSky(const std::string& texture) {
    return texture.size() >= 3 &&
           SameLettersIgnoringCase(std::string_view(texture).substr(0, 3), "sky");
}

// A brush is sky or wall as a whole to the compilers, which take one face's and warn of the
// rest: where the walls beside a seal are of both, its faces all take the kind most of them
// have, each keeping its look where it has that kind and aligned to the world where not.
void oneContents(std::vector<FaceLook>& looks, const SealShape& shape, FaceFormat format) {
    std::size_t sky = 0;
    for (const FaceLook& look : looks)
        sky += isSky(look.texture) ? 1 : 0;
    if (sky == 0 || sky == looks.size())
        return;
    const bool skyWins = 2 * sky > looks.size();
    const FaceLook* model = nullptr;
    for (const FaceLook& look : looks)
        if (isSky(look.texture) == skyWins && !model)
            model = &look;
    const std::string texture = model->texture;
    for (std::size_t f = 0; f < looks.size(); ++f)
        if (isSky(looks[f].texture) != skyWins)
            looks[f] = PlainLook(texture, shape.faces[f].plane, format);
}

// A file of the system's temporary folder no other check uses.
std::string scratchMapPath() {
    static std::atomic<unsigned> counter{0};
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error)
        folder = ".";
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    return (folder / ("voidpin-seal-" + std::to_string(stamp) + "-" +
                      std::to_string(counter.fetch_add(1)) + ".map"))
        .string();
}

} // namespace

std::string SealPlan::sealText() const {
    std::string text;
    for (const std::string& line : lines)
        text += line + lineBreak;
    return text;
}

SealPlan PlanSeal(const SealRequest& request) {
    const std::string& path = request.mapPath;
    SealPlan plan;
    {
        InputFile map(path, InputFile::Use::Read);
        plan.mapText = restOf(map);
    }
    plan.lineBreak = lineBreakOf(plan.mapText);
    {
        MapFormatSniffer sniffer;
        sniffer.feed(plan.mapText.data(), plan.mapText.size());
        plan.faceFormat = sniffer.format();
    }

    MapContents map = ReadMap(path, request.options);
    const auto fail = [&](const std::string& why) {
        return LeakMarkError("Cannot seal map " + path + ": " + why);
    };
    LeakCheck check;
    try {
        check = CheckMapContents(map);
    } catch (const LeakMarkError& error) {
        throw fail(error.what());
    }
    plan.leaks = check.leaks;
    plan.before = check;
    if (!check.leaks)
        return plan;
    if (check.noEntityInside)
        throw fail(
            "no entity stands inside it, so its compiler finds it leaking whatever closes it");
    if (check.nothingCloses)
        throw fail(NothingClosesText(check));
    plan.outside = check.outside;
    const std::size_t outsideBefore = check.outside.size();

    const std::vector<Brush> walls = std::move(map.sealingBrushes);
    const std::vector<FloodStart> starts = FloodStarts(map.entities, map.game, map.compiler);
    std::vector<Seal> seals;
    try {
        for (int round = 0; round < kSealingRounds && !closed(check, outsideBefore); ++round) {
            std::vector<Brush> sealedSoFar = walls;
            for (const Seal& seal : seals)
                sealedSoFar.push_back(seal.shape.brush());
            const std::size_t before = seals.size();
            for (const LeakHole& hole : check.holes) {
                // A seal never swallows an entity: where one would, the hole gets plates a
                // unit thick on the void's side of its opening, and none that still would.
                std::vector<SealShape> shapes = SealShapesOf(hole, sealedSoFar);
                if (std::any_of(shapes.begin(), shapes.end(), [&](const SealShape& shape) {
                        return holdsEntity(shape.brush(), starts);
                    }))
                    shapes = SealShapesOf(hole, sealedSoFar, 1);
                for (SealShape& shape : shapes)
                    if (!holdsEntity(shape.brush(), starts))
                        seals.push_back(Seal{hole.centre, std::move(shape)});
            }
            if (seals.size() == before)
                break;
            check = checkWith(map, walls, seals);
        }
        if (!closed(check, outsideBefore)) {
            if (!check.holes.empty())
                throw fail("the hole at " + PlaceText(check.holes.front().centre) +
                           " stays open; the map was left as it was");
            throw fail("what it leaks through cannot be closed; the map was left as it was");
        }
        // The fewest seals. A hole whose opening took several brushes, one for each flat part
        // of it, widest first, is often closed by its widest parts alone: the first one, two,
        // four... are tried.
        for (std::size_t i = 0; i < seals.size(); ++i) {
            std::vector<std::size_t> ofHole;
            for (std::size_t j = i; j < seals.size(); ++j)
                if (seals[j].hole == seals[i].hole)
                    ofHole.push_back(j);
            bool fewerFound = false;
            for (std::size_t keep = 1; keep < ofHole.size() && !fewerFound; keep *= 2) {
                std::vector<Seal> fewer;
                for (std::size_t j = 0; j < seals.size(); ++j)
                    if (seals[j].hole != seals[i].hole ||
                        std::find(ofHole.begin(), ofHole.begin() + static_cast<long>(keep), j) !=
                            ofHole.begin() + static_cast<long>(keep))
                        fewer.push_back(seals[j]);
                if (closed(checkWith(map, walls, fewer), outsideBefore)) {
                    seals = std::move(fewer);
                    fewerFound = true;
                }
            }
            // Else the box round all its parts, where the opening runs round a missing block:
            // one brush where it stood, if no entity stands in it.
            if (fewerFound || ofHole.size() < 3)
                continue;
            BoxRound round;
            for (const std::size_t j : ofHole) {
                round.add(seals[j].shape.bounds.min);
                round.add(seals[j].shape.bounds.max);
            }
            if (holdsEntity(BoxShape(round.box).brush(), starts))
                continue;
            std::vector<Seal> boxed;
            for (std::size_t j = 0; j < seals.size(); ++j)
                if (seals[j].hole != seals[i].hole)
                    boxed.push_back(seals[j]);
                else if (j == ofHole.front())
                    boxed.push_back(Seal{seals[i].hole, BoxShape(round.box)});
            if (closed(checkWith(map, walls, boxed), outsideBefore))
                seals = std::move(boxed);
        }
        // Then one that the others make needless goes.
        if (seals.size() > 1 && seals.size() <= kMostSealsTriedAlone)
            for (std::size_t i = seals.size(); i-- > 0;) {
                std::vector<Seal> without = seals;
                without.erase(without.begin() + static_cast<long>(i));
                if (closed(checkWith(map, walls, without), outsideBefore))
                    seals = std::move(without);
            }
    } catch (const LeakMarkError& error) {
        if (std::string(error.what()).rfind("Cannot seal map ", 0) == 0)
            throw;
        throw fail(error.what());
    }

    // The seals' text, each face looking like the wall beside it.
    const std::vector<std::string_view> lines = LinesOf(plan.mapText);
    const std::string fallback = request.texture ? *request.texture : anyTextureOf(walls, lines);
    std::vector<SealShape> shapes;
    std::vector<std::vector<FaceLook>> looks;
    for (const Seal& seal : seals) {
        std::vector<FaceLook> faceLooks;
        if (request.texture) {
            for (const SealFace& face : seal.shape.faces)
                faceLooks.push_back(PlainLook(*request.texture, face.plane, plan.faceFormat));
        } else {
            faceLooks = LooksBeside(seal.shape, facesBeside(seal.shape, walls, lines),
                                    plan.faceFormat, fallback);
        }
        oneContents(faceLooks, seal.shape, plan.faceFormat);
        auto hole = std::find_if(plan.holes.begin(), plan.holes.end(),
                                 [&](const HoleSealed& h) { return h.place == seal.hole; });
        if (hole == plan.holes.end()) {
            plan.holes.push_back(HoleSealed{seal.hole, {}, {}});
            hole = plan.holes.end() - 1;
        }
        hole->brushes.push_back(seal.shape);
        for (const FaceLook& look : faceLooks)
            if (std::find(hole->textures.begin(), hole->textures.end(), look.texture) ==
                hole->textures.end())
                hole->textures.push_back(look.texture);
        shapes.push_back(seal.shape);
        looks.push_back(std::move(faceLooks));
    }
    plan.lines = SealEntityLines(shapes, looks, plan.faceFormat);

    // The map as it would be, from its very text, checked as the map was.
    MapReadOptions again = request.options;
    again.game = map.game;
    again.compiler = map.compiler;
    if (again.shaderFolder.empty() && map.game == Game::Quake3)
        again.shaderFolder = ShaderFolderBesideMap(path);
    std::string sealed = plan.mapText;
    if (!sealed.empty() && sealed.back() != '\n' && sealed.back() != '\r')
        sealed += plan.lineBreak;
    sealed += plan.sealText();
    const std::string scratch = scratchMapPath();
    LeakCheck after;
    try {
        WriteFileWhole(scratch, sealed);
        after = CheckMap(scratch, again).check;
    } catch (const LeakMarkError& error) {
        std::error_code ignored;
        std::filesystem::remove(scratch, ignored);
        throw fail(std::string("the sealed map could not be checked: ") + error.what());
    }
    std::error_code ignored;
    std::filesystem::remove(scratch, ignored);
    if (!closed(after, outsideBefore))
        throw fail("the map with its seal, as written, would still leak at " +
                   (after.holes.empty() ? std::string("an entity")
                                        : PlaceText(after.holes.front().centre)) +
                   "; the map was left as it was");
    return plan;
}

void WriteSeal(const std::string& mapPath, const SealPlan& plan) {
    if (plan.lines.empty())
        return;
    InputFile map(mapPath, InputFile::Use::Rewrite);
    const std::string now = restOf(map);
    if (now != plan.mapText)
        throw LeakMarkError("File was changed by another program while it was being sealed: " +
                            mapPath);
    FileReplacement replacement(map);
    replacement.write(now.data(), now.size());
    std::string added;
    if (!now.empty() && now.back() != '\n' && now.back() != '\r')
        added += plan.lineBreak;
    added += plan.sealText();
    replacement.write(added.data(), added.size());
    replacement.commit();
}

std::vector<std::string> SealedLines(const SealPlan& plan) {
    std::vector<std::string> lines;
    for (const HoleSealed& hole : plan.holes) {
        std::string line = PlaceText(hole.place) + " sealed by " +
                           std::to_string(hole.brushes.size()) +
                           (hole.brushes.size() == 1 ? " brush (" : " brushes (");
        for (std::size_t b = 0; b < hole.brushes.size(); ++b) {
            if (b > 0)
                line += "; ";
            line += PlaceText(hole.brushes[b].bounds.min) + " to " +
                    PlaceText(hole.brushes[b].bounds.max);
        }
        line += ") textured ";
        for (std::size_t t = 0; t < hole.textures.size(); ++t)
            line += (t > 0 ? ", " : "") + hole.textures[t];
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace voidpin
