#include "core/FileAccess.h"

#include "core/LeakMarkError.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace voidpin {
namespace {

int fdOf(std::intptr_t handle) {
    return static_cast<int>(handle);
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file that a path finally names, following symbolic links, so that the new text
// replaces the file and not the link.
std::string resolvedPath(const std::string& path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr)
        return {};
    return resolved;
}

} // namespace

InputFile::InputFile(const std::string& path) : m_path(path), m_handle(-1) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        throw LeakMarkError("Cannot open file " + path);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        throw LeakMarkError("Cannot open file " + path);
    }
    m_handle = fd;
}

InputFile::~InputFile() {
    ::close(fdOf(m_handle));
}

std::size_t InputFile::read(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(fdOf(m_handle), buffer, size);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            throw LeakMarkError("Cannot read file " + m_path);
    }
}

FileReplacement::FileReplacement(const std::string& targetPath)
    : m_targetPath(targetPath), m_handle(-1) {
    const WriteFailure cannotCreate("Cannot create file " + targetPath);

    m_finalPath = resolvedPath(targetPath);
    struct stat info {};
    if (m_finalPath.empty() || ::stat(m_finalPath.c_str(), &info) != 0)
        throw cannotCreate;
    // A file without any write bit is read-only by intent. Root passes every access check
    // and rename replaces such a file without asking, so judge it from the mode.
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        throw cannotCreate;
    // Opening for writing without truncating changes nothing, and fails for a file this
    // user may not write, an immutable or append-only one, or one on a read-only system.
    const int probe = ::open(m_finalPath.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (probe < 0)
        throw cannotCreate;
    ::close(probe);

    std::string pattern = folderOf(m_finalPath) + "/." + nameOf(m_finalPath) + ".voidpin-XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        throw cannotCreate;
    m_tempPath = pattern;
    m_handle = fd;
    m_open = true;

    // The new file takes the old one's permissions and, where allowed, its owner.
    if (::fchmod(fd, info.st_mode & 07777) != 0) {
        discard();
        throw cannotCreate;
    }
    if (info.st_uid != ::geteuid() || info.st_gid != ::getegid()) {
        // Refused for a user who may not give files away: the map is then ours, as an
        // editor's save would leave it, and the mark goes on.
        [[maybe_unused]] const int kept = ::fchown(fd, info.st_uid, info.st_gid);
    }
}

FileReplacement::~FileReplacement() {
    discard();
}

void FileReplacement::discard() noexcept {
    if (!m_open)
        return;
    ::close(fdOf(m_handle));
    ::unlink(m_tempPath.c_str());
    m_open = false;
}

void FileReplacement::write(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fdOf(m_handle), data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            discard();
            throw WriteFailure("Stream write error");
        }
        data += written;
        size -= static_cast<std::size_t>(written);
        m_written += static_cast<std::uint64_t>(written);
    }
#ifdef __linux__
    // Start writing each few MiB to disk while the rest is still being read, so that the
    // flush in commit() has little left to wait for.
    constexpr std::uint64_t kWritebackStep = 8u << 20;
    if (m_written - m_writebackStart >= kWritebackStep) {
        (void)::sync_file_range(fdOf(m_handle), static_cast<off_t>(m_writebackStart),
                                static_cast<off_t>(m_written - m_writebackStart),
                                SYNC_FILE_RANGE_WRITE);
        m_writebackStart = m_written;
    }
#endif
}

void FileReplacement::commit() {
    // Delayed write errors (a full disk) show up at the flush or the close.
    if (::fsync(fdOf(m_handle)) != 0) {
        discard();
        throw WriteFailure("Stream write error");
    }
    const int fd = fdOf(m_handle);
    m_open = false;
    if (::close(fd) != 0) {
        ::unlink(m_tempPath.c_str());
        throw WriteFailure("Stream write error");
    }
    if (::rename(m_tempPath.c_str(), m_finalPath.c_str()) != 0) {
        ::unlink(m_tempPath.c_str());
        throw WriteFailure("Cannot create file " + m_targetPath);
    }
    // Make the swap itself durable; the map is already whole either way.
    const int folder = ::open(folderOf(m_finalPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)::fsync(folder);
        ::close(folder);
    }
}

} // namespace voidpin
