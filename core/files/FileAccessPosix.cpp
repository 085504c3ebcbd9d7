#include "core/files/FileAccess.h"

#include "core/error/LeakMarkError.h"
#include "core/files/FileAttributesPosix.h"
#include "core/files/FileBytes.h"
#include "core/files/FileTurnPosix.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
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

const std::string kChanged = "File was changed by another program while it was being marked: ";

// Makes a rename in the folder durable; the map is whole either way.
void syncFolderOf(const std::string& path) {
    const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)::fsync(folder);
        ::close(folder);
    }
}

FileIdentity identityOf(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
            static_cast<std::uint64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec),
            static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

bool sameState(const FileIdentity& a, const FileIdentity& b) {
    return a.device == b.device && a.index == b.index && a.size == b.size &&
           a.modifiedSeconds == b.modifiedSeconds && a.modifiedNanoseconds == b.modifiedNanoseconds;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A new, empty file beside `finalPath`, hidden by its leading dot; -1 when none can be made.
int createBeside(const std::string& finalPath, std::string& createdPath) {
    std::string pattern = folderOf(finalPath) + "/." + nameOf(finalPath) + ".voidpin-XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0)
        createdPath = pattern;
    return fd;
}

} // namespace

InputFile::InputFile(const std::string& path, Use use) : m_path(path), m_handle(-1) {
    if (use == Use::Rewrite) {
        openForRewrite();
        return;
    }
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

void InputFile::openForRewrite() {
    const LeakMarkError cannotOpen("Cannot open file " + m_path);
    const LeakMarkError busy("File is being marked by another Voidpin and was left unchanged: " +
                             m_path);
    const auto deadline = std::chrono::steady_clock::now() + kTurnWait;
    for (;;) {
        // The kind is judged before the open: opening a FIFO waits for a writer, and opening a
        // device may already act on it. Without blocking, in case it changes in between.
        m_finalPath = resolvedPath(m_path);
        struct stat named {};
        if (m_finalPath.empty() || ::stat(m_finalPath.c_str(), &named) != 0 ||
            !S_ISREG(named.st_mode))
            throw cannotOpen;
        const int fd = ::open(m_finalPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            throw cannotOpen;
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(fd);
            throw cannotOpen;
        }
        if (!takeTurn(fd, deadline)) {
            ::close(fd);
            throw busy;
        }
        const WriterGuard guard = holdBackWriters(fd, deadline);
        if (guard == WriterGuard::WriterStays) {
            ::close(fd);
            throw cannotOpen;
        }
        // The lock is on a file, not on a name. While this mark waited, the one before it may
        // have put its new file in place of the one locked here; this mark's turn is then
        // worth nothing and it starts again with the file that the path now names.
        if (::fstat(fd, &opened) == 0 && ::stat(m_finalPath.c_str(), &named) == 0 &&
            sameFile(opened, named)) {
            m_handle = fd;
            m_identity = identityOf(opened);
            m_writersHeld = guard == WriterGuard::Held;
            return;
        }
        ::close(fd);
        if (std::chrono::steady_clock::now() >= deadline)
            throw busy;
    }
}

InputFile::~InputFile() {
    ::close(fdOf(m_handle));
}

std::size_t InputFile::read(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(fdOf(m_handle), buffer, size);
        if (got > 0) {
            m_bytesRead += static_cast<std::uint64_t>(got);
            return static_cast<std::size_t>(got);
        }
        if (got == 0) {
            m_readToEnd = m_readToEnd || size > 0;
            return 0;
        }
        if (errno != EINTR)
            throw LeakMarkError("Cannot read file " + m_path);
    }
}

FileReplacement::FileReplacement(InputFile& source)
    : m_source(source), m_targetPath(source.m_path), m_finalPath(source.m_finalPath), m_handle(-1) {
    const WriteFailure cannotCreate("Cannot create file " + m_targetPath);

    struct stat info {};
    if (m_finalPath.empty() || ::fstat(fdOf(source.m_handle), &info) != 0)
        throw cannotCreate;
    // A file without any write bit is read-only by intent. Root passes every access check
    // and rename replaces such a file without asking, so judge it from the mode.
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        throw cannotCreate;
    // Fails for a file this user may not write, an immutable one, or one on a read-only
    // system. Asked, not tried: opening the map for writing here would count as a writer.
    if (::faccessat(AT_FDCWD, m_finalPath.c_str(), W_OK, AT_EACCESS) != 0)
        throw cannotCreate;

    const int fd = createBeside(m_finalPath, m_tempPath);
    if (fd < 0)
        throw cannotCreate;
    m_handle = fd;
    m_open = true;

    // Every other name of the file would keep the old text after a rename.
    m_inPlace = info.st_nlink > 1;
    if (m_inPlace)
        return;
    // The new file takes the old one's permissions, owner and attributes. Where one of them
    // cannot be given to it, the old file's own bytes are rewritten instead.
    if (::fchmod(fd, info.st_mode & 07777) != 0) {
        discard();
        throw cannotCreate;
    }
    if ((info.st_uid != ::geteuid() || info.st_gid != ::getegid()) &&
        ::fchown(fd, info.st_uid, info.st_gid) != 0)
        m_inPlace = true;
    // After the owner, which clears the set-user-ID bits that the mode gave.
    if (!m_inPlace && (info.st_mode & (S_ISUID | S_ISGID)) != 0 &&
        ::fchmod(fd, info.st_mode & 07777) != 0)
        m_inPlace = true;
    if (!m_inPlace && !copyAttributes(fdOf(source.m_handle), fd))
        m_inPlace = true;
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
    // Last, right before the swap: the flush of a large map takes a while.
    checkSourceUnchanged();
    if (m_inPlace)
        rewriteInPlace();
    else
        replaceByRename();
}

bool FileReplacement::sourceUnchanged() const {
    // An editor that saves by truncating and writing the map keeps its file but changes its
    // size or time, or waits to do so; one that saves by renaming a new file over it changes
    // the file at the path. Either way, what was read is no longer the map, or is about to
    // stop being it, and its marked copy must not take its place.
    const InputFile& source = m_source;
    const int fd = fdOf(source.m_handle);
    struct stat opened {};
    return source.m_readToEnd && source.m_bytesRead == source.m_identity.size &&
           ::fstat(fd, &opened) == 0 && sameState(identityOf(opened), source.m_identity) &&
           !writerWaiting(fd, source.m_writersHeld);
}

void FileReplacement::checkSourceUnchanged() {
    struct stat opened {};
    struct stat named {};
    if (sourceUnchanged() && ::fstat(fdOf(m_source.m_handle), &opened) == 0 &&
        ::stat(m_finalPath.c_str(), &named) == 0 && sameFile(opened, named))
        return;
    discard();
    throw LeakMarkError(kChanged + m_targetPath);
}

void FileReplacement::replaceByRename() {
    const int fd = fdOf(m_handle);
    m_open = false;
    if (::close(fd) != 0) {
        ::unlink(m_tempPath.c_str());
        throw WriteFailure("Stream write error");
    }
#ifdef __linux__
    // The two files trade places in one step, so the mark sees what it took out of the map's
    // place: should that not be the file it read, untouched and with no writer waiting, another
    // program got in between the check and the swap, and the two trade back.
    if (::renameat2(AT_FDCWD, m_tempPath.c_str(), AT_FDCWD, m_finalPath.c_str(), RENAME_EXCHANGE) ==
        0) {
        struct stat displaced {};
        struct stat opened {};
        const bool wasTheSource = ::stat(m_tempPath.c_str(), &displaced) == 0 &&
                                  ::fstat(fdOf(m_source.m_handle), &opened) == 0 &&
                                  sameFile(displaced, opened) && sourceUnchanged();
        if (!wasTheSource) {
            if (::renameat2(AT_FDCWD, m_tempPath.c_str(), AT_FDCWD, m_finalPath.c_str(),
                            RENAME_EXCHANGE) != 0)
                throw LeakMarkError(kChanged + m_targetPath + "; its text is kept in " +
                                    m_tempPath);
            ::unlink(m_tempPath.c_str());
            throw LeakMarkError(kChanged + m_targetPath);
        }
        ::unlink(m_tempPath.c_str());
        syncFolderOf(m_finalPath);
        return;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        ::unlink(m_tempPath.c_str());
        throw WriteFailure("Cannot create file " + m_targetPath);
    }
    // This file system cannot trade places: a plain rename, right after the check.
#endif
    if (::rename(m_tempPath.c_str(), m_finalPath.c_str()) != 0) {
        ::unlink(m_tempPath.c_str());
        throw WriteFailure("Cannot create file " + m_targetPath);
    }
    syncFolderOf(m_finalPath);
}

// The new text, whole and on disk in the new file, is copied into the old file itself, so
// that every name of it shows the new text and it keeps all it has. Only the part from the
// first byte that differs is written: a map whose line breaks are CR LF already only grows at
// its end, and its old bytes are never touched. Whatever the new text does cover is first put
// aside in a file of its own, to be written back should the rewrite fail half way.
void FileReplacement::rewriteInPlace() {
    const WriteFailure streamError("Stream write error");
    const int temp = fdOf(m_handle);
    // This mark writes the map itself now, and would only wait for its own lease.
    releaseWriters(fdOf(m_source.m_handle));
    m_source.m_writersHeld = false;
    const int target = ::open(m_finalPath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (target < 0) {
        discard();
        throw WriteFailure("Cannot create file " + m_targetPath);
    }
    struct stat opened {};
    struct stat wasRead {};
    if (::fstat(target, &opened) != 0 || ::fstat(fdOf(m_source.m_handle), &wasRead) != 0 ||
        !sameFile(opened, wasRead) || !sourceUnchanged()) {
        ::close(target);
        discard();
        throw LeakMarkError(kChanged + m_targetPath);
    }

    const std::uint64_t oldSize = m_source.m_identity.size;
    const std::uint64_t newSize = m_written;
    const auto kept = commonStart(target, temp, std::min(oldSize, newSize));
    std::string backupPath;
    int backup = -1;
    const auto giveUp = [&]() {
        ::close(target);
        if (backup >= 0) {
            ::close(backup);
            ::unlink(backupPath.c_str());
        }
        discard();
        throw streamError;
    };
    if (!kept)
        giveUp();
    if (*kept < oldSize) {
        backup = createBeside(m_finalPath, backupPath);
        if (backup < 0 || !copyRange(target, *kept, oldSize - *kept, backup, 0) ||
            ::fsync(backup) != 0)
            giveUp();
    }
#ifdef __linux__
    // Claim the room first, so that a full disk is found before the file is touched.
    if (newSize > *kept &&
        ::fallocate(target, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(*kept),
                    static_cast<off_t>(newSize - *kept)) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS)
        giveUp();
#endif

    if (copyRange(temp, *kept, newSize - *kept, target, *kept) &&
        ::ftruncate(target, static_cast<off_t>(newSize)) == 0 && ::fsync(target) == 0) {
        ::close(target);
        if (backup >= 0) {
            ::close(backup);
            ::unlink(backupPath.c_str());
        }
        discard();
        return;
    }

    const bool restored = (backup < 0 || copyRange(backup, 0, oldSize - *kept, target, *kept)) &&
                          ::ftruncate(target, static_cast<off_t>(oldSize)) == 0 &&
                          ::fsync(target) == 0;
    if (restored)
        giveUp();
    // The old text's only whole copy is now the one put aside: it stays for the user.
    ::close(target);
    ::close(backup);
    discard();
    throw WriteFailure("Stream write error; the old text is kept in " + backupPath);
}

} // namespace voidpin
