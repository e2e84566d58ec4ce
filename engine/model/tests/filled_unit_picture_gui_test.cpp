// Pictures of filled units: code 53 loads, reloads and removes the picture with its
// inverse, a unit without size takes the picture's size, and the picture attributes in
// both file forms (documents of version 460 hold none that are read).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/model/tests/unit_fixture.h"
#include "engine/model/vx_binary_cursor.h"
#include "engine/model/vx_picture.h"
#include "engine/model/vx_shape.h"
#include "engine/model/vx_string_buffer.h"
#include "engine/model/vx_xml.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// A 3 x 2 bitmap written as a BMP file into the folder.
fs::path WriteBmp(const fs::path& folder, const char* name) {
    kv::draw::Bitmap b;
    // Width and height differ, so the size checks of 3 and 2 would notice the two being swapped.
    b.Create(3, 2);
    b.SetPixel(0, 0, kv::draw::Rgb(255, 0, 0));
    const std::vector<std::uint8_t> bytes = BitmapToBmpBytes(b);
    const fs::path path = folder / name;
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before the path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
}

// Gives each test a fresh shape in a document placed, by name only, in a temporary folder that
// holds a.bmp. The process id in the folder name keeps test processes running at the same time
// from deleting each other's files.
class FilledPictureTest : public testing::SheetFixture {
protected:
    void SetUp() override {
        SheetFixture::SetUp();
        folder = fs::temp_directory_path() / ("filled_picture_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        WriteBmp(folder, "a.bmp");
        // No doc.vxd is written. The name alone ties the document to the folder, which is what
        // lets the tests name the picture simply as a.bmp.
        doc.SetFileName(std::u16string(u"") + (folder / "doc.vxd").u16string());
        shape = Insert(new VxShape(&doc));
    }
    void TearDown() override { fs::remove_all(folder); }

    // Reduces the stored name to its last path component, so the checks do not depend on where the
    // temporary folder lies. If GetPicture leaves the optional empty, the result is "(none)".
    std::u16string FileNameOf(const VxFilledUnit& unit) const {
        std::optional<std::u16string> name;
        unit.GetPicture(name);
        return name ? fs::path(*name).filename().u16string() : u"(none)";
    }

    fs::path folder;
    VxShape* shape = nullptr;
};

TEST_F(FilledPictureTest, LoadingSizesAnEmptyUnitAndUndoRestores) {
    shape->SetPicture(u"a.bmp");
    ASSERT_NE(shape->Picture(), nullptr);
    EXPECT_EQ(FileNameOf(*shape), u"a.bmp");
    EXPECT_EQ(shape->Right() - shape->Left(), 3) << "a unit without size takes the picture's size";
    EXPECT_EQ(shape->Bottom() - shape->Top(), 2);
    EXPECT_TRUE(shape->IsFilled()) << "a picture fills even without pattern";

    // With bounds of 50 x 40 in place, the second load of the same 3 x 2 picture must leave the
    // right edge at 50.
    shape->SetBounds(0, 0, 50, 40);
    shape->SetPicture(u"a.bmp");
    EXPECT_EQ(shape->Right(), 50) << "a unit with a size keeps it";

    // An absent name removes the picture, unlike an empty string, which reloads it.
    shape->SetPicture(std::nullopt);
    EXPECT_EQ(shape->Picture(), nullptr);
    doc.Undo();
    EXPECT_EQ(FileNameOf(*shape), u"a.bmp") << "undo loads the previous file again";

    shape->SetPictureData(shape->Picture()->GetData());
    EXPECT_EQ(FileNameOf(*shape), u"(none)") << "a picture made from data has no file name";
    shape->SetPicture(u"a.bmp");
    // The undo step goes by file name. The replaced picture was made from data and had none, so
    // undo ends with no picture instead of bringing the data back.
    doc.Undo();
    EXPECT_EQ(shape->Picture(), nullptr) << "undo removes a picture whose previous one had no file";
}

TEST_F(FilledPictureTest, FilesThatCannotBeLoadedLeaveNoPicture) {
    const struct {
        const char* name;
        std::u16string file;
    } cases[] = {{"missing file", u"missing.bmp"}, {"outside the trusted folders", u"/etc/passwd"}};
    // The order of the cases matters: the last name tried is the one that the undo and the written
    // attribute further down are checked against.
    for (const auto& c : cases) {
        shape->SetPicture(c.file);
        EXPECT_EQ(shape->Picture(), nullptr) << c.name;
        EXPECT_EQ(shape->Right(), 0) << c.name;
    }
    shape->SetPicture(u"a.bmp");
    doc.Undo();
    EXPECT_EQ(shape->Picture(), nullptr) << "undo names the file that could not be loaded again";
    VxXmlNode node(u"rect");
    shape->WriteXmlAttributes(node);
    // The picture is looked up as the last attribute written, so an attribute written after it
    // would break this check.
    EXPECT_EQ(*node.Attribute(node.AttributeCount() - 1)->Text(), u"/etc/passwd")
        << "and keeps it for saving, unread";
    shape->SetPicture(u"a.bmp");
    shape->SetPicture(u"");
    EXPECT_EQ(FileNameOf(*shape), u"a.bmp") << "an empty name reloads from the picture's file";
}

TEST_F(FilledPictureTest, PicturesInBothFileForms) {
    shape->SetPictureData(u"");
    EXPECT_EQ(shape->Picture(), nullptr) << "an empty picture is not kept";
    shape->SetPicture(u"a.bmp");
    VxXmlNode node(u"rect");
    shape->WriteXml(node);
    VxStringBuffer buffer;
    shape->WriteBinary(buffer);
    // A picture made from data has no file name to write, so this node has to carry the picture
    // itself.
    auto embedded = std::make_unique<VxShape>(&doc);
    embedded->SetPictureData(shape->Picture()->GetData());
    VxXmlNode dataNode(u"rect");
    embedded->WriteXml(dataNode);

    VxShape fromXml(&doc), fromBinary(&doc), fromData(&doc);
    ASSERT_EQ(fromXml.LoadFromXml(node), 0);
    VxBinaryCursor cursor(buffer.Text());
    ASSERT_EQ(fromBinary.ReadBinary(cursor), 0);
    ASSERT_EQ(fromData.LoadFromXml(dataNode), 0);
    EXPECT_EQ(FileNameOf(fromXml), u"a.bmp");
    EXPECT_EQ(FileNameOf(fromBinary), u"a.bmp");
    ASSERT_NE(fromData.Picture(), nullptr);
    EXPECT_EQ(fromData.Picture()->GetWidth(), 3);

    VxXmlNode missing(u"rect");
    // This path does not load here, yet reading still returns 0: a picture that is absent is not a
    // reading error.
    missing.AddStringAttr(u"picture", u"C:\\panels\\logo.bmp");
    VxShape unloaded(&doc);
    ASSERT_EQ(unloaded.LoadFromXml(missing), 0);
    EXPECT_EQ(unloaded.Picture(), nullptr);
    VxXmlNode again(u"rect");
    unloaded.WriteXmlAttributes(again);
    // Everything else in this unit is at its default and is left out, so the picture is the only
    // attribute.
    ASSERT_EQ(again.AttributeCount(), 1);
    EXPECT_EQ(*again.Attribute(0)->Text(), u"C:\\panels\\logo.bmp") << "a picture that cannot be loaded here is kept";
    unloaded.SetPicture(std::nullopt);
    VxXmlNode removed(u"rect");
    unloaded.WriteXmlAttributes(removed);
    EXPECT_EQ(removed.AttributeCount(), 0) << "until the picture is removed";

    // The version is changed last because the shapes above share this document. The same node gave
    // a picture earlier, so the version alone accounts for the missing one.
    doc.SetVersion(460);
    VxShape old(&doc);
    ASSERT_EQ(old.LoadFromXml(node), 0);
    EXPECT_EQ(old.Picture(), nullptr) << "version 460 ignores picture attributes";
}

}  // namespace
}  // namespace vx
