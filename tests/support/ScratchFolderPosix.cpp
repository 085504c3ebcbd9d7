// The test support's system side on Linux and the like.
#include "support/ScratchFolder.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace voidpin::testing {

ScratchFolder::ScratchFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/voidpin-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a scratch folder");
    m_path = pattern;
}

ScratchFolder::~ScratchFolder() {
    // Undo what fault tests leave behind, quietly, then remove everything.
    const std::string quoted = shellQuoted(m_path);
    const std::string cleanup = "for m in $(awk '{print $2}' /proc/mounts | grep -F " + quoted +
                                " | sort -r); do umount \"$m\"; done 2>/dev/null; "
                                "chattr -R -i " +
                                quoted + " 2>/dev/null; chmod -R u+rwx " + quoted +
                                " 2>/dev/null; rm -rf " + quoted;
    (void)std::system(cleanup.c_str());
}

std::string ScratchFolder::makeFolder(const std::string& name) const {
    const std::string path = file(name);
    if (::mkdir(path.c_str(), 0755) != 0)
        throw std::runtime_error("cannot make " + path);
    return path;
}

FileSnapshot FileSnapshot::of(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        throw std::runtime_error("cannot stat " + path);
    return FileSnapshot{readBytes(path), info.st_mtim, info.st_mode};
}

std::vector<std::string> entryNames(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* folder = ::opendir(path.c_str())) {
        while (const dirent* entry = ::readdir(folder)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(folder);
    }
    return names;
}

bool makeReadOnly(const std::string& path) {
    return ::chmod(path.c_str(), 0444) == 0;
}

bool makeHardLink(const std::string& existing, const std::string& newName) {
    return ::link(existing.c_str(), newName.c_str()) == 0;
}

FileNames namesOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return {};
    return {static_cast<std::uint64_t>(info.st_ino), static_cast<std::uint32_t>(info.st_nlink)};
}

std::string smallDisk(const ScratchFolder& scratch) {
    if (!runningAsRoot())
        return {};
    const std::string disk = scratch.makeFolder("small-disk");
    if (runShell("mount -t tmpfs -o size=64k tmpfs " + shellQuoted(disk)).exitCode != 0)
        return {};
    return disk;
}

bool runningAsRoot() {
    return ::geteuid() == 0;
}

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

CommandResult runShell(const std::string& commandLine) {
    ScratchFolder capture;
    const std::string outPath = capture.file("out");
    const std::string errPath = capture.file("err");
    const std::string full = "( " + commandLine + " ) >" + shellQuoted(outPath) + " 2>" +
                             shellQuoted(errPath) + " </dev/null";
    const int status = std::system(full.c_str());
    CommandResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = readBytes(outPath);
    result.err = readBytes(errPath);
    return result;
}

CommandResult runProgram(const std::string& program, const std::vector<std::string>& arguments) {
    std::string commandLine = shellQuoted(program);
    for (const auto& argument : arguments)
        commandLine += " " + shellQuoted(argument);
    return runShell(commandLine);
}

StartedProgram::StartedProgram(const std::string& program,
                               const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t streams;
    posix_spawn_file_actions_init(&streams);
    posix_spawn_file_actions_addopen(&streams, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&streams, 1, m_capture.file("out").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&streams, 2, m_capture.file("err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, program.c_str(), &streams, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&streams);
    if (error != 0)
        throw std::runtime_error("cannot start " + program);
    m_process = pid;
}

StartedProgram::~StartedProgram() {
    if (m_process >= 0)
        (void)wait();
}

CommandResult StartedProgram::wait() {
    int status = 0;
    while (::waitpid(static_cast<pid_t>(m_process), &status, 0) < 0 && errno == EINTR) {
    }
    m_process = -1;
    CommandResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = readBytes(m_capture.file("out"));
    result.err = readBytes(m_capture.file("err"));
    return result;
}

std::string programBeside(const std::string& name) {
    char self[PATH_MAX];
    const ssize_t size = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (size <= 0)
        throw std::runtime_error("cannot find the running program");
    return folderOf(std::string(self, static_cast<std::size_t>(size))) + "/" + name;
}

} // namespace voidpin::testing
