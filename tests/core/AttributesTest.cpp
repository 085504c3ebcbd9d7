// A map's extended attributes and ACL stay with it through marking, and a new file gets none
// that the map lacks.
#include "core/LeakMarkError.h"
#include "core/MarkLeak.h"

#include "support/MarkedText.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

namespace voidpin {
namespace {

using testing::markerText;
using testing::readBytes;
using testing::runShell;
using testing::ScratchFolder;
using testing::shellQuoted;

// The marker for the leak file that every test here writes.
std::string marker() {
    return markerText({-128, 64, 24});
}

class Attributes : public ::testing::Test {
protected:
    // The failure's message, or empty when the map was marked.
    std::string mark(const std::string& map) {
        try {
            MarkLeak(m_leak, map, "RED", "LEAK_MARK", "My_Leak", "20,200,20");
            return {};
        } catch (const LeakMarkError& error) {
            return error.what();
        }
    }

    ScratchFolder m_folder;
    std::string m_leak = m_folder.write("trace.lin", "-128 64 24.5\n");
};

TEST_F(Attributes, ExtendedAttributesAndTheAclStay) {
    const std::string map = m_folder.write("level.map", "{\n}\n");
    const std::string plain = m_folder.write("plain.map", "{\n}\n");
    const std::string quotedMap = shellQuoted(map);
    if (runShell("setfattr -n user.note -v 'leak hunt' " + quotedMap + " && setfacl -m u:65534:r " +
                 quotedMap)
            .exitCode != 0)
        GTEST_SKIP() << "this file system keeps no user attributes or ACLs";
    // A default ACL on the folder would give a new file entries that the plain map lacks.
    ASSERT_EQ(runShell("setfacl -d -m u:65534:rw " + shellQuoted(m_folder.path())).exitCode, 0);
    const auto attributesOf = [](const std::string& path) {
        return runShell("getfattr -d -m - --absolute-names " + shellQuoted(path) +
                        "; getfacl -pn " + shellQuoted(path))
            .out;
    };
    const std::string mapBefore = attributesOf(map);
    const std::string plainBefore = attributesOf(plain);
    ASSERT_NE(mapBefore.find("user.note=\"leak hunt\""), std::string::npos) << mapBefore;
    ASSERT_NE(mapBefore.find("user:65534:r--"), std::string::npos) << mapBefore;

    EXPECT_EQ(mark(map), "");
    EXPECT_EQ(mark(plain), "");

    EXPECT_EQ(readBytes(map), "{\r\n}\r\n" + marker());
    EXPECT_EQ(attributesOf(map), mapBefore);
    EXPECT_EQ(attributesOf(plain), plainBefore);
}

} // namespace
} // namespace voidpin
