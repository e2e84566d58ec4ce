// The control on the desktop's clipboard: a copy offers the units in their sheet's order
// and a picture of the selection, texts come back in their three forms, units, texts and
// pictures that another program put there paste, and what cannot be read pastes nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "engine/api/window.h"
#include "engine/document/vx_document.h"
#include "engine/document/vx_document_clipboard.h"
#include "engine/document/vx_document_commands.h"
#include "engine/model/vx_clipboard.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_filled_unit.h"
#include "engine/model/vx_path.h"
#include "engine/model/vx_picture.h"
#include "engine/model/vx_unit_factory.h"
#include "platform/imaging/image_codec.h"
#include "tests/support/test_files.h"

namespace vx {
namespace {

// Units travel under this type as UTF-16 text, low byte first, which is how Utf16() builds the
// broken ones offered below.
constexpr char kUnitsMime[] = "application/x-vectrel-units";

// Each UTF-16 unit is cut down to one char, so this only suits ASCII text such as the error
// messages compared here.
std::string Narrow(std::u16string_view s) { return std::string(s.begin(), s.end()); }

// Keeps the messages in the order they arrive, so a test can compare the whole list and notice an
// extra report as well as a lacking one.
struct Errors : VxControlEvents {
    std::vector<std::string> heard;
    void OnError(std::u16string_view text) override { heard.push_back(Narrow(text)); }
};

// Writes the low byte of each unit first, with no byte order mark and no terminator: u"<" becomes
// 3C 00.
QByteArray Utf16(std::u16string_view text) {
    QByteArray bytes;
    for (char16_t c : text) bytes.append(char(c & 0xFF)), bytes.append(char(c >> 8));
    return bytes;
}

// What another program puts on the clipboard: one type of data.
void OfferFromElsewhere(const char* mime, const QByteArray& bytes) {
    // The clipboard takes ownership of the object in setMimeData, so it must come from new and
    // must not be deleted here.
    auto* data = new QMimeData;
    data->setData(mime, bytes);
    QGuiApplication::clipboard()->setMimeData(data);
}

// Gives each test two shown controls with the same empty 400 x 300 sheet. Tests copy from source
// and paste into target, so what arrives can only have come through the clipboard.
class DesktopClipboard : public ::testing::Test {
protected:
    void SetUp() override {
        for (auto* c : {&source, &target}) {
            *c = std::make_unique<VxControl>();
            (*c)->resize(400, 300);
            (*c)->show();
            // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs on a
            // control that did not load.
            ASSERT_EQ((*c)->Design(u""), 0);
            ASSERT_EQ((*c)->LoadFromBuffer(u"<vx version=\"723\" range=\"0,0,400,300\" backcolor=\"$FFFFFF\">"
                                           u"<sheet name=\"main\"/></vx>"),
                      0);
            (*c)->Document()->FileFields().paperVisible = false;
            (*c)->Document()->ScrollTo(0, 0);
        }
        // Only target is listened to; an error raised by source would not show up in errors.heard.
        target->SetListener(&errors);
        // Delivers the events left pending by resize and show before the test body starts.
        QApplication::processEvents();
    }
    // The clipboard is shared by the whole process, so what one test leaves there would otherwise
    // be seen by the next.
    void TearDown() override { QGuiApplication::clipboard()->clear(); }
    VxSheet& Sheet(VxControl& c) { return *c.ActiveSheet(); }
    // The new unit is already on the control's active sheet when this returns. The cast is
    // unchecked and relies on "rect" making a VxFilledUnit.
    VxFilledUnit* Rect(VxControl& c, const char16_t* name, double l, double t, double w, double h, int32_t color) {
        auto* u = static_cast<VxFilledUnit*>(VxCreateUnit(*c.Document(), &Sheet(c), u"rect", l, t, w, h));
        u->StoreName(name);
        u->SetBackColor(color);
        u->SetLineType(0);
        return u;
    }

    std::unique_ptr<VxControl> source, target;
    Errors errors;
};

TEST_F(DesktopClipboard, ACopyOffersTheUnitsInSheetOrderAndAPictureOfTheSelection) {
    VxUnit* a = Rect(*source, u"a", 10, 10, 30, 20, 0x0000FF);
    // The fractional edges are deliberate test input: right is 60.5 + 20 = 80.5 and bottom is 40 +
    // 20.25 = 60.25, which must widen to 81 and 61 in the picture.
    VxUnit* b = Rect(*source, u"b", 60.5, 40, 20, 20.25, 0x00FF00);
    Sheet(*source).ClearSelection();
    // Selected in reverse, b before a, so that selection order and sheet order give different
    // strings below.
    Sheet(*source).Select(b);
    Sheet(*source).Select(a);
    source->CopyToClipboard();

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat(kUnitsMime));
    EXPECT_TRUE(data->hasFormat("image/png"));
    const std::u16string units = *ReadClipboardUnits();
    EXPECT_EQ(units, VxSaveUnitToString(*a) + VxSaveUnitToString(*b)) << "z-order, not selection order";

    // The picture covers the selection's whole pixels, 10..81 by 10..61, on the back colour.
    const QByteArray png = data->data("image/png");
    kv::imaging::RgbImage image;
    ASSERT_TRUE(kv::imaging::DecodeImage(reinterpret_cast<const uint8_t*>(png.constData()), size_t(png.size()), image).ok());
    // 81 - 10 = 71 wide and 61 - 10 = 51 high.
    EXPECT_EQ(image.width, 71);
    EXPECT_EQ(image.height, 51);
    // Picture pixels are offset by the selection's corner at 10,10: pixel 5,5 is sheet point 15,15
    // inside a, 60,40 is 70,50 inside b, and 60,5 is 70,15, right of a and above b.
    EXPECT_EQ(image.Pixel(5, 5), 0x0000FFu) << "a";
    EXPECT_EQ(image.Pixel(60, 40), 0x00FF00u) << "b";
    EXPECT_EQ(image.Pixel(60, 5), 0xFFFFFFu) << "the back colour between them";

    // The other control pastes the same units as one undo step.
    EXPECT_TRUE(target->CanPaste());
    target->PasteFromClipboard();
    ASSERT_EQ(Sheet(*target).UnitCount(), 2);
    EXPECT_EQ(Sheet(*target).UnitAt(0)->Name(), u"a");
    EXPECT_EQ(Sheet(*target).UnitAt(1)->Name(), u"b");
    EXPECT_EQ(Sheet(*target).Selection().size(), 2u);
    // A single Undo has to remove both units, which proves the paste was not recorded unit by
    // unit.
    target->Undo();
    EXPECT_EQ(Sheet(*target).UnitCount(), 0);
    EXPECT_TRUE(errors.heard.empty());
}

TEST_F(DesktopClipboard, TextsComeBackInEveryFormAndPicturesFromElsewherePasteAsShapes) {
    CopyTextToClipboard(u"中文 text");
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdU16String(), u"中文 text");
    // Both byte forms are expected in GBK, while the clipboard's own text stays Unicode.
    EXPECT_EQ(ActiveClipboard().ByteData(kClipText), kv::gbk::FromUtf16(u"中文 text"));
    EXPECT_EQ(ActiveClipboard().ByteData(kClipOemText), kv::gbk::FromUtf16(u"中文 text"));

    // Plain text from another program can be pasted, as a text.
    QGuiApplication::clipboard()->setText(QStringLiteral("外来"));
    EXPECT_TRUE(VxCanPaste());
    EXPECT_EQ(ReadClipboardText(), u"外来");
    target->PasteFromClipboard();
    ASSERT_EQ(Sheet(*target).UnitCount(), 1);
    EXPECT_EQ(Sheet(*target).UnitAt(0)->ClassId(), kClassText);

    kv::imaging::RgbImage image;
    image.width = 4, image.height = 3;
    // 4 x 3 pixels of three bytes each, all of one grey.
    image.rgb.assign(4 * 3 * 3, 90);
    std::vector<uint8_t> png;
    ASSERT_TRUE(kv::imaging::EncodePng(image, png));
    OfferFromElsewhere("image/png", QByteArray(reinterpret_cast<const char*>(png.data()), qsizetype(png.size())));
    EXPECT_TRUE(target->CanPaste());
    target->PasteFromClipboard();
    // The text pasted before is still there at index 0, so the picture's shape is at index 1.
    ASSERT_EQ(Sheet(*target).UnitCount(), 2);
    auto* shape = dynamic_cast<VxFilledUnit*>(Sheet(*target).UnitAt(1));
    ASSERT_NE(shape, nullptr);
    ASSERT_NE(shape->Picture(), nullptr);
    EXPECT_EQ(shape->Picture()->GetWidth(), 4);
    EXPECT_TRUE(errors.heard.empty());
}

TEST_F(DesktopClipboard, WhatCannotBeReadPastesNothing) {
    // One unit is there beforehand, so a failed paste that removed or replaced content would show
    // as well as one that added some.
    Rect(*target, u"kept", 0, 0, 10, 10, 0);
    struct Case {
        const char* name;
        const char* mime;
        QByteArray bytes;
        // Judged by the type on offer and not by the bytes: unreadable data of a known type still
        // gives true, and the failure appears only when pasting.
        bool canPaste;
        const char* error;  // reported through OnError, or null
    };
    // 33 bytes are the 8-byte signature plus a whole IHDR chunk of 4 + 4 + 13 + 4. The head fills
    // 29 of them and the last four, the checksum's place, stay zero. 0x4E20 is 20000.
    std::string huge(33, '\0');  // a PNG header claiming 20000 x 20000
    const unsigned char head[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                  0, 0, 0x4E, 0x20, 0, 0, 0x4E, 0x20, 8, 2, 0, 0, 0};
    huge.replace(0, sizeof head, reinterpret_cast<const char*>(head), sizeof head);
    // In the cut-off case the first rect is complete, yet it must not be pasted either: the text
    // is taken whole or not at all. The huge header contains zero bytes, so its length is passed
    // explicitly.
    const Case cases[] = {
        {"units that are no XML", kUnitsMime, Utf16(u"just words"), true, "read file fail."},
        {"units cut off half way", kUnitsMime, Utf16(u"<rect name=\"x\" bounds=\"1,1,5,5\"/><rect name=\"y\" bou"), true,
         "read file fail."},
        {"a corrupt PNG", "image/png", QByteArray("\x89PNG\r\n\x1A\nbroken"), true, "read file fail."},
        {"a PNG of 20000 x 20000", "image/png", QByteArray(huge.data(), qsizetype(huge.size())), true, "read file fail."},
        {"unknown types only", "application/x-other", QByteArray("data"), false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the comparison below demands exactly one message, or none for
        // an unknown type.
        errors.heard.clear();
        OfferFromElsewhere(c.mime, c.bytes);
        EXPECT_EQ(target->CanPaste(), c.canPaste);
        target->PasteFromClipboard();
        EXPECT_EQ(Sheet(*target).UnitCount(), 1);
        EXPECT_EQ(errors.heard, c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{});
    }
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(target->CanPaste());
    target->PasteFromClipboard();
    EXPECT_EQ(Sheet(*target).UnitCount(), 1);
}

// The picture is looked up when the unit is pasted, so the folder list in force at that moment
// decides whether it appears, not the one in force at the copy.
TEST_F(DesktopClipboard, PastedUnitsReachPicturesOnlyInTrustedFolders) {
    kv::test::TempDir dir("vx_clip_pictures");
    kv::imaging::RgbImage image;
    image.width = 2, image.height = 2;
    // 2 x 2 pixels of three bytes each make the 12.
    image.rgb.assign(12, 30);
    std::vector<uint8_t> png;
    ASSERT_TRUE(kv::imaging::EncodePng(image, png));
    const std::filesystem::path file = dir.path() / "pic.png";
    kv::test::WriteFile(file, png.data(), png.size());
    // The folder is listed before SetPicture, which has to load the file for the copy to have a
    // picture at all.
    AddVxTrustedFolder(dir.path().u16string());
    VxFilledUnit* shape = Rect(*source, u"p", 10, 10, 20, 20, 0);
    ASSERT_EQ(shape->SetPicture(dir.path().u16string() + u"/pic.png"), 0);
    ASSERT_NE(shape->Picture(), nullptr);
    Sheet(*source).ClearSelection();
    Sheet(*source).Select(shape);
    source->CopyToClipboard();

    target->PasteFromClipboard();
    ASSERT_EQ(Sheet(*target).UnitCount(), 1);
    EXPECT_NE(static_cast<VxFilledUnit*>(Sheet(*target).UnitAt(0))->Picture(), nullptr) << "trusted";

    // The clipboard is left as it was, so the folder list is the only difference between the two
    // pastes. The second still adds its unit, but without the picture.
    ClearVxTrustedFolders();
    target->PasteFromClipboard();
    ASSERT_EQ(Sheet(*target).UnitCount(), 2);
    EXPECT_EQ(static_cast<VxFilledUnit*>(Sheet(*target).UnitAt(1))->Picture(), nullptr) << "outside the trusted folders";
}

}  // namespace
}  // namespace vx
