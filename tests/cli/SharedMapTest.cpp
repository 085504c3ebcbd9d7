// voidpin-mark on a map that other programs use at the same time: other marks, an editor that
// saves over it, and paths that name no regular file. The other programs are real processes.
#include "core/error/LeakMarkError.h"
#include "core/mark/MarkLeak.h"
#include "core/mark/MarkerEntity.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace voidpin {
namespace {

using testing::CommandResult;
using testing::folderListing;
using testing::readBytes;
using testing::ScratchFolder;
using testing::StartedProgram;

#ifdef _WIN32
const std::string kMark = testing::programBeside("voidpin-mark.exe");
const char* const kMarked = "Leak has been marked\r\n";
#else
const std::string kMark = VOIDPIN_MARK_PATH;
const char* const kMarked = "Leak has been marked\n";
#endif

const std::string kBusy = "File is being marked by another Voidpin and was left unchanged: ";
const std::string kChanged = "File was changed by another program while it was being marked: ";

// A map of about `size` bytes in CR LF, so that marking it changes nothing before its end.
std::string mapText(std::size_t size, const std::string& texture) {
    const std::string face = "( -64 -64 -64 ) ( -64 -63 -64 ) ( -64 -64 -63 ) " + texture +
                             " [ 0 1 0 0 ] [ 0 0 -1 0 ] 0 1 1\r\n";
    std::string text = "{\r\n\"classname\" \"worldspawn\"\r\n";
    while (text.size() < size)
        text += face;
    return text + "}\r\n";
}

// The marker voidpin-mark appends for this leak file and name, CR LF after each line.
std::string markerNamed(const std::string& name) {
    std::string text;
    for (const auto& line :
         MarkerEntityLines({120, -340, 64}, {20, 200, 20}, "RED", "LEAK_MARK", name))
        text += line + "\r\n";
    return text;
}

// M1, M2...: the name each of several marks gives its marker.
std::string markName(int number) {
    std::string name = "M";
    return name.append(std::to_string(number));
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class SharedMapTest : public ::testing::Test {
protected:
    ScratchFolder m_folder;
    std::string m_leak = m_folder.write("trace.lin", "120.500000 -340.250000 64.000000\n");
};

// How the marks name the map: half of them by another name, since the turn belongs to the
// file, not to a name. A map with two names is rewritten in its own bytes, not swapped.
enum class OtherName { None, SymbolicLink, HardLink };

TEST_F(SharedMapTest, MarksStartedAtOnceTakeTurnsAndNoneIsLost) {
    constexpr int kMarks = 8;
    const std::string original = mapText(4 << 20, "BRICK");
    const OtherName layouts[] = {
#ifndef _WIN32
        OtherName::SymbolicLink,
#endif
        OtherName::HardLink};
    for (const OtherName layout : layouts) {
        SCOPED_TRACE(layout == OtherName::HardLink ? "hard link" : "symbolic link");
        const std::string map = m_folder.write("level.map", original);
        const std::string other = m_folder.file("other.map");
#ifdef _WIN32
        ASSERT_TRUE(CreateHardLinkA(other.c_str(), map.c_str(), nullptr));
#else
        if (layout == OtherName::SymbolicLink)
            ASSERT_EQ(::symlink(map.c_str(), other.c_str()), 0);
        else
            ASSERT_EQ(::link(map.c_str(), other.c_str()), 0);
#endif
        std::vector<std::string> paths(kMarks, map);
        for (int i = 1; i < kMarks; i += 2)
            paths[i] = other;
        std::vector<std::unique_ptr<StartedProgram>> marks;
        for (int i = 0; i < kMarks; ++i)
            marks.push_back(std::make_unique<StartedProgram>(
                kMark, std::vector<std::string>{"--name", markName(i + 1), m_leak, paths[i]}));

        std::vector<CommandResult> results;
        for (auto& mark : marks)
            results.push_back(mark->wait());
        const std::string after = readBytes(map);
        ASSERT_EQ(after.substr(0, original.size()), original);
        EXPECT_EQ(readBytes(other), after);
        int marked = 0;
        for (int i = 0; i < kMarks; ++i) {
            const std::string name = markName(i + 1);
            SCOPED_TRACE(name);
            const auto& result = results[i];
            if (result.exitCode == 0) {
                ++marked;
                EXPECT_EQ(result.out, kMarked);
                EXPECT_EQ(occurrences(after, markerNamed(name)), 1u);
            } else {
                // One that gave up says so, and its marker is nowhere.
                EXPECT_EQ(result.exitCode, 1);
                EXPECT_NE(result.err.find(kBusy + paths[i]), std::string::npos) << result.err;
                EXPECT_EQ(occurrences(after, std::string("\"").append(name).append("\"")), 0u);
            }
        }
        EXPECT_EQ(occurrences(after, "\"classname\" \"LEAK_MARK\""),
                  static_cast<std::size_t>(marked));
        EXPECT_GT(marked, 0);
        EXPECT_EQ(folderListing(m_folder.path()), "level.map\nother.map\ntrace.lin\n");
#ifdef _WIN32
        ASSERT_TRUE(DeleteFileA(other.c_str()));
#else
        ASSERT_EQ(::unlink(other.c_str()), 0);
#endif
    }
}

#ifndef _WIN32
using testing::runShell;
using testing::shellQuoted;

TEST_F(SharedMapTest, AnEditorSavingDuringTheMarkKeepsItsText) {
    // The editor saves the way many do: it truncates the map and writes its text into the
    // same file. It starts at moments from before the mark has read anything to after it is
    // done, on a map large enough for the mark to take a while.
    const std::string original = mapText(24 << 20, "BRICK");
    const std::string saved[] = {mapText(12 << 20, "STONE"),
                                 mapText(original.size() - 512, "WOOD")};
    const std::string map = m_folder.write("level.map", original);
    const std::string savedPaths[] = {m_folder.write("saved-short.txt", saved[0]),
                                      m_folder.write("saved-long.txt", saved[1])};
    const std::string listing = folderListing(m_folder.path());
    const int delaysMs[] = {0, 10, 30, 60, 100, 150, 250, 400};
    int keptWithMarker = 0, refused = 0, markedBefore = 0;
    for (std::size_t i = 0; i < std::size(delaysMs); ++i) {
        SCOPED_TRACE("editor after " + std::to_string(delaysMs[i]) + " ms");
        const std::string& editorText = saved[i % 2];
        m_folder.write("level.map", original);
        // A trace older than the map would add a warning to the error output compared below.
        m_folder.write("trace.lin", readBytes(m_leak));
        const auto result =
            runShell(shellQuoted(kMark) + " " + shellQuoted(m_leak) + " " + shellQuoted(map) +
                     " & sleep " + std::to_string(delaysMs[i] / 1000.0) + "; cat " +
                     shellQuoted(savedPaths[i % 2]) + " >" + shellQuoted(map) + "; wait $!");
        const std::string after = readBytes(map);
        const bool plain = after == editorText;
        const bool withMarker = after == editorText + markerNamed("My_Leak");
        ASSERT_TRUE(plain || withMarker) << "a map of " << after.size() << " bytes that is "
                                         << "neither the editor's text nor that text marked";
        if (withMarker) {
            ++keptWithMarker;
            EXPECT_EQ(result.exitCode, 0) << result.err;
        } else if (result.exitCode == 0) {
            ++markedBefore; // the save came after the mark and is the map now
        } else {
            ++refused;
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_EQ(result.err, "voidpin-mark: " + kChanged + map + "\n");
        }
        EXPECT_EQ(folderListing(m_folder.path()), listing);
    }
    std::cout << "editor's text marked after its save: " << keptWithMarker
              << ", mark refused during the save: " << refused
              << ", save after a finished mark: " << markedBefore << "\n";
}

// Whether the file at `path`, links not followed, is of this kind.
bool isKind(const std::string& path, mode_t kind) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == kind;
}

TEST_F(SharedMapTest, OnlyARegularFileIsMarkedAndNothingElseIsWaitedOn) {
    struct Node {
        std::string name;
        mode_t kind;
    };
    std::vector<Node> nodes = {{"pipe.map", S_IFIFO}, {"socket.map", S_IFSOCK}};
    ASSERT_EQ(::mkfifo(m_folder.file("pipe.map").c_str(), 0666), 0);
    {
        const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = m_folder.file("socket.map");
        ASSERT_LT(path.size(), sizeof address.sun_path);
        path.copy(address.sun_path, path.size());
        ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(listener);
    }
    if (testing::runningAsRoot()) {
        // Device nodes of this test's own, never the system's: the null device and a loop disk.
        ASSERT_EQ(::mknod(m_folder.file("null.map").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
        ASSERT_EQ(::mknod(m_folder.file("disk.map").c_str(), S_IFBLK | 0666, makedev(7, 200)), 0);
        nodes.push_back({"null.map", S_IFCHR});
        nodes.push_back({"disk.map", S_IFBLK});
    }
    for (const auto& node : std::vector<Node>(nodes)) {
        const std::string link = "link-to-" + node.name;
        ASSERT_EQ(::symlink(m_folder.file(node.name).c_str(), m_folder.file(link).c_str()), 0);
        nodes.push_back({link, S_IFLNK});
    }
    // A trace older than the nodes would add a warning to the error output compared below.
    m_folder.write("trace.lin", readBytes(m_leak));
    const std::string listing = folderListing(m_folder.path());

    for (const auto& node : nodes) {
        SCOPED_TRACE(node.name);
        const std::string path = m_folder.file(node.name);
        // A mark that waits shows as the time limit's exit code; the limit keeps it from
        // holding up the tests.
        const auto result = runShell("timeout 10 " + shellQuoted(kMark) + " " +
                                     shellQuoted(m_leak) + " " + shellQuoted(path));
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "voidpin-mark: Cannot open file " + path + "\n");
        // The refusal itself is timed in this process, where starting a program adds nothing:
        // refused before anything waits, it comes well inside the 10 s a mark waits for its
        // turn, however loaded the machine.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_THROW(MarkLeak(m_leak, path, "RED", "LEAK_MARK", "My_Leak", "20,200,20"),
                     LeakMarkError);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
    // Still what they were, marked directly and through the links.
    for (const auto& node : nodes)
        EXPECT_TRUE(isKind(m_folder.file(node.name), node.kind)) << node.name;
    EXPECT_EQ(folderListing(m_folder.path()), listing);

    // The leak file, unlike the map, may come through a pipe.
    const std::string map = m_folder.write("level.map", "}\r\n");
    const auto piped = runShell("printf '120.5 -340.25 64\\n' | " + shellQuoted(kMark) +
                                " /dev/stdin " + shellQuoted(map));
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(readBytes(map), "}\r\n" + markerNamed("My_Leak"));
}
#endif

} // namespace
} // namespace voidpin
