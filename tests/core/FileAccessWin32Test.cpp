// Marking on Windows: other programs' open handles and share modes, the map's attributes, and
// paths in the ANSI code page.
#include "core/error/LeakMarkError.h"
#include "core/files/FileAccess.h"
#include "core/mark/MarkLeak.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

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

// A mark's read keeps writers out; a watch's read lets the editor save meanwhile.
TEST_F(FileAccessWin32Test, AWatchNeverKeepsTheEditorFromWritingTheMap) {
    const std::string map = m_folder.write("e1m1.map", "{\r\n}\r\n");
    const DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    {
        const InputFile read(map, InputFile::Use::Read);
        EXPECT_FALSE(OpenHandle(map, GENERIC_WRITE, shareAll).isOpen());
    }
    const InputFile watched(map, InputFile::Use::Watch);
    EXPECT_TRUE(OpenHandle(map, GENERIC_WRITE, shareAll).isOpen());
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

TEST_F(FileAccessWin32Test, DevicesAreNoFilesToMark) {
    const std::string map = m_folder.write("level.map", "}\r\n");
    EXPECT_EQ(markMessage("NUL", map), "Cannot open file NUL");
    EXPECT_EQ(markMessage(m_leak, "NUL"), "Cannot open file NUL");
}

} // namespace
} // namespace voidpin
