// Picture file names in saved documents: a document's first save and a Save As write them
// relative to the file being written, so the document reloaded from there paints its
// pictures; a document without a file keeps them absolute.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/document/vx_document.h"
#include "engine/document/vx_document_commands.h"
#include "engine/document/vx_document_io.h"
#include "engine/document/vx_document_paint.h"
#include "engine/model/vx_clipboard.h"
#include "engine/model/vx_graph_driver.h"
#include "engine/model/vx_path.h"
#include "engine/model/vx_picture.h"
#include "engine/model/vx_shape.h"
#include "engine/model/vx_system_params.h"
#include "engine/model/vx_unit_factory.h"
#include "engine/script/vx_script_members.h"
#include "tests/support/test_files.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
constexpr kv::draw::Color kGreen = kv::draw::Rgb(0, 200, 0), kGrey = kv::draw::Rgb(100, 100, 100);

struct PathCase {
    const char* name;
    const char* picture;   // below the test folder
    const char* firstSave;  // below the test folder
    const char* saveAs;     // below the test folder; none: saved once
};

const PathCase kCases[] = {
    {"FirstSaveBesideThePicture", "p/green.bmp", "p/doc.tbl", nullptr},
    {"FirstSaveBelowThePicture", "p/green.bmp", "p/sub/doc.tbl", nullptr},
    {"FirstSaveAboveThePicture", "p/sub/green.bmp", "p/doc.tbl", nullptr},
    {"SaveAsIntoTheParentFolder", "p/a/green.bmp", "p/a/doc.tbl", "p/doc.tbl"},
    {"SaveAsIntoASiblingFolder", "p/a/green.bmp", "p/a/doc.tbl", "p/b/doc.tbl"},
    {"SavedIntoAFolderWithBlanksAndChinese", "p/green.bmp", "p/图 片 夹/doc.tbl", nullptr},
    {"BinaryFormSavedBelowThePicture", "p/green.bmp", "p/sub/doc.bin", nullptr},
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class PicturePaths : public ::testing::TestWithParam<PathCase> {
protected:
    void SetUp() override {
        SystemParams().showInVisible = false;
        // The pictures sit beside, above or below the documents: all of it is trusted.
        AddVxTrustedFolder(dir.path().u16string() + u"/");
    }
    void TearDown() override {
        ClearVxTrustedFolders();
        SystemParams().showInVisible = true;
    }
    std::u16string Path(const char* relative) const { return (dir.path() / fs::u8path(relative)).u16string(); }
    void WritePicture(const char* relative) const {
        kv::draw::Bitmap green;
        green.Create(20, 20, kGreen);
        const std::vector<std::uint8_t> bytes = BitmapToBmpBytes(green);
        kv::test::WriteFile(fs::path(Path(relative)), bytes.data(), bytes.size());
    }
    // A new, unnamed document with one shape showing the picture named absolutely.
    void Build(VxDocument& doc, const char* picture) const {
        doc.FileFields().paperVisible = false;
        VxSheet* sheet = doc.AddSheet(u"main");
        doc.SetActiveSheet(sheet);
        auto* shape = static_cast<VxShape*>(VxCreateUnit(doc, sheet, u"rect", 10, 10, 20, 20));
        ASSERT_NE(shape, nullptr);
        shape->SetPicture(Path(picture));
        ASSERT_NE(shape->Picture(), nullptr);
    }
    // The reloaded document has the picture and paints it.
    static void ExpectPicturePainted(VxDocument& doc, const std::string& what) {
        ASSERT_EQ(doc.GetSheetCount(), 1) << what;
        ASSERT_EQ(doc.GetSheet(0)->UnitCount(), 1) << what;
        auto* shape = static_cast<VxFilledUnit*>(doc.GetSheet(0)->UnitAt(0));
        ASSERT_NE(shape->Picture(), nullptr) << what << ": the picture was not found again";
        doc.FileFields().paperVisible = false;
        kv::draw::Bitmap target;
        ASSERT_TRUE(target.Create(60, 40, kGrey));
        VxGraphics dc(target);
        doc.PaintTo(dc, nullptr);
        EXPECT_EQ(target.GetPixel(20, 20), kGreen) << what;
    }

    kv::test::TempDir dir{"vx_picture_paths"};
};

TEST_P(PicturePaths, ReloadedDocumentPaintsThePicture) {
    const PathCase& c = GetParam();
    WritePicture(c.picture);
    VxDocument doc(true);
    Build(doc, c.picture);
    const char* saved = c.saveAs ? c.saveAs : c.firstSave;
    fs::create_directories(fs::path(Path(c.firstSave)).parent_path());
    fs::create_directories(fs::path(Path(saved)).parent_path());
    ASSERT_TRUE(VxSaveDocumentFile(doc, Path(c.firstSave)));
    if (c.saveAs) {
        ASSERT_TRUE(VxSaveDocumentFile(doc, Path(c.saveAs)));
    }
    EXPECT_EQ(doc.FileName(), Path(saved));
    VxDocument reloaded(true);
    ASSERT_EQ(VxLoadDocumentFile(reloaded, Path(saved), false), 0);
    ExpectPicturePainted(reloaded, c.name);
}

INSTANTIATE_TEST_SUITE_P(Cases, PicturePaths, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The buffer text of a document without a file names the picture absolutely.
TEST_F(PicturePaths, BufferOfAnUnnamedDocumentKeepsThePictureAbsolute) {
    WritePicture("p/green.bmp");
    VxDocument doc(true);
    Build(doc, "p/green.bmp");
    const std::u16string text = VxSaveDocumentBuffer(doc);
    EXPECT_NE(text.find(u"picture=\"" + Path("p/green.bmp") + u"\""), std::u16string::npos);
    std::string bytes = "\xFF\xFE";
    for (char16_t ch : text) {
        bytes.push_back(static_cast<char>(ch & 0xFF));
        bytes.push_back(static_cast<char>(ch >> 8));
    }
    VxDocument reloaded(true);
    ASSERT_EQ(VxLoadDocumentBuffer(reloaded, bytes), 0);
    ExpectPicturePainted(reloaded, "buffer");
}

// A unit copied from a saved document and pasted into one saved in another folder shows
// the same picture: the clipboard names it fully, not relative to the first document.
TEST_F(PicturePaths, APastedUnitKeepsItsPictureInADocumentElsewhere) {
    WritePicture("p/a/green.bmp");
    VxDocument source(true);
    Build(source, "p/a/green.bmp");
    fs::create_directories(fs::path(Path("p/b")));
    ASSERT_TRUE(VxSaveDocumentFile(source, Path("p/a/doc.tbl")));
    CopyUnitsToClipboard(VxScriptUnitText(*source.GetSheet(0)->UnitAt(0)));
    VxDocument target(true);
    VxSheet* sheet = target.AddSheet(u"main");
    target.SetActiveSheet(sheet);
    ASSERT_TRUE(VxSaveDocumentFile(target, Path("p/b/doc.tbl")));
    ASSERT_TRUE(VxPasteFromClipboard(target));
    ASSERT_EQ(sheet->UnitCount(), 1);
    sheet->UnitAt(0)->MoveTo(10, 10);
    ExpectPicturePainted(target, "pasted");
}

}  // namespace
}  // namespace vx
