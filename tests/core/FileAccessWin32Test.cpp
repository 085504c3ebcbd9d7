// Marking on Windows: other programs' open handles and share modes, the map's attributes and
// other names, a full disk, and paths in the ANSI code page.
#include "core/LeakMarkError.h"
#include "core/MarkLeak.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>

namespace voidpin {
namespace {

using testing::FileSnapshot;
using testing::folderListing;
using testing::readBytes;
using testing::ScratchFolder;

// Another program's handle on a file, open for the test's duration.
class OpenHandle {
public:
    OpenHandle(const std::string& path, DWORD access, DWORD share)
        : m_handle(CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~OpenHandle() {
        if (isOpen())
            CloseHandle(m_handle);
    }
    OpenHandle(const OpenHandle&) = delete;
    OpenHandle& operator=(const OpenHandle&) = delete;
    bool isOpen() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
};

class FileAccessWin32Test : public ::testing::Test {
protected:
    // The failure's message, or empty when the map was marked.
    std::string markMessage(const std::string& leak, const std::string& map) {
        try {
            MarkLeak(leak, map, "RED", "LEAK_MARK", "My_Leak", "20,200,20");
            return {};
        } catch (const LeakMarkError& error) {
            return error.what();
        }
    }

    ScratchFolder m_folder;
    std::string m_leak = m_folder.write("trace.lin", "-128 64 24.5\r\n");
};

struct SharingCase {
    const char* holder;
    DWORD access;
    DWORD share;
    bool onLeak;
    const char* message; // before the path; empty: marked
};

TEST_F(FileAccessWin32Test, AnotherProgramsHandleDecidesByItsShareMode) {
    const SharingCase cases[] = {
        {"reader sharing read only", GENERIC_READ, FILE_SHARE_READ, false, "Cannot create file "},
        {"reader sharing read and write", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, false,
         "Cannot create file "},
        {"writer", GENERIC_WRITE, FILE_SHARE_READ, false, "Cannot open file "},
        {"reader sharing nothing", GENERIC_READ, 0, false, "Cannot open file "},
        {"writer of the leak file", GENERIC_WRITE, FILE_SHARE_READ, true, "Cannot open file "},
        // A program that lets others delete the file has agreed to its replacement.
        {"reader sharing read and delete", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, false,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.holder);
        const std::string map = m_folder.write("held.map", "}\r\n");
        const auto before = FileSnapshot::of(map);
        const std::string listing = folderListing(m_folder.path());
        const std::string held = c.onLeak ? m_leak : map;
        std::string message;
        {
            OpenHandle holder(held, c.access, c.share);
            ASSERT_TRUE(holder.isOpen());
            message = markMessage(m_leak, map);
        }
        EXPECT_EQ(folderListing(m_folder.path()), listing);
        if (*c.message == '\0') {
            EXPECT_EQ(message, "");
            EXPECT_EQ(readBytes(map).substr(0, 5), "}\r\n{\r");
        } else {
            EXPECT_EQ(message, c.message + held);
            EXPECT_EQ(FileSnapshot::of(map), before);
        }
    }
}

TEST_F(FileAccessWin32Test, TheMapKeepsItsAttributes) {
    const std::string map = m_folder.write("hidden.map", "}\r\n");
    const DWORD attributes =
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    ASSERT_TRUE(SetFileAttributesA(map.c_str(), attributes));
    const DWORD before = GetFileAttributesA(map.c_str());
    ASSERT_NE(before & FILE_ATTRIBUTE_HIDDEN, 0u);

    EXPECT_EQ(markMessage(m_leak, map), "");

    EXPECT_EQ(GetFileAttributesA(map.c_str()), before);
    EXPECT_EQ(readBytes(map).substr(0, 5), "}\r\n{\r");
    EXPECT_EQ(folderListing(m_folder.path()), "hidden.map\ntrace.lin\n");
}

TEST_F(FileAccessWin32Test, PathsAreTextInTheAnsiCodePage) {
    // A name outside ASCII, in this system's ANSI code page: the byte that the ANSI file
    // dialog would give, which is not UTF-8.
    const std::wstring wideName = L"carte-\u00e9.map";
    char name[32] = {};
    BOOL lossy = FALSE;
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wideName.c_str(), -1, name,
                                         sizeof name, nullptr, &lossy);
    if (size <= 0 || lossy)
        GTEST_SKIP() << "the ANSI code page " << GetACP() << " has no e with acute accent";
    const std::string map = m_folder.write(name, "");

    EXPECT_EQ(markMessage(m_leak, map), "");
    EXPECT_EQ(readBytes(map).substr(0, 3), "{\r\n");
    EXPECT_EQ(folderListing(m_folder.path()), std::string(name) + "\ntrace.lin\n");
    // Messages name the path as it was given.
    const std::string missing = m_folder.file(std::string("fuite-") + name + ".lin");
    EXPECT_EQ(markMessage(missing, map), "Cannot open file " + missing);
}

std::string marker() {
    std::string text;
    for (const auto& line :
         MarkerEntityLines({-128, 64, 24}, {20, 200, 20}, "RED", "LEAK_MARK", "My_Leak"))
        text += line + "\r\n";
    return text;
}

// Brush lines up to about `size` bytes, each ended by `lineBreak`.
std::string brushes(std::size_t size, const std::string& lineBreak) {
    std::string text;
    while (text.size() < size)
        text += "( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) BRICK [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1" + lineBreak;
    return text;
}

std::string withCrLf(const std::string& text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            result += '\r';
        result += text[i];
    }
    return result;
}

BY_HANDLE_FILE_INFORMATION informationOf(const std::string& path) {
    BY_HANDLE_FILE_INFORMATION info{};
    const HANDLE file = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE) << path;
    if (file != INVALID_HANDLE_VALUE) {
        EXPECT_TRUE(GetFileInformationByHandle(file, &info));
        CloseHandle(file);
    }
    return info;
}

TEST_F(FileAccessWin32Test, EveryNameOfTheMapShowsTheMarker) {
    // CR LF maps only grow at their end; LF-only ones are rewritten from their first break.
    const std::string texts[] = {"", brushes(3 << 20, "\r\n"), "{\n}\n" + brushes(3 << 20, "\n"),
                                 "}"};
    for (const auto& text : texts) {
        SCOPED_TRACE(text.size());
        const std::string map = m_folder.write("level.map", text);
        const std::string other = m_folder.file("other-name.map");
        ASSERT_TRUE(CreateHardLinkA(other.c_str(), map.c_str(), nullptr));
        const DWORD index = informationOf(map).nFileIndexLow;

        EXPECT_EQ(markMessage(m_leak, map), "");
        const std::string expected = text == "}" ? "}\r\n" + marker().substr(0, marker().size() - 2)
                                                 : withCrLf(text) + marker();
        EXPECT_EQ(readBytes(map), expected);
        EXPECT_EQ(readBytes(other), expected);
        EXPECT_EQ(informationOf(map).nFileIndexLow, index);
        EXPECT_EQ(informationOf(other).nNumberOfLinks, 2u);
        EXPECT_EQ(folderListing(m_folder.path()), "level.map\nother-name.map\ntrace.lin\n");
        ASSERT_TRUE(DeleteFileA(other.c_str()));
    }
}

TEST_F(FileAccessWin32Test, AMapWithOtherNamesThatCannotBeWrittenIsLeftAsItIs) {
    const std::string map = m_folder.write("level.map", "{\n}\n");
    const std::string other = m_folder.file("other-name.map");
    ASSERT_TRUE(CreateHardLinkA(other.c_str(), map.c_str(), nullptr));
    ASSERT_TRUE(testing::makeReadOnly(map));
    const auto before = FileSnapshot::of(map);

    EXPECT_EQ(markMessage(m_leak, other), "Cannot create file " + other);
    EXPECT_EQ(FileSnapshot::of(map), before);
    EXPECT_EQ(folderListing(m_folder.path()), "level.map\nother-name.map\ntrace.lin\n");
    ASSERT_TRUE(SetFileAttributesA(map.c_str(), FILE_ATTRIBUTE_NORMAL));
}

// The test script mounts a small file system for this test and names it, as a path of the
// system that runs Wine, in VOIDPIN_SMALL_DISK.
TEST_F(FileAccessWin32Test, AFullDiskLeavesEveryNameWithEveryByte) {
    const char* const smallDisk = std::getenv("VOIDPIN_SMALL_DISK");
    if (smallDisk == nullptr || *smallDisk == '\0')
        GTEST_SKIP() << "no small disk named in VOIDPIN_SMALL_DISK";
    std::string disk = std::string("Z:") + smallDisk;
    for (char& c : disk)
        c = c == '/' ? '\\' : c;
    // Maps from small to too large to fit twice: the disk fills up at every step of the
    // rewrite in turn, the new text, the old text put aside, the room claimed for the new.
    int failures = 0;
    for (const char* lineBreak : {"\r\n", "\n"}) {
        for (std::size_t size = 4 << 10; size <= 40 << 10; size += 512) {
            const std::string text = brushes(size, lineBreak);
            SCOPED_TRACE(std::to_string(text.size()) + (lineBreak[1] ? " CR LF" : " LF"));
            const std::string map = disk + "\\level.map";
            const std::string other = disk + "\\other-name.map";
            const HANDLE file = CreateFileA(map.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(file, INVALID_HANDLE_VALUE);
            DWORD written = 0;
            const bool whole =
                WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                written == text.size();
            CloseHandle(file);
            ASSERT_TRUE(whole);
            ASSERT_TRUE(CreateHardLinkA(other.c_str(), map.c_str(), nullptr));

            const std::string message = markMessage(m_leak, map);
            if (message.empty()) {
                EXPECT_EQ(readBytes(map), withCrLf(text) + marker());
            } else {
                ++failures;
                EXPECT_EQ(message, "Stream write error");
                EXPECT_EQ(readBytes(map), text);
            }
            EXPECT_EQ(readBytes(other), readBytes(map));
            EXPECT_EQ(folderListing(disk), "level.map\nother-name.map\n");
            ASSERT_TRUE(DeleteFileA(other.c_str()));
            ASSERT_TRUE(DeleteFileA(map.c_str()));
        }
    }
    EXPECT_GT(failures, 0);
}

TEST_F(FileAccessWin32Test, DevicesAreNoFilesToMark) {
    const std::string map = m_folder.write("level.map", "}\r\n");
    EXPECT_EQ(markMessage("NUL", map), "Cannot open file NUL");
    EXPECT_EQ(markMessage(m_leak, "NUL"), "Cannot open file NUL");
}

} // namespace
} // namespace voidpin
