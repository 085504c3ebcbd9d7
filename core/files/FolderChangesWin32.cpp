#include "core/files/FolderChanges.h"

#include "core/error/LeakMarkError.h"

#include <windows.h>

#include <algorithm>

namespace voidpin {

FolderChanges::FolderChanges(const std::string& folder) {
    // Paths are 8-bit text in the system's ANSI code page, as everywhere in the program.
    const HANDLE notice = FindFirstChangeNotificationA(
        folder.c_str(), FALSE,
        FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE);
    if (notice == INVALID_HANDLE_VALUE)
        throw LeakMarkError("Cannot watch folder " + folder);
    m_handle = reinterpret_cast<std::intptr_t>(notice);
}

FolderChanges::~FolderChanges() {
    FindCloseChangeNotification(reinterpret_cast<HANDLE>(m_handle));
}

bool FolderChanges::wait(std::chrono::milliseconds timeout) {
    const HANDLE notice = reinterpret_cast<HANDLE>(m_handle);
    const auto longest = std::chrono::milliseconds(INFINITE - 1);
    if (WaitForSingleObject(notice, static_cast<DWORD>(std::min(timeout, longest).count())) !=
        WAIT_OBJECT_0)
        return false;
    FindNextChangeNotification(notice); // the next wait waits for the next change
    return true;
}

} // namespace voidpin
