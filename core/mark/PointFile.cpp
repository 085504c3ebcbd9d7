#include "core/mark/PointFile.h"

#include "core/error/LeakMarkError.h"
#include "core/files/FileAccess.h"
#include "core/files/WholeFile.h"
#include "core/mark/TraceBeside.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

namespace voidpin {
namespace {

// A number as printf's "%f" gives it, the compilers' other form.
std::string fixedText(double value) {
    char number[64];
    std::snprintf(number, sizeof number, "%f", value);
    return number;
}

std::string fixedPoint(const Vec3& p) {
    return fixedText(p.x) + " " + fixedText(p.y) + " " + fixedText(p.z);
}

std::string pointsText(const std::vector<Vec3>& path, bool voidFirst, bool fixed) {
    std::string text;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const Vec3& p = path[voidFirst ? path.size() - 1 - i : i];
        text += (fixed ? fixedPoint(p) : ShortPointText(p)) + "\n";
    }
    return text;
}

// SDHLT's .pts: the path walked in steps of two units.
std::string walkedText(const std::vector<Vec3>& path) {
    // A segment of a map tens of thousands of units across is walked in longer steps.
    constexpr double kStep = 2;
    constexpr double kMostSteps = 50'000;
    std::string text;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const Vec3 along = path[i + 1] - path[i];
        const double span = length(along);
        const double step = std::max(kStep, span / kMostSteps);
        for (double n = 0; n * step < span; ++n)
            text += fixedPoint(path[i] + along * (n * step / span)) + "\n";
    }
    if (!path.empty())
        text += fixedPoint(path.back()) + "\n";
    return text;
}

std::string segmentsText(const std::vector<Vec3>& path) {
    std::string text;
    for (std::size_t i = 0; i + 1 < path.size(); ++i)
        text += fixedPoint(path[i]) + " - " + fixedPoint(path[i + 1]) + "\n";
    if (path.size() == 1)
        text += fixedPoint(path[0]) + " - " + fixedPoint(path[0]) + "\n";
    return text;
}

bool holds(const std::string& path, const std::string& text) {
    try {
        InputFile file(path);
        std::string now;
        char buffer[4096];
        while (const std::size_t got = file.read(buffer, sizeof buffer)) {
            now.append(buffer, got);
            if (now.size() > text.size())
                return false;
        }
        return now == text;
    } catch (const LeakMarkError&) {
        return false;
    }
}

} // namespace

std::string ShortPointText(const Vec3& p) {
    std::string text;
    for (int axis = 0; axis < 3; ++axis) {
        char number[64];
        std::snprintf(number, sizeof number, "%.3f", p[axis]);
        std::string n = number;
        n.erase(n.find_last_not_of('0') + 1);
        if (n.back() == '.')
            n.pop_back();
        if (n == "-0")
            n = "0";
        text += (axis ? " " : "") + n;
    }
    return text;
}

WrittenPointFile TraceOf(const std::string& path, const std::vector<Vec3>& points) {
    std::string text;
    for (const Vec3& point : points)
        text += ShortPointText(point) + "\n";
    return {path, std::move(text)};
}

WrittenPointFile WriteTrace(const std::string& path, const std::vector<Vec3>& points) {
    WrittenPointFile trace = TraceOf(path, points);
    const std::string& text = trace.text;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        throw LeakMarkError("Cannot create file " + path);
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (std::fclose(file) != 0 || !written)
        throw LeakMarkError("Stream write error");
    return trace;
}

std::vector<WrittenPointFile> PointFilesOf(const std::string& mapPath, Game game, Compiler compiler,
                                           const std::vector<Vec3>& wholePath) {
    if (compiler == Compiler::EricwTools)
        game = Game::Quake;
    // A point beyond any map's reach (an entity far off) is no place for an editor to draw.
    std::vector<Vec3> path;
    for (const Vec3& p : wholePath)
        if (WithinReach(p))
            path.push_back(p);
    if (path.empty())
        return {};
    const std::string stem(WithoutExtension(mapPath));
    std::vector<WrittenPointFile> files;
    switch (game) {
    case Game::Quake:
        files.push_back({stem + ".pts", pointsText(path, false, false)});
        break;
    case Game::HalfLife:
        files.push_back({stem + ".lin", segmentsText(path)});
        files.push_back({stem + ".pts", walkedText(path)});
        break;
    case Game::Quake2:
        files.push_back({stem + ".pts", pointsText(path, true, true)});
        break;
    case Game::Quake3:
        files.push_back({stem + ".lin", pointsText(path, true, true)});
        break;
    }
    return files;
}

void WritePointFile(const WrittenPointFile& file) {
    WriteFileWhole(file.path, file.text);
}

std::vector<WrittenPointFile> WritePointFiles(const std::string& mapPath, Game game,
                                              Compiler compiler, const std::vector<Vec3>& path) {
    std::vector<WrittenPointFile> files = PointFilesOf(mapPath, game, compiler, path);
    for (const WrittenPointFile& file : files)
        WriteFileWhole(file.path, file.text);
    return files;
}

bool StillHolds(const WrittenPointFile& file) {
    return holds(file.path, file.text);
}

bool HoldsPointFileOf(const std::string& file, const std::string& mapPath, Game game,
                      Compiler compiler, const std::vector<Vec3>& path) {
    // No point file is written for a map that does not leak, and an empty file is no trace.
    if (path.empty())
        return false;
    std::vector<WrittenPointFile> ours = PointFilesOf(mapPath, game, compiler, path);
    ours.push_back(TraceOf(file, path));
    return std::any_of(ours.begin(), ours.end(), [&](const WrittenPointFile& own) {
        return !own.text.empty() && holds(file, own.text);
    });
}

void TakeAwayPointFiles(const std::vector<WrittenPointFile>& written) {
    for (const WrittenPointFile& file : written)
        if (holds(file.path, file.text)) {
            std::error_code ignored;
            std::filesystem::remove(file.path, ignored);
        }
}

} // namespace voidpin
