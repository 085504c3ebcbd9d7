#pragma once

#include <ctime>
#include <string>
#include <sys/stat.h>

namespace voidpin::testing {

// A fresh folder under the system's temporary folder, removed with all it holds (read-only,
// immutable or mounted-over parts included) when the test ends.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

    // Writes the bytes exactly and returns the file's path.
    std::string write(const std::string& name, const std::string& bytes) const;

private:
    std::string m_path;
};

std::string readBytes(const std::string& path);

// What a test proves unchanged: every byte and the modification time to the nanosecond.
struct FileSnapshot {
    std::string bytes;
    timespec modified{};
    mode_t mode = 0;
    static FileSnapshot of(const std::string& path);
    bool operator==(const FileSnapshot& other) const;
};

// Names of the entries in a folder, sorted, without "." and "..".
std::string folderListing(const std::string& path);

bool runningAsRoot();

// Runs a command line through /bin/sh; gives its exit code, standard output and error.
struct CommandResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};
CommandResult runShell(const std::string& commandLine);

// Quotes a text for /bin/sh.
std::string shellQuoted(const std::string& text);

} // namespace voidpin::testing
