#include "core/map/text/ShaderScripts.h"

#include "core/error/LeakMarkError.h"
#include "core/files/FileAccess.h"
#include "core/files/FileFacts.h"
#include "core/map/text/Game.h"
#include "core/text/AsciiText.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace voidpin {
namespace {

// Far more than any game's scripts hold; a larger file is not one, and is not read whole.
constexpr std::size_t kLargestScript = 64u << 20;
// q3map2 stops at a word this long.
constexpr std::size_t kLongestWord = 1024;
// q3map2 follows a deprecated shader to its replacement this many times at most.
constexpr int kDeprecationDepth = 16;

char lowerLetter(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), lowerLetter);
    return lower;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view start) {
    return text.size() >= start.size() &&
           SameLettersIgnoringCase(text.substr(0, start.size()), start);
}

bool endsWithIgnoringCase(std::string_view text, std::string_view end) {
    return text.size() >= end.size() &&
           SameLettersIgnoringCase(text.substr(text.size() - end.size()), end);
}

// A shader's name as q3map2 looks it up: in lower case, the extension of its last part cut.
std::string shaderKey(std::string_view name) {
    const auto lastPart = name.find_last_of("/\\");
    const auto dot = name.rfind('.');
    if (dot != std::string_view::npos && (lastPart == std::string_view::npos || dot > lastPart))
        name = name.substr(0, dot);
    return lowerCase(name);
}

// The compile flags a surfaceparm sets in Quake 3 (q3map2's games.cpp); none for the rest,
// which either touch none of these flags or are unknown to it.
std::uint32_t surfaceParmFlags(std::string_view parm) {
    struct Parm {
        std::string_view name;
        std::uint32_t flags;
    };
    constexpr Parm kParms[] = {
        {"origin", kQuake3Translucent},
        {"areaportal", kQuake3Translucent},
        {"trans", kQuake3Translucent},
        {"detail", kQuake3Detail},
        {"structural", kQuake3Structural},
        {"alphashadow", kQuake3Translucent},
        {"lightfilter", kQuake3Translucent},
        {"trigger", kQuake3Translucent},
        {"water", kQuake3Translucent},
        {"slime", kQuake3Translucent},
        {"lava", kQuake3Translucent},
        {"playerclip", kQuake3Detail | kQuake3Translucent},
        {"monsterclip", kQuake3Detail | kQuake3Translucent},
        {"nodrop", kQuake3Translucent},
        {"clusterportal", kQuake3Translucent},
        {"donotenter", kQuake3Translucent},
        {"botclip", kQuake3Translucent},
    };
    for (const auto& known : kParms)
        if (SameLettersIgnoringCase(parm, known.name))
            return known.flags;
    return 0;
}

std::string readScriptFile(const std::string& path) {
    InputFile file(path);
    std::string text;
    auto piece = std::make_unique<char[]>(1 << 16);
    while (const std::size_t size = file.read(piece.get(), 1 << 16)) {
        if (text.size() + size > kLargestScript)
            throw LeakMarkError("Cannot read shader script " + path + ": larger than 64 MiB");
        text.append(piece.get(), size);
    }
    return text;
}

// A script's words as q3map2's script reader takes them: separated by white space, "//", ";"
// and "#" comments to the end of the line, "/* */" comments, quoted words.
class ScriptWords {
public:
    ScriptWords(std::string_view text, const std::string& path) : m_text(text), m_path(path) {}

    [[noreturn]] void fail(int line) const {
        throw LeakMarkError("Cannot read shader script " + m_path + " at line " +
                            std::to_string(line));
    }

    const std::string& word() const { return m_word; }
    // The line of the last word taken, or of the end once there is none.
    int line() const { return m_wordLine; }

    // The next word, on any line; false at the end.
    bool next() {
        bool newLine = false;
        if (!toWord(newLine)) {
            m_wordLine = m_line; // where the script ends
            return false;
        }
        take();
        return true;
    }

    // The next word when the line has one, as a directive's argument; false otherwise.
    bool nextOnLine() {
        if (!moreOnLine())
            return false;
        return next();
    }

    bool moreOnLine() {
        const std::size_t pos = m_pos;
        const int line = m_line;
        bool newLine = false;
        const bool found = toWord(newLine);
        m_pos = pos;
        m_line = line;
        return found && !newLine;
    }

    void skipLine() {
        while (moreOnLine())
            next();
    }

private:
    bool at(std::size_t offset, char c) const {
        return m_pos + offset < m_text.size() && m_text[m_pos + offset] == c;
    }

    // Moves to the start of the next word; false when there is none.
    bool toWord(bool& newLine) {
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (static_cast<unsigned char>(c) <= ' ') {
                if (c == '\n') {
                    newLine = true;
                    ++m_line;
                }
                ++m_pos;
            } else if (c == ';' || c == '#' || (c == '/' && at(1, '/'))) {
                while (m_pos < m_text.size() && m_text[m_pos] != '\n')
                    ++m_pos;
            } else if (c == '/' && at(1, '*')) {
                m_pos += 2;
                while (m_pos < m_text.size() && !(at(0, '*') && at(1, '/'))) {
                    if (m_text[m_pos] == '\n') {
                        newLine = true;
                        ++m_line;
                    }
                    ++m_pos;
                }
                m_pos = std::min(m_pos + 2, m_text.size());
            } else {
                return true;
            }
        }
        return false;
    }

    void take() {
        m_word.clear();
        const int line = m_line;
        if (m_text[m_pos] == '"') {
            ++m_pos;
            while (m_pos < m_text.size() && m_text[m_pos] != '"') {
                if (m_text[m_pos] == '\n')
                    ++m_line;
                m_word += m_text[m_pos++];
                if (m_word.size() >= kLongestWord)
                    fail(line);
            }
            ++m_pos;
        } else {
            while (m_pos < m_text.size() && static_cast<unsigned char>(m_text[m_pos]) > ' ' &&
                   m_text[m_pos] != ';') {
                m_word += m_text[m_pos++];
                if (m_word.size() >= kLongestWord)
                    fail(line);
            }
        }
        m_wordLine = line;
    }

    std::string_view m_text;
    const std::string& m_path;
    std::size_t m_pos = 0;
    int m_line = 1;
    int m_wordLine = 1;
    std::string m_word;
};

} // namespace

// Reads the shaders of one script into the scripts read so far, directive by directive as
// q3map2 does: a directive's words end with its line.
class ShaderScriptParser {
public:
    ShaderScriptParser(ShaderScripts& scripts, std::string_view text, const std::string& path)
        : m_scripts(scripts), m_words(text, path) {}

    void parse() {
        while (m_words.next()) {
            std::string name = m_words.word();
            if (endsWithIgnoringCase(name, ":q3map"))
                name.resize(name.size() - 6);
            if (!m_words.next() || m_words.word() != "{")
                m_words.fail(m_words.line());
            ShaderScripts::Shader shader;
            while (m_words.next() && m_words.word() != "}") {
                readDirective(shader);
                m_words.skipLine();
            }
            m_scripts.m_shaders.emplace(lowerCase(name), std::move(shader));
        }
    }

private:
    const std::string& argument() {
        if (!m_words.nextOnLine())
            m_words.fail(m_words.line());
        return m_words.word();
    }

    void readDirective(ShaderScripts::Shader& shader) {
        const std::string directive = m_words.word();
        if (directive == "{") {
            // A stage: how the surface is drawn, nothing that seals.
            while (m_words.next() && m_words.word() != "}") {
            }
        } else if (SameLettersIgnoringCase(directive, "surfaceparm")) {
            shader.flags |= surfaceParmFlags(argument());
        } else if (SameLettersIgnoringCase(directive, "deformVertexes")) {
            if (startsWithIgnoringCase(argument(), "autosprite"))
                shader.flags |= kQuake3Detail;
        } else if (SameLettersIgnoringCase(directive, "q3map_baseShader")) {
            // The base's flags replace those set so far.
            shader.flags = m_scripts.flagsOfShader(shaderKey(argument()));
            shader.deprecatedFor.clear();
        } else if (SameLettersIgnoringCase(directive, "q3map_deprecateShader")) {
            shader.deprecatedFor = shaderKey(argument());
        } else if (startsWithIgnoringCase(directive, "q3map_")) {
            // q3map2 takes any other q3map_<surfaceparm> as that surfaceparm.
            shader.flags |= surfaceParmFlags(std::string_view(directive).substr(6));
        }
    }

    ShaderScripts& m_scripts;
    ScriptWords m_words;
};

std::uint32_t ShaderScripts::flagsOfShader(std::string name) const {
    for (int depth = 0;;) {
        const auto found = m_shaders.find(name);
        if (found == m_shaders.end())
            return 0;
        if (depth < kDeprecationDepth && !found->second.deprecatedFor.empty()) {
            name = found->second.deprecatedFor;
            ++depth;
            continue;
        }
        return found->second.flags;
    }
}

std::uint32_t ShaderScripts::flagsOf(std::string_view texture) const {
    if (m_shaders.empty())
        return 0;
    return flagsOfShader(shaderKey("textures/" + std::string(texture)));
}

namespace {
// Paths the reader makes are joined as the system writes them, so that a message names the
// file as the user knows it.
#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif
} // namespace

ShaderScripts ReadShaderScripts(const std::string& folder) {
    const auto names = NamesInFolder(folder);
    if (!names)
        throw LeakMarkError("Cannot open folder " + folder);
    const std::string prefix =
        folder.back() == '/' || folder.back() == '\\' ? folder : folder + kSeparator;
    // The folder's own spelling of a name, matched as q3map2's file system does: letter
    // case aside.
    const auto present = [&](std::string_view name) -> std::optional<std::string> {
        for (const auto& entry : *names)
            if (SameLettersIgnoringCase(entry, name))
                return entry;
        return std::nullopt;
    };

    std::vector<std::string> files;
    const auto add = [&](const std::string& file) {
        for (const auto& known : files)
            if (SameLettersIgnoringCase(known, file))
                return;
        files.push_back(file);
    };
    if (const auto list = present("shaderlist.txt")) {
        const std::string path = prefix + *list;
        const std::string text = readScriptFile(path);
        ScriptWords words(text, path);
        while (words.next()) {
            std::string file = words.word();
            if (!endsWithIgnoringCase(file, ".shader"))
                file += ".shader";
            // A listed script that is not there is passed over, as q3map2 warns and goes on.
            if (const auto found = present(file))
                add(*found);
        }
    }
    if (files.empty()) {
        for (const auto& entry : *names)
            if (endsWithIgnoringCase(entry, ".shader") && entry.size() > 7)
                add(entry);
        std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
            return lowerCase(a) < lowerCase(b);
        });
    }

    ShaderScripts scripts;
    for (const auto& file : files) {
        const std::string path = prefix + file;
        const auto facts = LookUpFile(path);
        if (facts && !facts->regularFile)
            continue; // a folder named like a script
        const std::string text = readScriptFile(path);
        ShaderScriptParser(scripts, text, path).parse();
    }
    return scripts;
}

std::string ShaderFolderBesideMap(const std::string& mapPath) {
#ifdef _WIN32
    constexpr std::string_view kSeparators = "\\/";
#else
    constexpr std::string_view kSeparators = "/";
#endif
    const auto nameStart = mapPath.find_last_of(kSeparators);
    const std::string mapFolder =
        nameStart == std::string::npos ? std::string(".") : mapPath.substr(0, nameStart);
    const auto folderNameStart = mapFolder.find_last_of(kSeparators);
    const std::string folderName =
        folderNameStart == std::string::npos ? mapFolder : mapFolder.substr(folderNameStart + 1);
    std::string scripts;
    if (folderName.empty() || folderName == "." || folderName == "..")
        scripts = mapFolder + kSeparator + ".." + kSeparator + "scripts";
    else
        scripts = mapFolder.substr(0, mapFolder.size() - folderName.size()) + "scripts";
    // Only a folder that holds scripts: a "scripts" folder of another kind beside a map's
    // folder says nothing of its shaders.
    const auto names = NamesInFolder(scripts);
    if (!names)
        return {};
    for (const auto& name : *names)
        if (SameLettersIgnoringCase(name, "shaderlist.txt") ||
            (endsWithIgnoringCase(name, ".shader") && name.size() > 7))
            return scripts;
    return {};
}

} // namespace voidpin
