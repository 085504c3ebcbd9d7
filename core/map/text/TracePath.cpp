#include "core/map/text/TracePath.h"

#include "core/error/LeakMarkError.h"
#include "core/files/FileAccess.h"
#include "core/text/NumberText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string_view>

namespace voidpin {
namespace {

// The blank-separated words of a line, at most `Most` of them; nothing when there are more.
template <std::size_t Most>
std::optional<std::size_t> wordsOf(std::string_view line,
                                   std::array<std::string_view, Most>& words) {
    std::size_t count = 0;
    std::size_t pos = 0;
    for (;;) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
            ++pos;
        if (pos == line.size())
            return count;
        if (count == Most)
            return std::nullopt;
        const std::size_t start = pos;
        while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t')
            ++pos;
        words[count++] = line.substr(start, pos - start);
    }
}

std::optional<Vec3> pointOf(const std::string_view* words) {
    Vec3 point;
    for (int axis = 0; axis < 3; ++axis) {
        const auto number = DecimalNumber(words[axis]);
        if (!number)
            return std::nullopt; // a compiler writes any finite number its entities stand at
        point[axis] = *number;
    }
    return point;
}

class PathBuilder {
public:
    void add(const Vec3& point) {
        if (m_path.empty() || !(m_path.back() == point))
            m_path.push_back(point);
    }
    std::vector<Vec3> take() { return std::move(m_path); }

private:
    std::vector<Vec3> m_path;
};

// printf's "%f": a point and six decimals.
bool sixDecimals(std::string_view word) {
    const auto dot = word.find('.');
    return dot != std::string_view::npos && word.size() - dot - 1 == 6;
}

bool endsWith(const std::string& text, std::string_view end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

std::vector<Vec3> ReadTracePath(const std::string& leakPath) {
    return ReadLeakTrace(leakPath).points;
}

LeakTrace ReadLeakTrace(const std::string& leakPath) {
    InputFile file(leakPath);
    bool segments = false;
    bool printfNumbers = true;
    PathBuilder path;
    const auto fail = [&](int line) {
        throw LeakMarkError("Cannot read leak file " + leakPath + " at line " +
                            std::to_string(line));
    };
    const auto takeLine = [&](std::string_view line, int number) {
        std::array<std::string_view, 7> words;
        const auto count = wordsOf(line, words);
        if (count && *count == 0)
            return;
        if (count)
            for (std::size_t i = 0; i < *count; ++i)
                printfNumbers = printfNumbers && (words[i] == "-" || sixDecimals(words[i]));
        if (count && *count == 3) {
            const auto point = pointOf(words.data());
            if (!point)
                fail(number);
            path.add(*point);
            return;
        }
        if (count && *count == 7 && words[3] == "-") {
            const auto from = pointOf(words.data());
            const auto to = pointOf(words.data() + 4);
            if (!from || !to)
                fail(number);
            path.add(*from);
            path.add(*to);
            segments = true;
            return;
        }
        fail(number);
    };

    // Lines end with LF, CR LF or a lone CR; a trace's lines are short, but a long one is
    // still read whole so that its error names the right line.
    std::array<char, 1 << 16> chunk;
    std::string line;
    int number = 1;
    bool afterCr = false;
    while (const std::size_t got = file.read(chunk.data(), chunk.size())) {
        for (std::size_t i = 0; i < got; ++i) {
            const char c = chunk[i];
            if (c == '\n' && afterCr) {
                afterCr = false;
                continue;
            }
            afterCr = c == '\r';
            if (c == '\r' || c == '\n') {
                takeLine(line, number++);
                line.clear();
            } else if (c == '\0') {
                fail(number);
            } else if (line.size() < 4096) {
                line += c;
            } else {
                fail(number);
            }
        }
    }
    takeLine(line, number);

    LeakTrace trace{path.take(), std::nullopt};
    if (trace.points.empty())
        throw LeakMarkError("No leak point in file " + leakPath);
    if (segments) {
        trace.compilerGame = Game::HalfLife;
    } else if (printfNumbers && trace.points.size() >= 2) {
        std::vector<double> steps;
        for (std::size_t i = 1; i < trace.points.size(); ++i)
            steps.push_back(length(trace.points[i] - trace.points[i - 1]));
        std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
        if (steps[steps.size() / 2] <= 2.5)
            trace.compilerGame = Game::HalfLife;
        else if (endsWith(leakPath, ".lin") || endsWith(leakPath, ".LIN"))
            trace.compilerGame = Game::Quake3;
        else
            trace.compilerGame = Game::Quake2;
    }
    return trace;
}

} // namespace voidpin
