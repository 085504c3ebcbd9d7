// The Windows window takes dropped files: WM_DROPFILES as Explorer sends it, to the real
// window of the program, and the leak file dialog's filter over real compilers' traces.
#include "support/ScratchFolder.h"
#include "ui/Unit1.h"
#include "ui/win32/FormWindow.h"
#include "ui/win32/OpenFileRecord.h"
#include "ui/win32/Win32Platform.h"

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace voidpin {
namespace {

using testing::ScratchFolder;

// The window of the program over the real Win32 services, made afresh for each case.
struct RealWindow {
    Win32Platform platform;
    TForm1 form{platform};
    FormWindow window{form, platform, GetModuleHandleA(nullptr)};

    // As Explorer drops files: a DROPFILES block in moveable global memory, which the window
    // gives back with DragFinish. Wide names when the dropper works in Unicode.
    void drop(const std::vector<std::string>& files, bool wide = false) {
        std::string names;
        for (const auto& file : files) {
            for (const char c : file) {
                names += c;
                if (wide)
                    names += '\0';
            }
            names.append(wide ? 2 : 1, '\0');
        }
        names.append(wide ? 2 : 1, '\0');
        const HGLOBAL memory =
            GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + names.size());
        auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
        header->pFiles = sizeof(DROPFILES);
        header->pt = {100, 190};
        header->fWide = wide ? TRUE : FALSE;
        std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), names.data(),
                    names.size());
        GlobalUnlock(memory);
        SendMessageA(platform.window(), WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
    }
};

// Folders as compilers leave them: ericw-tools qbsp writes only ".pts", SDHLT ".lin" and
// ".pts"; "bare" holds a map never compiled.
struct CompiledMaps {
    ScratchFolder scratch;
    CompiledMaps() {
        for (const char* folder : {"quake", "hl", "bare"})
            scratch.makeFolder(folder);
        for (const char* file : {"quake\\e1m1.map", "quake\\e1m1.pts", "hl\\e1m1.map",
                                 "hl\\e1m1.lin", "hl\\e1m1.pts", "bare\\e1m1.map"})
            scratch.write(file, "{\r\n}\r\n");
    }
    std::string path(const std::string& name) const {
        return name.empty() ? name : scratch.file(name);
    }
};

struct DropCase {
    const char* what;
    std::vector<std::string> drop;
    bool wide;
    std::string leak;
    std::string map;
    std::string leakLabel;
    std::string mapLabel;
};

const DropCase kDropCases[] = {
    {"a trace alone, any letter case",
     {"hl\\E1M1.PTS"},
     false,
     "hl\\E1M1.PTS",
     "",
     "E1M1.PTS",
     "<None>"},
    {"a map alone, .pts beside",
     {"quake\\e1m1.map"},
     false,
     "quake\\e1m1.pts",
     "quake\\e1m1.map",
     "e1m1.pts",
     "e1m1.map"},
    {"a map alone, .lin and .pts beside",
     {"hl\\e1m1.map"},
     false,
     "hl\\e1m1.lin",
     "hl\\e1m1.map",
     "e1m1.lin",
     "e1m1.map"},
    {"a map alone, nothing beside",
     {"bare\\e1m1.map"},
     false,
     "",
     "bare\\e1m1.map",
     "<None>",
     "e1m1.map"},
    {"both, with other files",
     {"hl\\e1m1.bsp", "hl\\e1m1.MAP", "hl\\e1m1.pts"},
     false,
     "hl\\e1m1.pts",
     "hl\\e1m1.MAP",
     "e1m1.pts",
     "e1m1.MAP"},
    {"other files only", {"hl\\e1m1.bsp", "hl\\e1m1.log"}, false, "", "", "<None>", "<None>"},
    {"names in Unicode, as a Unicode dropper sends them",
     {"quake\\e1m1.map"},
     true,
     "quake\\e1m1.pts",
     "quake\\e1m1.map",
     "e1m1.pts",
     "e1m1.map"},
};

TEST(Drops, TheWindowAcceptsFiles) {
    RealWindow real;
    EXPECT_NE(GetWindowLongA(real.platform.window(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
}

TEST(Drops, ChooseTheLeakFileAndTheMapFile) {
    const CompiledMaps maps;
    for (const DropCase& row : kDropCases) {
        RealWindow real;
        std::vector<std::string> paths;
        for (const auto& name : row.drop)
            paths.push_back(maps.path(name));
        real.drop(paths, row.wide);
        EXPECT_EQ(real.form.LeakFileName, maps.path(row.leak)) << row.what;
        EXPECT_EQ(real.form.MapFileName, maps.path(row.map)) << row.what;
        EXPECT_EQ(real.form.PointFileLabel.Text, row.leakLabel) << row.what;
        EXPECT_EQ(real.form.MapFileLabel.Text, row.mapLabel) << row.what;
    }
}

// The leak bench (unpacked in the build folder), as a Windows path.
std::string benchFolder() {
    char full[MAX_PATH] = {};
    GetFullPathNameA(VOIDPIN_LEAK_BENCH, MAX_PATH, full, nullptr);
    return full;
}

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found{};
    const HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            names.emplace_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

// Every trace of the bench matches the leak file dialog's filter and none of the maps does;
// a map dropped alone brings the ".lin" beside it where there is one, else the ".pts".
TEST(Drops, EveryBenchTraceIsOfferedAndFoundBesideItsMap) {
    const std::string bench = benchFolder();
    if (GetFileAttributesA((bench + "\\cases").c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "no leak bench at " << bench;
    // The leak file's type as the window hands it to the dialog on this system.
    const std::string patterns =
        std::string("*.lin") + Win32Platform().filterPatternSeparator() + "*.pts";
    const std::string filter = filterBlock("LeakFiles (" + patterns + ")", patterns);
    EXPECT_EQ(filter, std::string("LeakFiles (*.lin;*.pts)\0*.lin;*.pts\0\0", 37));
    const char* const pattern = filter.c_str() + std::strlen(filter.c_str()) + 1;

    int traces = 0;
    for (int n = 1; n <= 24; ++n) {
        const std::string id = (n < 10 ? "leak0" : "leak") + std::to_string(n);
        for (const char* compiler : {"quake", "hl"}) {
            const std::string folder = bench + "\\cases\\" + id + "\\" + compiler;
            std::string first;
            for (const std::string& name : filesIn(folder)) {
                const bool isTrace = name.size() > 4 && name.substr(name.size() - 4) != ".map";
                EXPECT_EQ(PathMatchSpecA(name.c_str(), pattern) != FALSE, isTrace) << name;
                traces += isTrace ? 1 : 0;
                if (isTrace && (first.empty() || name < first))
                    first = name; // ".lin" sorts before ".pts"
            }
            RealWindow real;
            real.drop({folder + "\\" + id + ".map"});
            EXPECT_EQ(real.form.LeakFileName, folder + "\\" + first);
        }
    }
    EXPECT_EQ(traces, 72);
}

} // namespace
} // namespace voidpin
