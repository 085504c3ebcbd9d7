// The test support's system side on Windows. Paths are 8-bit ANSI text, as the program's own.
#include "support/ScratchFolder.h"

#include <windows.h>

#include <cstdlib>
#include <stdexcept>

namespace voidpin::testing {
namespace {

// Every entry of a folder but "." and "..", as found.
std::vector<WIN32_FIND_DATAA> entriesOf(const std::string& folder) {
    std::vector<WIN32_FIND_DATAA> entries;
    WIN32_FIND_DATAA found{};
    const HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return entries;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..")
            entries.push_back(found);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return entries;
}

// Removes a folder and all it holds; read-only files are made writable first.
void removeTree(const std::string& folder) {
    for (const auto& entry : entriesOf(folder)) {
        const std::string path = folder + "\\" + entry.cFileName;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            removeTree(path);
        } else {
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(path.c_str());
        }
    }
    SetFileAttributesA(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryA(folder.c_str());
}

// One argument as the C runtime's command-line parser reads it back: quoted when it holds a
// blank or a quote or is empty, with the backslashes before a quote doubled.
std::string quotedArgument(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos)
        return argument;
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, '\\');
    return quoted + "\"";
}

HANDLE inheritableFile(const std::string& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE file = CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    &inherit, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot open " + path);
    return file;
}

} // namespace

ScratchFolder::ScratchFolder() {
    char temp[MAX_PATH + 1] = {};
    const DWORD size = GetTempPathA(sizeof temp, temp);
    if (size == 0 || size > MAX_PATH)
        throw std::runtime_error("cannot find the temporary folder");
    std::string base(temp, size);
    if (base.back() == '\\')
        base.pop_back();
    static unsigned made = 0;
    for (unsigned attempt = 0; attempt < 1000; ++attempt) {
        const std::string path = base + "\\voidpin-test-" + std::to_string(GetCurrentProcessId()) +
                                 "-" + std::to_string(++made);
        if (CreateDirectoryA(path.c_str(), nullptr)) {
            m_path = path;
            return;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    throw std::runtime_error("cannot make a scratch folder");
}

ScratchFolder::~ScratchFolder() {
    removeTree(m_path);
}

std::string ScratchFolder::makeFolder(const std::string& name) const {
    const std::string path = file(name);
    if (!CreateDirectoryA(path.c_str(), nullptr))
        throw std::runtime_error("cannot make " + path);
    return path;
}

FileSnapshot FileSnapshot::of(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        throw std::runtime_error("cannot look at " + path);
    // FILETIME counts 100-nanosecond steps.
    const ULONGLONG written =
        (ULONGLONG{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
    FileSnapshot snapshot{readBytes(path), {}, data.dwFileAttributes};
    snapshot.modified.tv_sec = static_cast<time_t>(written / 10'000'000);
    snapshot.modified.tv_nsec = static_cast<long>(written % 10'000'000 * 100);
    return snapshot;
}

std::vector<std::string> entryNames(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : entriesOf(path))
        names.emplace_back(entry.cFileName);
    return names;
}

bool makeReadOnly(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           SetFileAttributesA(path.c_str(), attributes | FILE_ATTRIBUTE_READONLY);
}

bool makeHardLink(const std::string& existing, const std::string& newName) {
    return CreateHardLinkA(newName.c_str(), existing.c_str(), nullptr) != 0;
}

FileNames namesOf(const std::string& path) {
    const HANDLE file = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    if (!known)
        return {};
    return {(std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow, info.nNumberOfLinks};
}

std::string smallDisk(const ScratchFolder&) {
    // A path of the system that runs Wine, which Wine shows as drive Z:.
    const char* const given = std::getenv("VOIDPIN_SMALL_DISK");
    if (given == nullptr || *given != '/')
        return {};
    std::string disk = std::string("Z:") + given;
    for (char& c : disk)
        c = c == '/' ? '\\' : c;
    return disk;
}

CommandResult runProgram(const std::string& program, const std::vector<std::string>& arguments) {
    return StartedProgram(program, arguments).wait();
}

StartedProgram::StartedProgram(const std::string& program,
                               const std::vector<std::string>& arguments) {
    std::string commandLine = quotedArgument(program);
    for (const auto& argument : arguments) {
        commandLine += ' ';
        commandLine += quotedArgument(argument);
    }

    const HANDLE in = inheritableFile("NUL", GENERIC_READ, OPEN_EXISTING);
    const HANDLE out = inheritableFile(m_capture.file("out"), GENERIC_WRITE, CREATE_ALWAYS);
    const HANDLE err = inheritableFile(m_capture.file("err"), GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    // On a busy machine Wine now and then fails a start with ERROR_INTERNAL_ERROR, the new
    // program's console not coming up in time. The program never ran, so it is started again.
    bool started = false;
    DWORD startError = 0;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        if (attempt > 0)
            Sleep(200);
        started = CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                 CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
        startError = started ? 0 : GetLastError();
        if (startError != ERROR_INTERNAL_ERROR)
            break;
    }
    CloseHandle(in);
    CloseHandle(out);
    CloseHandle(err);
    if (!started)
        throw std::runtime_error("cannot start " + program + ": error " +
                                 std::to_string(startError));
    CloseHandle(process.hThread);
    m_process = reinterpret_cast<std::intptr_t>(process.hProcess);
}

StartedProgram::~StartedProgram() {
    if (m_process != -1)
        (void)wait();
}

CommandResult StartedProgram::wait() {
    const HANDLE process = reinterpret_cast<HANDLE>(m_process);
    m_process = -1;
    DWORD exitCode = 0;
    WaitForSingleObject(process, INFINITE);
    GetExitCodeProcess(process, &exitCode);
    CloseHandle(process);
    CommandResult result;
    result.exitCode = static_cast<int>(exitCode);
    result.out = readBytes(m_capture.file("out"));
    result.err = readBytes(m_capture.file("err"));
    return result;
}

std::string programBeside(const std::string& name) {
    char self[MAX_PATH + 1] = {};
    const DWORD size = GetModuleFileNameA(nullptr, self, sizeof self);
    if (size == 0 || size >= sizeof self)
        throw std::runtime_error("cannot find the running program");
    return folderOf(std::string(self, size)) + "\\" + name;
}

} // namespace voidpin::testing
