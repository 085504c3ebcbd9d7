// Choosing the two files without the dialogs: files dropped on the window, and the files
// the window is started with, so that a compile tool can open it ready to mark.
#include "ui/Unit1.h"
#include "ui/WindowText.h"

#include "core/mark/TraceBeside.h"

namespace voidpin {

namespace {

const std::string* firstOfKind(const std::vector<std::string>& files,
                               bool (*isOfKind)(const std::string&)) {
    for (const std::string& file : files) {
        if (isOfKind(file)) {
            return &file;
        }
    }
    return nullptr;
}

} // namespace

void TForm1::FilesDropped(const std::vector<std::string>& Files) {
    const std::string* leak = firstOfKind(Files, IsLeakFileName);
    const std::string* map = firstOfKind(Files, IsMapFileName);
    const char separator = m_platform.pathSeparator();
    const std::string leakBefore = LeakFileName;
    if (map != nullptr) {
        MapFileName = *map;
        // A map alone brings the trace its compile left beside it. A chosen trace stays only
        // when it is this map's own (a ".pts" chosen where ".lin" lies beside it too); one of
        // another map, in another folder or beside this one, would mark this map at another
        // map's leak, so it goes even when no trace lies beside this map.
        const bool chosenTraceIsThisMaps =
            !LeakFileName.empty() && WithoutExtension(LeakFileName) == WithoutExtension(*map);
        if (leak == nullptr && !chosenTraceIsThisMaps) {
            LeakFileName = TraceBesideMap(*map);
            m_leakFileBesideMap = true;
        }
        setCaption(MapFileLabel, displayName(MapFileName, separator));
    }
    if (leak != nullptr) {
        LeakFileName = *leak;
        m_leakFileBesideMap = false;
    }
    if (leak != nullptr || LeakFileName != leakBefore) {
        setCaption(PointFileLabel, displayName(LeakFileName, separator));
    }
    watchChosenMap();
}

} // namespace voidpin
