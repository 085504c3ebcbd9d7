#include "ui/win32/OpenFileRecord.h"

#include <cstring>

namespace voidpin {

std::string filterBlock(const std::string& description, const std::string& pattern) {
    std::string block = description;
    block += '\0';
    block += pattern;
    block += '\0';
    block += '\0';
    return block;
}

void MakeOpenFileRecord(const char* title, const char* filter, char* buffer, OPENFILENAMEA& record,
                        HWND owner) {
    std::memset(&record, 0, sizeof record);
    record.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    record.hwndOwner = owner;
    record.lpstrFilter = filter;
    record.lpstrFile = buffer;
    record.nMaxFile = kFileNameBufferSize;
    record.lpstrFileTitle = nullptr;
    record.nMaxFileTitle = 256;
    record.lpstrInitialDir = nullptr;
    record.lpstrTitle = title;
    record.Flags = 0;
}

} // namespace voidpin
