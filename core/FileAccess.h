#pragma once

#include "core/LeakMarkError.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace voidpin {

// A failure to put the new text of a file in place: "Cannot create file %s" or
// "Stream write error". The old file is untouched.
class WriteFailure : public LeakMarkError {
public:
    using LeakMarkError::LeakMarkError;
};

// A file read front to back. Other programs may read it meanwhile but not write it, where
// the system can say so. Throws LeakMarkError: "Cannot open file %s" (missing, not
// allowed, a folder), "Cannot read file %s" (a read that fails once the file is open).
class InputFile {
public:
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Up to `size` bytes into `buffer`; 0 only at the end of the file.
    std::size_t read(char* buffer, std::size_t size);

private:
    std::string m_path;
    std::intptr_t m_handle;
};

// The new text of an existing file, written to a new file beside it and put in its place in
// one step by commit(). Until then the old file keeps every byte; a replacement that is not
// committed leaves no file behind. The file keeps its permissions, and a symbolic link keeps
// pointing at it.
class FileReplacement {
public:
    // Throws WriteFailure "Cannot create file %s" when the file may not be written or nothing can
    // be created beside it.
    explicit FileReplacement(const std::string& targetPath);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Throws WriteFailure "Stream write error" when the bytes cannot all be written.
    void write(const char* data, std::size_t size);

    // Flushes the new text to disk and puts it in the old file's place. Throws WriteFailure:
    // "Stream write error" when the flush fails, "Cannot create file %s" when the swap does.
    void commit();

private:
    void discard() noexcept;

    std::string m_targetPath; // as the caller named it, for messages
    std::string m_finalPath;  // the file that is replaced: a link's target, not the link
    std::string m_tempPath;
    std::intptr_t m_handle;
    bool m_open = false;
    std::uint64_t m_written = 0;        // bytes of the new text written so far
    std::uint64_t m_writebackStart = 0; // the first of them not yet sent to the disk
};

} // namespace voidpin
