// Resource data: bitmaps written as text in sources, the built-in forms, the pattern and
// cursor tables made from library sheets, handle images and line types.
#include <gtest/gtest.h>

#include <string>

#include "engine/control/vx_errors.h"
#include "engine/document/vx_document.h"
#include "engine/document/vx_document_xml.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_resources.h"

using namespace vx;

namespace {

// A one-sheet source whose unit holds the bitmap.
std::u16string SourceWithBitmap(std::u16string_view unit, std::u16string_view bitmap) {
    // The closing tag is cut out of the opening one: for "<line points=..." the blank is at 5, so
    // four characters from index 1 give "line". The unit text therefore has to start with "<" and
    // have a blank right after its tag name.
    return u"<vx><sheet name=\"s\">" + std::u16string(unit) + std::u16string(bitmap) + u"</" +
           std::u16string(unit.substr(1, unit.find(u' ') - 1)) + u"></sheet></vx>";
}

std::vector<VxPixels> PicturesOfSource(const std::u16string& source) {
    std::u16string xml, why;
    // The reason comes back as UTF-16 and is narrowed character by character for the failure
    // message, which is enough for ASCII text.
    EXPECT_EQ(VxExpandResourceSource(source, xml, &why), 0) << std::string(why.begin(), why.end());
    return VxSheetPictures(xml);
}

TEST(ResourceSourceTest, TwoColourBitmapBecomesAPictureOfThosePixels) {
    const auto pictures = PicturesOfSource(
        SourceWithBitmap(u"<line points=\"0,0,6 3,0,2\">", u"<bitmap>\n  #..\n  .#.\n</bitmap>"));
    // Line breaks and indentation around the rows are not pixels: "#.." and ".#." give exactly 3 x
    // 2, with "#" black and "." white.
    ASSERT_EQ(pictures.size(), 1u);
    const VxPixels& p = pictures[0];
    ASSERT_EQ(p.width, 3);
    ASSERT_EQ(p.height, 2);
    EXPECT_EQ(p.At(0, 0), 0x000000);
    EXPECT_EQ(p.At(1, 0), 0xFFFFFF);
    EXPECT_EQ(p.At(1, 1), 0x000000);
    EXPECT_EQ(p.At(2, 1), 0xFFFFFF);
}

TEST(ResourceSourceTest, SixteenColourBitmapUsesTheStandardPalette) {
    // A width that is not a multiple of the row padding checks the bottom-up row layout.
    const auto ok = PicturesOfSource(SourceWithBitmap(
        u"<rect bounds=\"0,0,5,3\">", u"<bitmap colors=\"16\">0123F 45678 9ABCD</bitmap>"));
    // Blanks separate rows as line breaks do, so the text is three rows of five hex digits, each
    // digit an index into the palette. Pixel (4, 2) is the last digit of the third row, D. Colours
    // keep red in the low byte, which is why 9 reads as 0x0000FF.
    ASSERT_EQ(ok.size(), 1u);
    ASSERT_EQ(ok[0].width, 5);
    EXPECT_EQ(ok[0].At(4, 0), 0xFFFFFF);
    EXPECT_EQ(ok[0].At(1, 0), kVxPalette16[1]);
    EXPECT_EQ(ok[0].At(4, 2), 0xFF00FF) << "D is magenta";
    EXPECT_EQ(ok[0].At(0, 2), 0x0000FF) << "9 is red";
}

TEST(ResourceSourceTest, BadBitmapsAreRefusedWithTheUnitNamed) {
    const struct {
        const char* name;
        std::u16string_view bitmap;
        std::u16string_view says;
    } cases[] = {
        {"ragged rows", u"<bitmap>##\n#</bitmap>", u"row 2 has 1 pixels"},
        {"character that is no pixel", u"<bitmap>#x</bitmap>", u"no pixel"},
        {"colour count", u"<bitmap colors=\"3\">##</bitmap>", u"colors must be 2 or 16"},
        {"no rows", u"<bitmap>  </bitmap>", u"without rows"},
        {"hex digit in two colours", u"<bitmap>0F</bitmap>", u"no pixel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string xml, why;
        // The unit is given a name so that the message can be checked for it. A refusal has three
        // visible effects: the error code, a reason that names both the fault and the unit, and an
        // empty xml, so no half-expanded text is left for a caller to load.
        EXPECT_EQ(VxExpandResourceSource(SourceWithBitmap(u"<line name=\"ln\" points=\"0,0,6\">", c.bitmap), xml, &why),
                  kErrReadFileFail);
        EXPECT_NE(why.find(c.says), std::u16string::npos) << std::string(why.begin(), why.end());
        EXPECT_NE(why.find(u"name=\"ln\""), std::u16string::npos);
        EXPECT_TRUE(xml.empty());
    }
}

TEST(ResourceSourceTest, PictureDataThatDoesNotDecodeGivesNoPicture) {
    // One image is reused for the whole list, so the check after the loop shows that none of the
    // refused texts left pixels behind.
    VxPixels p;
    for (std::u16string_view text : {u"", u"0", u"ZZ", u"07TBitmap", u"07TBitmap424", u"14TBitmap00", u"07TBitmapXY"})
        EXPECT_FALSE(VxDecodePictureData(text, p)) << std::string(text.begin(), text.end());
    EXPECT_TRUE(p.Empty());
}

// --- built-in forms ---------------------------------------------------------------------

TEST(BuiltinFormTest, PatternFormGivesTheSevenStandardBrushes) {
    VxDocument library(false);
    ASSERT_EQ(VxLoadResourceForm(library, kVxFormPatterns), 0);
    // Loading a form must not count as an edit. The modified flag matters for libraries because a
    // set flag makes the pattern table rebuild.
    EXPECT_FALSE(library.IsModified());
    ASSERT_EQ(library.GetSheetCount(), 7);
    // The table is made from two views of the same form: the sheets of the loaded document and the
    // pictures read from its text. Entry 0 is the null pattern, so seven sheets give eight entries
    // and sheet i is found at entry i + 1.
    const auto table = VxMakePatternTable(library, VxSheetPictures(VxBuiltinFormText(kVxFormPatterns)));
    ASSERT_EQ(table.size(), 8u);
    EXPECT_EQ(table[0].kind, VxPatternInfo::Kind::Null);
    using Rows = std::array<uint8_t, 8>;
    // One byte holds one row, with the leftmost pixel in the top bit; a set bit is the back colour
    // and a clear one the front colour. 0x7F thus paints only the left column, and 0xFE, 0xFD,
    // 0xFB move the painted pixel one place left per row, which makes a diagonal rising to the
    // right.
    const Rows expected[7] = {
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // solid: all back colour
        {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // horizontal lines
        {0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F},  // vertical lines
        {0xFE, 0xFD, 0xFB, 0xF7, 0xEF, 0xDF, 0xBF, 0x7F},  // rising diagonals
        {0x7F, 0xBF, 0xDF, 0xEF, 0xF7, 0xFB, 0xFD, 0xFE},  // falling diagonals
        {0x00, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F},  // square grid
        {0x7E, 0xBD, 0xDB, 0xE7, 0xE7, 0xDB, 0xBD, 0x7E},  // diagonal grid
    };
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(table[i + 1].kind, VxPatternInfo::Kind::Brush);
        EXPECT_EQ(table[i + 1].rows, expected[i]);
        EXPECT_EQ(table[i + 1].sheet, library.GetSheet(i));
    }
}

TEST(BuiltinFormTest, ArrowFormHoldsSixArrowsWithTheirOriginsWhereTheyMeetTheLine) {
    VxDocument library(false);
    ASSERT_EQ(VxLoadResourceForm(library, kVxFormArrows), 0);
    ASSERT_EQ(library.GetSheetCount(), 6);
    EXPECT_EQ(library.GetSheet(0)->Name(), u"Arrow0");
    EXPECT_EQ(library.GetSheet(0)->UnitCount(), 0) << "arrow 0 is no arrow";
    // Starts with arrow 1, since arrow 0 has no unit and so no point to compare. That is why the
    // loop reads origins[i - 1].
    const VxPoint origins[] = {{10, 5}, {10, 5}, {10, 5}, {5, 5}, {5, 5}};
    for (int i = 1; i < 6; ++i) {
        SCOPED_TRACE(i);
        VxSheet* sheet = library.GetSheet(i);
        EXPECT_EQ(sheet->Name(), u"Arrow" + std::u16string(1, static_cast<char16_t>(u'0' + i)));
        ASSERT_EQ(sheet->UnitCount(), 1);
        ASSERT_EQ(sheet->UnitAt(0)->ClassId(), kClassLine);
        auto* line = static_cast<VxLine*>(sheet->UnitAt(0));
        EXPECT_EQ(line->Points()[0].x, origins[i - 1].x);
        EXPECT_EQ(line->Points()[0].y, origins[i - 1].y);
        VxRect bounds;
        line->GetBounds(bounds);
        EXPECT_LE(bounds.right, 10);
        EXPECT_LE(bounds.bottom, 10);
        // Arrow 2 is left out because the fill checks do not apply to it; its position and size
        // are checked like those of the others.
        if (i != 2) {
            EXPECT_EQ(line->Pattern(), 1) << "filled arrows";
            EXPECT_EQ(line->BackColor(), 0);
        }
    }
}

TEST(BuiltinFormTest, CursorFormGivesFourCursorsWithMagentaTransparentAndTheHotSpotInTheMiddle) {
    VxDocument library(false);
    ASSERT_EQ(VxLoadResourceForm(library, kVxFormCursors), 0);
    ASSERT_EQ(library.GetSheetCount(), 4);
    const auto cursors = VxMakeCursorTable(library, VxSheetPictures(VxBuiltinFormText(kVxFormCursors)));
    ASSERT_EQ(cursors.size(), 4u);
    for (const VxCursorImage& c : cursors) {
        EXPECT_EQ(c.moduleCursor, 0);
        EXPECT_EQ(c.hotX, 16);
        EXPECT_EQ(c.hotY, 16);
        // The corner is magenta in every built-in cursor: transparent.
        EXPECT_EQ(c.andPlane[0] & 0x80, 0x80);
        // A cursor is drawn as (screen AND andPlane) XOR xorPlane. AND 1 with XOR 0 keeps the
        // screen pixel, AND 0 with XOR 0 gives black, and AND 0 with XOR 1 gives white.
        EXPECT_EQ(c.xorPlane[0] & 0x80, 0);
    }
    // The crosshair's vertical bar: black at (15, 5), white beside it at (14, 5).
    const VxCursorImage& cross = cursors[0];
    // A row of 32 pixels takes 4 bytes, so pixel (15, 5) lies in byte 5 * 4 + 15 / 8 = 21, at bit
    // 15 % 8 = 7 counted from the top, which is mask 0x80 >> 7. Its neighbour (14, 5) is in the
    // same byte under 0x80 >> 6.
    EXPECT_EQ(cross.andPlane[5 * 4 + 1] & (0x80 >> 7), 0);
    EXPECT_EQ(cross.xorPlane[5 * 4 + 1] & (0x80 >> 7), 0) << "black";
    EXPECT_EQ(cross.xorPlane[5 * 4 + 1] & (0x80 >> 6), 0x80 >> 6) << "white";
}

TEST(BuiltinFormTest, AboutFormLoadsAndUnknownFormsFail) {
    VxDocument about(false);
    EXPECT_EQ(VxLoadResourceForm(about, kVxFormAbout), 0);
    EXPECT_EQ(about.GetSheetCount(), 1);
    VxDocument none(false);
    EXPECT_TRUE(VxBuiltinFormText(105).empty());
    // A number without a built-in form has empty text. Loading it fails with the read error and
    // leaves the document without sheets.
    EXPECT_EQ(VxLoadResourceForm(none, 105), kErrReadFileFail);
    EXPECT_EQ(none.GetSheetCount(), 0);
}

// --- tables from library sheets -----------------------------------------------------------

// Reads the source as a library document; the pictures come from its text.
struct SourceLibrary {
    // The expanded text is kept in xml beside the document because the table builders need both:
    // the document for the sheets and the text for the pictures. EXPECT is used here since a
    // constructor cannot hold the return that ASSERT needs.
    explicit SourceLibrary(const std::u16string& source) {
        std::u16string why;
        EXPECT_EQ(VxExpandResourceSource(source, xml, &why), 0);
        EXPECT_EQ(VxReadDocumentXml(document, xml), 0);
    }
    VxDocument document{false};
    std::u16string xml;
};

constexpr std::u16string_view kMonoChecker = u"<bitmap>#.#.#.#. .#.#.#.# #.#.#.#. .#.#.#.# #.#.#.#. .#.#.#.# #.#.#.#. .#.#.#.#</bitmap>";

TEST(PatternTableTest, OnlyASingleEightByEightLineWithAPictureMakesABrush) {
    // A closed 8 x 8 square written as x,y,kind points: 6 starts the figure, 2 draws a line, and 3
    // draws a line and closes it.
    const std::u16string line8 = u"<line points=\"0,0,6 8,0,2 8,8,2 0,8,3\">" + std::u16string(kMonoChecker) + u"</line>";
    SourceLibrary lib(u"<vx>"
                      u"<sheet name=\"brush\">" + line8 + u"</sheet>"
                      u"<sheet name=\"two units\">" + line8 + u"<line points=\"0,0,6 1,1,2\"/></sheet>"
                      u"<sheet name=\"no picture\"><line points=\"0,0,6 8,0,2 8,8,2 0,8,3\"/></sheet>"
                      u"<sheet name=\"a shape\"><rect bounds=\"0,0,8,8\">" + std::u16string(kMonoChecker) +
                      u"</rect></sheet>"
                      u"<sheet name=\"nine wide\"><line points=\"0,0,6 9,0,2 9,8,2 0,8,3\">" + std::u16string(kMonoChecker) +
                      u"</line></sheet>"
                      u"</vx>");
    const auto table = VxMakePatternTable(lib.document, VxSheetPictures(lib.xml));
    ASSERT_EQ(table.size(), 6u);
    EXPECT_EQ(table[1].kind, VxPatternInfo::Kind::Brush);
    // The first row "#.#.#.#." is 01010101 with "#" as 0, hence 0x55; the second row starts with
    // "." and gives 0xAA.
    EXPECT_EQ(table[1].rows[0], 0x55);
    EXPECT_EQ(table[1].rows[1], 0xAA);
    // Each of these sheets breaks one condition for a brush: a second unit, no picture, a rect
    // instead of a line, or a width of 9. They still get an entry, as tiles, so pattern numbers
    // keep matching sheet positions.
    for (int i = 2; i <= 5; ++i) {
        EXPECT_EQ(table[i].kind, VxPatternInfo::Kind::Tile) << i;
        EXPECT_EQ(table[i].sheet, lib.document.GetSheet(i - 1));
    }
}

TEST(CursorTableTest, PixelsInTheBackColourAreTransparentWhiteStaysWhiteTheRestBlack) {
    // 32 x 32: row 0 is magenta, white, blue, then magenta; every other row magenta.
    std::u16string rows = u"DFC" + std::u16string(29, u'D');
    // Adds the other 31 rows, each after a blank, which ends the row before it.
    for (int y = 1; y < 32; ++y) rows += u" " + std::u16string(32, u'D');
    SourceLibrary lib(u"<vx><sheet name=\"c\"><rect bounds=\"10,20,42,52\" origin=\"13.4,21.6\" "
                      u"backcolor=\"$FF00FF\"><bitmap colors=\"16\">" + rows + u"</bitmap></rect></sheet>"
                      u"<sheet name=\"too small\"><rect bounds=\"0,0,16,16\"/></sheet>"
                      u"<sheet name=\"empty\"/>"
                      u"<sheet name=\"hot spot outside\"><rect bounds=\"0,0,32,32\" origin=\"100,-5\" "
                      u"backcolor=\"$FF00FF\"><bitmap colors=\"16\">" + rows + u"</bitmap></rect></sheet></vx>");
    const auto table = VxMakeCursorTable(lib.document, VxSheetPictures(lib.xml));
    ASSERT_EQ(table.size(), 4u);
    // The origin (100, -5) is far off the 32 x 32 image, so it is limited to the range 0 to 31 on
    // both axes.
    EXPECT_EQ(table[3].hotX, 31) << "kept on the image";
    EXPECT_EQ(table[3].hotY, 0);
    const VxCursorImage& c = table[0];
    EXPECT_EQ(c.moduleCursor, 0);
    // 0x9F is 10011111: only pixels 1 (white) and 2 (blue) differ from the back colour and are
    // opaque. In the other plane 0x40 is 01000000, so pixel 1 stays white and the blue pixel turns
    // black.
    EXPECT_EQ(c.andPlane[0], 0x9F) << "pixels 1 and 2 are not transparent";
    EXPECT_EQ(c.xorPlane[0], 0x40) << "pixel 1 is white";
    EXPECT_EQ(c.andPlane[4], 0xFF);
    // The bounds start at (10, 20), so the origin (13.4, 21.6) lies at (3.4, 1.6) on the image and
    // rounds to (3, 2).
    EXPECT_EQ(c.hotX, 3) << "origin relative to the bounds, rounded";
    EXPECT_EQ(c.hotY, 2);
    EXPECT_EQ(table[1].moduleCursor, 101) << "a sheet that breaks the rules keeps its number with the stand-in";
    EXPECT_EQ(table[2].moduleCursor, 101);
}

// --- handle images and line types ---------------------------------------------------------

TEST(HandleImageTest, SeventeenImagesBetweenFiveAndThirteenPixels) {
    for (int i = 0; i < kVxHandleImageCount; ++i) {
        const VxPixels& image = VxHandleImage(i);
        EXPECT_GE(image.width, 5) << i;
        EXPECT_LE(image.width, 13) << i;
        EXPECT_EQ(image.width, image.height) << i;
        EXPECT_EQ(image.pixels.size(), static_cast<std::size_t>(image.width * image.height)) << i;
    }
    // An index outside the table gives an empty image, so a caller can test Empty() instead of
    // checking the range first.
    EXPECT_TRUE(VxHandleImage(-1).Empty());
    EXPECT_TRUE(VxHandleImage(kVxHandleImageCount).Empty());
    // Kind 2 is drawn with white transparent: its corners are white.
    EXPECT_EQ(VxHandleImage(2).At(0, 0), 0xFFFFFF);
}

TEST(LineTypeTest, DashValuesOfTheTable) {
    const struct {
        int type;
        std::vector<int> dashes;
    } cases[] = {
        {0, {}}, {1, {}}, {2, {18, 6}}, {4, {9, 6, 3, 6}}, {5, {9, 3, 3, 3, 3, 3}}, {15, {1, 1}}, {16, {}}, {-1, {}},
    };
    for (const auto& c : cases) {
        int out[kVxMaxDashValues] = {};
        // Returns how many values were written to out, which needs room for kVxMaxDashValues.
        // Types without dashes and numbers outside the 16-entry table both return 0, so 16 and -1
        // look the same as type 0.
        const int n = VxLineTypeDashes(c.type, out);
        EXPECT_EQ(std::vector<int>(out, out + n), c.dashes) << "line type " << c.type;
    }
    EXPECT_EQ(VxLineTypeTable().size(), 16u);
}

}  // namespace
