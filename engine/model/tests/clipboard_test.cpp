// The engine's clipboard: formats, the text fallbacks and an installed host clipboard.
#include <gtest/gtest.h>

#include "engine/model/vx_clipboard.h"

namespace vx {
namespace {

// Copies text and units through the clipboard functions and reads them back, first with the
// engine's own clipboard and then with one installed in its place. Text is stored in three
// formats, and reading falls back to the byte form when the wide one is absent. The active
// clipboard is shared state, so a test has to leave it empty or put it back.
TEST(ClipboardTest, TextGoesInThreeFormsAndComesBackInOrder) {
    CopyTextToClipboard(u"中文 text");
    for (int format : {kClipOemText, kClipText, kClipUnicodeText}) EXPECT_TRUE(ClipboardHasFormat(format)) << format;
    for (int format : {int{kClipBitmap}, int{kClipMetafile}, int{kClipUnits}, -1, 6}) EXPECT_FALSE(ClipboardHasFormat(format)) << format;
    // In GBK each of the two Chinese characters takes two bytes, and ASCII stays as it is.
    EXPECT_EQ(ActiveClipboard().ByteData(kClipText), std::string("\xD6\xD0\xCE\xC4 text"));
    EXPECT_EQ(ReadClipboardText(), u"中文 text");
    EXPECT_EQ(ReadClipboardUnits(), std::nullopt);

    CopyUnitsToClipboard(u"<text name=\"t1\"/>");
    EXPECT_EQ(ReadClipboardUnits(), u"<text name=\"t1\"/>");
    EXPECT_TRUE(ClipboardHasFormat(kClipUnicodeText)) << "units join the text";
    CopyTextToClipboard(u"plain");
    EXPECT_FALSE(ClipboardHasFormat(kClipUnits)) << "copying text empties the clipboard first";

    // Only ANSI text there (another program put it): converted from GBK.
    ActiveClipboard().Empty();
    EXPECT_EQ(ReadClipboardText(), std::nullopt);
    ActiveClipboard().SetByteData(kClipText, "\xD6\xD0");
    EXPECT_EQ(ReadClipboardText(), u"中");
    // Leaves nothing behind for a test that runs later in the same process.
    ActiveClipboard().Empty();
}

TEST(ClipboardTest, AnInstalledClipboardServesInstead) {
    class Recording : public VxClipboard {
    public:
        bool HasFormat(int format) const override { return format == kClipUnits; }
        std::optional<std::u16string> WideData(int format) const override {
            return format == kClipUnits ? std::optional<std::u16string>(u"<shape/>") : std::nullopt;
        }
        std::optional<std::string> ByteData(int) const override { return std::nullopt; }
        void Empty() override { ++empties; }
        // Wide and byte data share one counter, so the three text forms add up to 3 whichever way
        // each is stored.
        void SetWideData(int, std::u16string) override { ++sets; }
        void SetByteData(int, std::string) override { ++sets; }
        int empties = 0, sets = 0;
    } host;
    InstallClipboard(&host);
    EXPECT_TRUE(ClipboardHasFormat(kClipUnits));
    EXPECT_EQ(ReadClipboardUnits(), u"<shape/>");
    CopyTextToClipboard(u"x");
    EXPECT_EQ(host.empties, 1);
    EXPECT_EQ(host.sets, 3);
    // Must come before host goes out of scope, as the installed pointer refers to this local
    // object. Null brings the engine's own clipboard back.
    InstallClipboard(nullptr);
    EXPECT_FALSE(ClipboardHasFormat(kClipUnits));
}

}  // namespace
}  // namespace vx
