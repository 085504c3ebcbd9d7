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
    // Auto-reset: a wait that sees the wake clears it.
    const HANDLE wakeEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (wakeEvent == nullptr) {
        FindCloseChangeNotification(notice);
        throw LeakMarkError("Cannot watch folder " + folder);
    }
    m_handle = reinterpret_cast<std::intptr_t>(notice);
    m_wakeSet = reinterpret_cast<std::intptr_t>(wakeEvent);
    m_wakeSeen = m_wakeSet;
}

FolderChanges::~FolderChanges() {
    FindCloseChangeNotification(reinterpret_cast<HANDLE>(m_handle));
    CloseHandle(reinterpret_cast<HANDLE>(m_wakeSet));
}

bool FolderChanges::wait(std::chrono::milliseconds timeout) {
    const HANDLE waitedFor[2] = {reinterpret_cast<HANDLE>(m_handle),
                                 reinterpret_cast<HANDLE>(m_wakeSeen)};
    const auto longest = std::chrono::milliseconds(INFINITE - 1);
    if (WaitForMultipleObjects(2, waitedFor, FALSE,
                               static_cast<DWORD>(std::min(timeout, longest).count())) !=
        WAIT_OBJECT_0)
        return false;
    FindNextChangeNotification(waitedFor[0]); // the next wait waits for the next change
    return true;
}

void FolderChanges::wake() {
    SetEvent(reinterpret_cast<HANDLE>(m_wakeSet));
}

} // namespace voidpin
