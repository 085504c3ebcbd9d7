#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace voidpin::testing {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// A fresh folder under the system's temporary folder, removed with all it holds (read-only,
// immutable or mounted-over parts included) when the test ends.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + kPathSeparator + name; }

    // Writes the bytes exactly and returns the file's path.
    std::string write(const std::string& name, const std::string& bytes) const;

    // Makes an empty folder inside this one and returns its path.
    std::string makeFolder(const std::string& name) const;

private:
    std::string m_path;
};

std::string readBytes(const std::string& path);

// The folder part of a path, without the separator that ends it.
std::string folderOf(const std::string& path);

// What a test proves unchanged: every byte, the modification time to the system's precision,
// and the permission bits (on Windows: the file's attributes).
struct FileSnapshot {
    std::string bytes;
    timespec modified{};
    std::uint32_t mode = 0;
    static FileSnapshot of(const std::string& path);
    bool operator==(const FileSnapshot& other) const;
};

// Names of the entries in a folder, sorted, without "." and "..", one a line.
std::string folderListing(const std::string& path);
// The same names as the system lists them, in its order.
std::vector<std::string> entryNames(const std::string& path);

// Takes away the right to write the file the way a user does: every write bit off, or on
// Windows the read-only attribute on. True when done.
bool makeReadOnly(const std::string& path);

// Gives the file a second name. True when done.
bool makeHardLink(const std::string& existing, const std::string& newName);

// Which file a path names, and how many names that file has.
struct FileNames {
    std::uint64_t id = 0; // the file's number within its file system
    std::uint32_t count = 0;
};
FileNames namesOf(const std::string& path);

// A folder on a file system of 64 KiB, empty, for tests of a full disk; empty when this
// system cannot give one (mounting one needs root; under Wine the test script mounts it and
// names it in VOIDPIN_SMALL_DISK). Gone with the scratch folder.
std::string smallDisk(const ScratchFolder& scratch);

// What a program wrote to its two streams, and its exit code.
struct CommandResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a program with these arguments, passed to it exactly, standard input empty.
CommandResult runProgram(const std::string& program, const std::vector<std::string>& arguments);

// A program started as runProgram starts it and left to run beside others; wait() gives
// what it did. Dropped unwaited, it is waited for.
class StartedProgram {
public:
    StartedProgram(const std::string& program, const std::vector<std::string>& arguments);
    ~StartedProgram();
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    CommandResult wait();

private:
    ScratchFolder m_capture;
    std::intptr_t m_process = -1;
};

// The path of a program that the build puts beside the running test program.
std::string programBeside(const std::string& name);

#ifndef _WIN32
bool runningAsRoot();

// Runs a command line through /bin/sh; gives its exit code, standard output and error.
CommandResult runShell(const std::string& commandLine);

// Quotes a text for /bin/sh.
std::string shellQuoted(const std::string& text);
#endif

} // namespace voidpin::testing
