#pragma once

#include <windows.h>

#include <commdlg.h>

#include <string>

namespace voidpin {

// The open-file dialog's file-name buffer: a path of up to 260 characters and its NUL.
inline constexpr DWORD kFileNameBufferSize = 261;

// The filter block of a dialog offering one file type: the description, a NUL, the pattern,
// a NUL, and the NUL that ends the list.
std::string filterBlock(const std::string& description, const std::string& pattern);

// Fills the whole record afresh for one dialog: every field zero but the owner, the filter,
// the buffer and its size, the title, and the record's size in its shorter pre-Windows 2000
// form, which ends with lpTemplateName. No option flag is set, so the dialog asks for no
// existing file.
void MakeOpenFileRecord(const char* title, const char* filter, char* buffer, OPENFILENAMEA& record,
                        HWND owner);

} // namespace voidpin
