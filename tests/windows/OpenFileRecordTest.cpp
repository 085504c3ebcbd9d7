// The record handed to GetOpenFileNameA: the dialog reads it by its stated size, so a field
// set wrong or left over from the previous dialog changes what the user sees.
#include "ui/win32/OpenFileRecord.h"

#include <gtest/gtest.h>

#include <cstring>

namespace voidpin {
namespace {

TEST(OpenFileRecord, FilterBlocksOfferOneFileTypeEach) {
    const std::string leak = filterBlock("LeakFiles (*.lin)", "*.lin");
    const std::string map = filterBlock("MapFiles (*.map)", "*.map");
    EXPECT_EQ(leak, std::string("LeakFiles (*.lin)\0*.lin\0\0", 25));
    EXPECT_EQ(map, std::string("MapFiles (*.map)\0*.map\0\0", 24));
}

TEST(OpenFileRecord, IsFilledAfreshWithTheShortForm) {
    OPENFILENAMEA record;
    // What an earlier dialog may have left in the record must not carry over.
    std::memset(&record, 0xA5, sizeof record);
    char buffer[kFileNameBufferSize] = {};
    const std::string filter = filterBlock("MapFiles (*.map)", "*.map");
    const auto owner = reinterpret_cast<HWND>(0x1234);
    MakeOpenFileRecord("Please select MapFile", filter.c_str(), buffer, record, owner);

    // The form that ends with lpTemplateName: 76 bytes in a 32-bit build.
    EXPECT_EQ(record.lStructSize, offsetof(OPENFILENAMEA, lpTemplateName) + sizeof(LPCSTR));
    EXPECT_EQ(record.hwndOwner, owner);
    EXPECT_EQ(record.lpstrFilter, filter.c_str());
    EXPECT_EQ(record.lpstrFile, buffer);
    EXPECT_EQ(record.nMaxFile, 261u);
    EXPECT_EQ(record.lpstrFileTitle, nullptr);
    EXPECT_EQ(record.nMaxFileTitle, 256u);
    EXPECT_EQ(record.lpstrInitialDir, nullptr);
    EXPECT_STREQ(record.lpstrTitle, "Please select MapFile");
    EXPECT_EQ(record.Flags, 0u);

    // Everything else is zero, up to the end of the whole record.
    OPENFILENAMEA expected;
    std::memset(&expected, 0, sizeof expected);
    expected.lStructSize = record.lStructSize;
    expected.hwndOwner = owner;
    expected.lpstrFilter = record.lpstrFilter;
    expected.lpstrFile = buffer;
    expected.nMaxFile = 261;
    expected.nMaxFileTitle = 256;
    expected.lpstrTitle = record.lpstrTitle;
    EXPECT_EQ(std::memcmp(&record, &expected, sizeof record), 0);
}

} // namespace
} // namespace voidpin
