#pragma once

#include "core/error/LeakMarkError.h"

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

// What tells one state of a file from another: which file it is, how long and when it was
// last written.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t index = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
};

// A file read front to back. Other programs may read it meanwhile but not write it, where
// the system can say so. Throws LeakMarkError: "Cannot open file %s" (missing, not
// allowed, a folder), "Cannot read file %s" (a read that fails once the file is open).
//
// A file opened to be rewritten must be a regular file once links are followed (a device,
// FIFO or socket is refused before anything could wait on it), and it is held in turn:
// while one mark holds it, every other mark of the same file waits, from before the first
// byte is read until the new text is in place and this object is gone. A mark that waits
// too long gives up with "File is being marked by another Voidpin and was left unchanged: %s".
// Where the system offers it, other programs that open the file for writing meanwhile are
// held back too, and one that already has it open for writing is waited for.
//
// A file read to watch it (Use::Watch) lets other programs write it meanwhile: the watch of a
// map must never keep its editor from saving, and a read that a save overlapped is checked
// again anyway.
class InputFile {
public:
    enum class Use { Read, Rewrite, Watch };

    explicit InputFile(const std::string& path, Use use = Use::Read);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Up to `size` bytes into `buffer`; 0 only at the end of the file.
    std::size_t read(char* buffer, std::size_t size);

private:
    friend class FileReplacement;

    void openForRewrite();

    std::string m_path;      // as the caller named it, for messages
    std::string m_finalPath; // a file to rewrite: the one the path names, links followed
    std::intptr_t m_handle;
    FileIdentity m_identity; // a file to rewrite: as it was when its turn began
    std::uint64_t m_bytesRead = 0;
    bool m_readToEnd = false;
    bool m_writersHeld = false; // other programs' writes wait until this file is closed
    // Opened for writing too (Windows): a file with other names is rewritten through this
    // handle, since no other handle could write it while this one keeps writers out.
    bool m_writable = false;
};

// The new text of a file being rewritten, written to a new file beside it and put in its
// place by commit(). Until then the old file keeps every byte; a replacement that is not
// committed leaves no file behind. The file keeps its permissions and attributes, on Linux
// its owner, and its other names too, and a symbolic link keeps pointing at it.
class FileReplacement {
public:
    // `source` is the file as opened for rewriting; it must stay open until commit() is done.
    // Throws WriteFailure "Cannot create file %s" when the file may not be written or nothing
    // can be created beside it.
    explicit FileReplacement(InputFile& source);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Throws WriteFailure "Stream write error" when the bytes cannot all be written.
    void write(const char* data, std::size_t size);

    // Flushes the new text to disk and puts it in the old file's place. Throws WriteFailure:
    // "Stream write error" when the flush fails, "Cannot create file %s" when the swap does;
    // throws LeakMarkError "File was changed by another program while it was being marked: %s"
    // when the file is no longer what was read, and then leaves it as the other program left it.
    void commit();

private:
    void discard() noexcept;
    bool sourceUnchanged() const;
    void checkSourceUnchanged();
    void replaceByRename();
    void rewriteInPlace();

    InputFile& m_source;
    std::string m_targetPath; // as the caller named it, for messages
    std::string m_finalPath;  // the file that is replaced: a link's target, not the link
    std::string m_tempPath;
    std::intptr_t m_handle;
    bool m_open = false;
    // Renaming the new file over the old would lose something the old one has: other names,
    // or attributes that cannot be given to a new file. Its own bytes are rewritten instead.
    bool m_inPlace = false;
    std::uint64_t m_written = 0;        // bytes of the new text written so far
    std::uint64_t m_writebackStart = 0; // the first of them not yet sent to the disk
};

} // namespace voidpin
