#include "core/files/FileAccess.h"

#include "core/error/LeakMarkError.h"
#include "core/files/FileBytes.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <optional>

namespace voidpin {
namespace {

HANDLE handleOf(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

std::intptr_t valueOf(HANDLE handle) {
    return reinterpret_cast<std::intptr_t>(handle);
}

// Paths arrive as 8-bit text in the system's ANSI code page, as the ANSI file dialogs give
// them. They are converted once, here, and every call below takes the UTF-16 form.
std::wstring fromCodePage(const std::string& text, UINT codePage) {
    if (text.empty() || text.size() > INT_MAX)
        return {};
    const int length = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
    if (size <= 0)
        return {};
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), length, wide.data(), size);
    return wide;
}

std::string toCodePage(const std::wstring& wide, UINT codePage) {
    if (wide.empty() || wide.size() > INT_MAX)
        return {};
    const int length = static_cast<int>(wide.size());
    const int size =
        WideCharToMultiByte(codePage, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), length, text.data(), size, nullptr, nullptr);
    return text;
}

// The resolved paths are kept in the class's 8-bit members as UTF-8, which, unlike the ANSI
// code page, holds every character a resolved path may have.
std::string toUtf8(const std::wstring& wide) {
    return toCodePage(wide, CP_UTF8);
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The absolute path of an open file, links followed: the new text replaces that file, and its
// folder receives the new file. Some file systems cannot name a handle's file; the full form
// of the path it was opened by then does.
std::wstring finalPathOfHandle(HANDLE file, const std::wstring& openedBy) {
    std::wstring resolved(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = GetFinalPathNameByHandleW(
            file, resolved.data(), static_cast<DWORD>(resolved.size()), FILE_NAME_NORMALIZED);
        if (size == 0) {
            resolved.clear();
            break;
        }
        if (size < resolved.size()) {
            resolved.resize(size);
            break;
        }
        resolved.resize(size);
    }
    if (!resolved.empty())
        return resolved;
    const DWORD size = GetFullPathNameW(openedBy.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return {};
    std::wstring full(size, L'\0');
    const DWORD written = GetFullPathNameW(openedBy.c_str(), size, full.data(), nullptr);
    if (written == 0 || written >= size)
        return {};
    full.resize(written);
    return full;
}

FileIdentity identityOf(const BY_HANDLE_FILE_INFORMATION& info) {
    // FILETIME counts 100-nanosecond steps.
    const ULONGLONG written =
        (ULONGLONG{info.ftLastWriteTime.dwHighDateTime} << 32) | info.ftLastWriteTime.dwLowDateTime;
    return {info.dwVolumeSerialNumber,
            (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow,
            (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow,
            static_cast<std::int64_t>(written / 10'000'000),
            static_cast<std::int64_t>(written % 10'000'000 * 100)};
}

bool sameFile(const FileIdentity& a, const FileIdentity& b) {
    return a.device == b.device && a.index == b.index;
}

bool sameState(const FileIdentity& a, const FileIdentity& b) {
    return sameFile(a, b) && a.size == b.size && a.modifiedSeconds == b.modifiedSeconds &&
           a.modifiedNanoseconds == b.modifiedNanoseconds;
}

std::optional<FileIdentity> identityOfHandle(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info))
        return std::nullopt;
    return identityOf(info);
}

// The file that a path names now, whoever holds it open.
std::optional<FileIdentity> identityAtPath(const std::wstring& path) {
    const HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    const auto identity = identityOfHandle(file);
    CloseHandle(file);
    return identity;
}

// Other programs may read the file meanwhile but not write it, unless a watch reads it.
// FILE_SHARE_DELETE lets the map be replaced while it is still open here, which is how marking
// (and an editor's save by rename) swaps in its new text. A folder
// does not open without FILE_FLAG_BACKUP_SEMANTICS; devices such as NUL or CON and pipes do,
// and the caller refuses them by their type, for they are no files to read or mark.
HANDLE openToRead(const std::wstring& path, bool othersMayWrite = false) {
    if (path.empty()) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileW(path.c_str(), GENERIC_READ,
                       othersMayWrite ? kShareAll : FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

// A file with other names is rewritten in its own bytes, through the handle that read it:
// while that handle keeps writers out, no other could write. Read-only files and files this
// user may not write do not open this way.
HANDLE openToReadAndWrite(const std::wstring& path) {
    return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

// How many names the file at a path has; 0 when it cannot be asked. Asking opens it for its
// attributes alone, which no other program's share mode refuses.
DWORD namesAtPath(const std::wstring& path) {
    const HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    return known ? info.nNumberOfLinks : 0;
}

// A mark of a large map takes seconds; several queued behind one another take their sum.
// Beyond this the user learns that the map is busy rather than watch a window that hangs.
constexpr ULONGLONG kTurnWaitMilliseconds = 10'000;
constexpr DWORD kTurnPollMilliseconds = 20;
// How long a map may be missing before it counts as missing: longer than any swap takes.
constexpr ULONGLONG kSwapGapMilliseconds = 1'000;

// Takes the file's lock for this mark, waiting for other marks until the deadline. The lock
// is on one byte far past any map's end: locks on Windows bind reads and writes of the bytes
// they cover, and other programs must still read the map. A file system that keeps no locks
// is marked without one: the check before the swap still stops two marks from losing each
// other's marker, they just cannot take turns there.
bool takeTurn(HANDLE file, ULONGLONG deadline) {
    for (;;) {
        OVERLAPPED at{};
        at.OffsetHigh = 0x40000000;
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
            return true;
        if (GetLastError() != ERROR_LOCK_VIOLATION)
            return true;
        if (GetTickCount64() >= deadline)
            return false;
        Sleep(kTurnPollMilliseconds);
    }
}

// True when another mark holds the file's turn now. Asked through a handle that shares
// everything, which opens whoever else holds the file.
bool anotherMarkHasTurn(const std::wstring& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool taken = !takeTurn(file, 0);
    CloseHandle(file);
    return taken;
}

// A new file beside `finalPath`, on the same volume, for no one else to open; its path in
// `createdPath`.
HANDLE createBeside(const std::wstring& finalPath, std::wstring& createdPath) {
    const auto slash = finalPath.find_last_of(L"\\/");
    const std::wstring folder = finalPath.substr(0, slash + 1);
    const std::wstring name = finalPath.substr(slash + 1);
    const std::wstring stem =
        folder + name + L".voidpin-" + std::to_wstring(GetCurrentProcessId()) + L"-";
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        createdPath = stem + std::to_wstring(GetTickCount() + attempt) + L".tmp";
        const HANDLE file = CreateFileW(createdPath.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                        0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
            return file;
    }
    return INVALID_HANDLE_VALUE;
}

bool setEndOfFile(HANDLE file, std::uint64_t size) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    return SetFileInformationByHandle(file, FileEndOfFileInfo, &end, sizeof end) != 0;
}

// True when nothing holds the file open in a way that forbids replacing it: the swap needs
// delete access, which any open without FILE_SHARE_DELETE refuses. Asked before anything is
// written and again right before the swap, because a swap that is refused half way leaves
// files of its own behind on some systems.
bool mayReplace(const std::wstring& path) {
    const HANDLE file = CreateFileW(path.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

// What ReplaceFileW reports on a file system that does not offer it: there a plain move
// over the old file is the one step left.
bool replaceNotOffered(DWORD error) {
    return error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED ||
           error == ERROR_INVALID_PARAMETER || error == ERROR_CALL_NOT_IMPLEMENTED;
}

// The attributes a user sets on a map and expects it to keep. Read-only never gets here.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// ReadFile and WriteFile take 32-bit counts.
constexpr std::size_t kLargestTransfer = 1u << 30;

} // namespace

InputFile::InputFile(const std::string& path, Use use)
    : m_path(path), m_handle(valueOf(INVALID_HANDLE_VALUE)) {
    if (use == Use::Rewrite) {
        openForRewrite();
        return;
    }
    const HANDLE file = openToRead(fromCodePage(path, CP_ACP), use == Use::Watch);
    if (file == INVALID_HANDLE_VALUE)
        throw LeakMarkError("Cannot open file " + path);
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        throw LeakMarkError("Cannot open file " + path);
    }
    m_handle = valueOf(file);
}

void InputFile::openForRewrite() {
    const LeakMarkError cannotOpen("Cannot open file " + m_path);
    const LeakMarkError busy("File is being marked by another Voidpin and was left unchanged: " +
                             m_path);
    const std::wstring wide = fromCodePage(m_path, CP_ACP);
    const ULONGLONG deadline = GetTickCount64() + kTurnWaitMilliseconds;
    const ULONGLONG missingUntil = GetTickCount64() + kSwapGapMilliseconds;
    for (;;) {
        HANDLE file = INVALID_HANDLE_VALUE;
        bool writable = false;
        if (namesAtPath(wide) > 1) {
            file = openToReadAndWrite(wide);
            writable = file != INVALID_HANDLE_VALUE;
            // Refused while any other handle keeps writers out: another mark's, waiting for
            // its turn or holding it, or a program's. Marks come and go; a program that still
            // holds the file after the wait is dealt with as for a file with one name.
            if (!writable && GetLastError() == ERROR_SHARING_VIOLATION) {
                if (GetTickCount64() < deadline) {
                    Sleep(kTurnPollMilliseconds);
                    continue;
                }
                if (anotherMarkHasTurn(wide))
                    throw busy;
            }
        }
        if (!writable)
            file = openToRead(wide);
        if (file == INVALID_HANDLE_VALUE) {
            // ReplaceFileW on some systems (Wine's among them) moves the old file away before
            // it moves the new one in: while another mark swaps, the map is briefly missing.
            if (GetLastError() == ERROR_FILE_NOT_FOUND && GetTickCount64() < missingUntil) {
                Sleep(kTurnPollMilliseconds);
                continue;
            }
            throw cannotOpen;
        }
        const std::wstring finalPath =
            GetFileType(file) == FILE_TYPE_DISK ? finalPathOfHandle(file, wide) : std::wstring();
        if (finalPath.empty()) {
            CloseHandle(file);
            throw cannotOpen;
        }
        if (!takeTurn(file, deadline)) {
            CloseHandle(file);
            throw busy;
        }
        // The lock is on a file, not on a name. While this mark waited, the one before it may
        // have put its new file in place of the one locked here; this mark's turn is then
        // worth nothing and it starts again with the file that the path now names.
        const auto locked = identityOfHandle(file);
        const auto named = identityAtPath(finalPath);
        if (locked && named && sameFile(*locked, *named)) {
            m_handle = valueOf(file);
            m_finalPath = toUtf8(finalPath);
            m_identity = *locked;
            m_writable = writable;
            return;
        }
        CloseHandle(file);
        if (GetTickCount64() >= deadline)
            throw busy;
    }
}

InputFile::~InputFile() {
    if (handleOf(m_handle) != INVALID_HANDLE_VALUE)
        CloseHandle(handleOf(m_handle));
}

std::size_t InputFile::read(char* buffer, std::size_t size) {
    DWORD got = 0;
    const auto wanted = static_cast<DWORD>(std::min(size, kLargestTransfer));
    if (!ReadFile(handleOf(m_handle), buffer, wanted, &got, nullptr))
        throw LeakMarkError("Cannot read file " + m_path);
    m_bytesRead += got;
    if (got == 0 && wanted > 0)
        m_readToEnd = true;
    return got;
}

FileReplacement::FileReplacement(InputFile& source)
    : m_source(source), m_targetPath(source.m_path), m_handle(valueOf(INVALID_HANDLE_VALUE)) {
    const WriteFailure cannotCreate("Cannot create file " + m_targetPath);

    const std::wstring finalPath = fromCodePage(source.m_finalPath, CP_UTF8);
    if (finalPath.empty())
        throw cannotCreate;
    // The read-only attribute is the user's word that the file stays as it is. Checked here,
    // since a rename would replace such a file on some systems without asking.
    const DWORD attributes = GetFileAttributesW(finalPath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0)
        throw cannotCreate;
    // Every other name of the file would keep the old text after a swap: such a file is
    // rewritten through the handle that read it, which must then be open for writing.
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handleOf(source.m_handle), &info))
        throw cannotCreate;
    m_inPlace = info.nNumberOfLinks > 1;
    if (m_inPlace ? !source.m_writable : !mayReplace(finalPath))
        throw cannotCreate;

    // The new file goes beside the old one, so that the swap stays within one volume.
    std::wstring tempPath;
    const HANDLE file = createBeside(finalPath, tempPath);
    if (file == INVALID_HANDLE_VALUE)
        throw cannotCreate;
    m_finalPath = toUtf8(finalPath);
    m_tempPath = toUtf8(tempPath);
    m_handle = valueOf(file);
    m_open = true;

    // The new file takes the old one's attributes (hidden, system...), as ReplaceFileW would
    // on NTFS; not every system's ReplaceFileW carries them over.
    FILE_BASIC_INFO basic{};
    basic.FileAttributes =
        (attributes & kKeptAttributes) != 0 ? attributes & kKeptAttributes : FILE_ATTRIBUTE_NORMAL;
    if (m_tempPath.empty() || m_finalPath.empty() ||
        !SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic)) {
        discard();
        throw cannotCreate;
    }
}

FileReplacement::~FileReplacement() {
    discard();
}

void FileReplacement::discard() noexcept {
    if (!m_open)
        return;
    CloseHandle(handleOf(m_handle));
    DeleteFileW(fromCodePage(m_tempPath, CP_UTF8).c_str());
    m_open = false;
}

void FileReplacement::write(const char* data, std::size_t size) {
    while (size > 0) {
        DWORD written = 0;
        const auto piece = static_cast<DWORD>(std::min(size, kLargestTransfer));
        if (!WriteFile(handleOf(m_handle), data, piece, &written, nullptr) || written == 0) {
            discard();
            throw WriteFailure("Stream write error");
        }
        data += written;
        size -= written;
        m_written += written;
    }
}

void FileReplacement::commit() {
    // Delayed write errors (a full disk) show up at the flush or the close.
    if (!FlushFileBuffers(handleOf(m_handle))) {
        discard();
        throw WriteFailure("Stream write error");
    }
    // Last, right before the swap: the flush of a large map takes a while.
    checkSourceUnchanged();
    if (m_inPlace) {
        rewriteInPlace();
        return;
    }
    m_open = false;
    const std::wstring tempPath = fromCodePage(m_tempPath, CP_UTF8);
    if (!CloseHandle(handleOf(m_handle))) {
        DeleteFileW(tempPath.c_str());
        throw WriteFailure("Stream write error");
    }

    const WriteFailure cannotCreate("Cannot create file " + m_targetPath);
    const std::wstring finalPath = fromCodePage(m_finalPath, CP_UTF8);
    if (!mayReplace(finalPath)) {
        DeleteFileW(tempPath.c_str());
        throw cannotCreate;
    }
    if (ReplaceFileW(finalPath.c_str(), tempPath.c_str(), nullptr, 0, nullptr, nullptr))
        return;
    const DWORD error = GetLastError();
    constexpr DWORD kMoveFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
        // The old file is gone already and the new one is whole: move it into place. Should
        // that fail too, it stays where it is, for it now holds the map's only copy.
        if (MoveFileExW(tempPath.c_str(), finalPath.c_str(), kMoveFlags))
            return;
        throw cannotCreate;
    }
    if (replaceNotOffered(error) && MoveFileExW(tempPath.c_str(), finalPath.c_str(), kMoveFlags))
        return;
    DeleteFileW(tempPath.c_str());
    throw cannotCreate;
}

void FileReplacement::rewriteInPlace() {
    const WriteFailure streamError("Stream write error");
    const std::intptr_t target = m_source.m_handle;
    const std::intptr_t temp = m_handle;
    const std::uint64_t oldSize = m_source.m_identity.size;
    const std::uint64_t newSize = m_written;

    // Marking mostly adds at the end: only the bytes from the first that differs are written,
    // and the old ones there are put aside first, to be written back should the rewrite fail.
    const auto kept = commonStart(target, temp, std::min(oldSize, newSize));
    std::wstring backupPath;
    HANDLE backup = INVALID_HANDLE_VALUE;
    const auto dropBackup = [&]() {
        if (backup != INVALID_HANDLE_VALUE) {
            CloseHandle(backup);
            DeleteFileW(backupPath.c_str());
        }
    };
    const auto giveUp = [&]() {
        dropBackup();
        discard();
        throw streamError;
    };
    if (!kept)
        giveUp();
    if (*kept < oldSize) {
        backup = createBeside(fromCodePage(m_finalPath, CP_UTF8), backupPath);
        if (backup == INVALID_HANDLE_VALUE ||
            !copyRange(target, *kept, oldSize - *kept, valueOf(backup), 0) ||
            !FlushFileBuffers(backup))
            giveUp();
    }

    // Claim the room first, so that a full disk is mostly found before the file is touched.
    // A system that cannot say so beforehand still fails the copy, and the old bytes go back.
    bool roomClaimed = true;
    if (newSize > oldSize) {
        FILE_ALLOCATION_INFO room{};
        room.AllocationSize.QuadPart = static_cast<LONGLONG>(newSize);
        roomClaimed =
            SetFileInformationByHandle(handleOf(target), FileAllocationInfo, &room, sizeof room) ||
            replaceNotOffered(GetLastError());
    }
    if (roomClaimed && copyRange(temp, *kept, newSize - *kept, target, *kept) &&
        setEndOfFile(handleOf(target), newSize) && FlushFileBuffers(handleOf(target))) {
        dropBackup();
        discard();
        return;
    }

    const bool restored = (backup == INVALID_HANDLE_VALUE ||
                           copyRange(valueOf(backup), 0, oldSize - *kept, target, *kept)) &&
                          setEndOfFile(handleOf(target), oldSize) &&
                          FlushFileBuffers(handleOf(target));
    if (restored)
        giveUp();
    // The old text's only whole copy is now the one put aside: it stays for the user.
    CloseHandle(backup);
    discard();
    throw WriteFailure("Stream write error; the old text is kept in " +
                       toCodePage(backupPath, CP_ACP));
}

void FileReplacement::checkSourceUnchanged() {
    // The read share mode keeps writers out while the map is open here, but not a program
    // that moves another file into its place. What was read must still be the map, whole.
    const InputFile& source = m_source;
    const auto opened = identityOfHandle(handleOf(source.m_handle));
    const auto named = identityAtPath(fromCodePage(m_finalPath, CP_UTF8));
    const bool unchanged = source.m_readToEnd && source.m_bytesRead == source.m_identity.size &&
                           opened && sameState(*opened, source.m_identity) && named &&
                           sameFile(*named, *opened);
    if (!unchanged) {
        discard();
        throw LeakMarkError("File was changed by another program while it was being marked: " +
                            m_targetPath);
    }
}

} // namespace voidpin
