/*
 * Checks pictures along their whole path: created from data text, a bitmap or a file, decoded,
 * drawn into a small target, and written back as XML or binary records. Most tests start from the
 * four-colour bitmap of Quad, whose BMP bytes serve as the expected data, while the format tests
 * wrap sample files with DataText. A recurring rule is that having data and having an image are
 * separate: bytes the decoder refuses are still held and returned by GetData, yet are not saved.
 */
#include "engine/model/vx_picture.h"
#include "engine/model/vx_string_buffer.h"
#include "engine/model/vx_xml.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace vx {
namespace {

using kv::draw::Bitmap;
using kv::draw::Color;
using kv::draw::Device;
using kv::draw::Rgb;

// Grey is the ground of the drawing targets and does not occur in Quad, so a grey pixel after
// drawing means that nothing was painted there.
constexpr Color kRed = Rgb(255, 0, 0), kGreen = Rgb(0, 255, 0), kBlue = Rgb(0, 0, 255), kWhite = Rgb(255, 255, 255),
                kGrey = Rgb(90, 90, 90);

// A 2 x 2 picture: red, green / blue, white.
Bitmap Quad() {
    Bitmap b;
    b.Create(2, 2);
    b.SetPixel(0, 0, kRed);
    b.SetPixel(1, 0, kGreen);
    b.SetPixel(0, 1, kBlue);
    b.SetPixel(1, 1, kWhite);
    return b;
}

// Gives two upper-case digits per byte, high half first, without the tag in front. Upper case
// matters, because the reader takes a lower-case d as 15.
std::u16string HexOf(const std::vector<std::uint8_t>& bytes) {
    std::u16string s;
    for (std::uint8_t b : bytes) {
        s.push_back(u"0123456789ABCDEF"[b >> 4]);
        s.push_back(u"0123456789ABCDEF"[b & 15]);
    }
    return s;
}

TEST(Picture, DataTextReadsBackIdentical) {
    const std::vector<std::uint8_t> bmp = BitmapToBmpBytes(Quad());
    // The text is two hex digits for the length of the tag, the tag itself and then the bytes.
    // Here 07 stands for the seven letters of TBitmap, so the digits start at index 9.
    const std::u16string text = u"07TBitmap" + HexOf(bmp);
    VxPicture pic(text);
    ASSERT_FALSE(pic.IsEmpty()) << pic.DecodeMessage();
    EXPECT_EQ(pic.GetWidth(), 2);
    EXPECT_EQ(pic.Image().GetPixel(0, 1), kBlue);
    EXPECT_EQ(pic.GetData(), text);

    // Line breaks anywhere in the digits, even inside a pair, are skipped.
    std::u16string broken = u"07TBitmap\r\n" + text.substr(9, 5) + u"\n" + text.substr(14);
    // The second break comes after five digits, that is after two whole pairs and half of the
    // third.
    VxPicture again(broken);
    EXPECT_EQ(again.Bytes(), bmp);
    EXPECT_EQ(again.GetData(), text);

    // A picture built from a bitmap stores that same BMP image.
    VxPicture fromBitmap(Quad());
    EXPECT_EQ(fromBitmap.GetData(), text);
}

TEST(Picture, DataTextEdgeCases) {
    struct Case {
        const char* name;
        std::u16string text;
        bool hasData;
        std::vector<std::uint8_t> bytes;
        std::u16string tag;
    };
    // The first two characters give the tag length in hex: 14 is 20, one above the limit, and 0A
    // asks for 10 letters where only 5 follow. Both leave no data at all, whereas a complete tag
    // without digits counts as data of zero bytes. In 424d the last digit reads as 15, so the
    // second byte becomes 4F.
    const Case cases[] = {
        {"tag only", u"07TBitmap", true, {}, u"TBitmap"},
        {"lower case reads as 15", u"07TBitmap424d", true, {0x42, 0x4F}, u"TBitmap"},
        {"odd digit count drops the last", u"04TGif4D5", true, {0x4D}, u"TGif"},
        {"tag longer than 19", u"14ABCDEFGHIJKLMNOPQRST00", false, {}, u""},
        {"tag cut off", u"0ATJPEG", false, {}, u""},
        {"one character", u"0", false, {}, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VxPicture pic(c.text);
        // None of these texts holds a usable image, so IsEmpty is true throughout and HasData
        // alone tells the cases apart.
        EXPECT_TRUE(pic.IsEmpty());
        EXPECT_EQ(pic.HasData(), c.hasData);
        EXPECT_EQ(pic.Bytes(), c.bytes);
        EXPECT_EQ(pic.Tag(), c.tag);
        EXPECT_EQ(pic.GetData().has_value(), c.hasData);
    }
    // Rejected bytes are kept and written back in upper case.
    EXPECT_EQ(VxPicture(u"07TBitmap424d").GetData(), u"07TBitmap424F");
    EXPECT_EQ(VxPicture(u"07TBitmap").GetData(), u"07TBitmap");
}

TEST(Picture, FilesGiveTagsByExtensionAndDecodeByContent) {
    struct Case {
        const char* name;
        std::u16string tag;
    };
    // The case of the extension does not matter, but its spelling does: jpg has its own tag while
    // jpeg falls back to TBitmap, as does a name without an extension. The dot in the folder x.y
    // is passed over.
    const Case cases[] = {{"a.JPG", u"TJPEGImage"}, {"a.jpeg", u"TBitmap"},  {"x.y/a.Ico", u"TIcon"},
                          {"a.wmf", u"TMetafile"},  {"a.EMF", u"TMetafile"}, {"a.gif", u"TGif"},
                          {"noext", u"TBitmap"}};
    const kv::test::TempDir temp("kv_picture_test");
    const std::filesystem::path& dir = temp.path();
    const std::vector<std::uint8_t> bmp = BitmapToBmpBytes(Quad());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PictureTagForFile(std::u16string(c.name, c.name + std::strlen(c.name))), c.tag);
    }
    // Both files hold BMP bytes under a JPEG name, so loading succeeds only if the content decides
    // the decoder.
    for (const char* name : {"p.JPG", "p.jpeg"}) {
        SCOPED_TRACE(name);
        const auto path = dir / name;
        // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
        // before the loads below.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), bmp.size());
        VxPicture kept, embedded;
        kept.LoadFromFile(path.u16string(), false);
        // With true the picture takes the bytes over and forgets the file name; with false it goes
        // on referring to the file.
        embedded.LoadFromFile(path.u16string(), true);
        EXPECT_FALSE(kept.IsEmpty());
        EXPECT_EQ(kept.FileName(), path.u16string());
        EXPECT_FALSE(embedded.IsEmpty());
        EXPECT_FALSE(embedded.FileName().has_value());
        EXPECT_EQ(embedded.Bytes(), bmp);

        // The next save writes the data of the embedded picture and the path of the other one.
        const std::u16string doc = (dir / "screen.tbl").u16string();
        // Each write gets a node of its own, because the checks count exactly one attribute.
        VxXmlNode keptNode(u"shape"), embeddedNode(u"shape"), absoluteNode(u"shape");
        kept.WriteXml(keptNode, doc, false);
        kept.WriteXml(absoluteNode, doc, true);
        embedded.WriteXml(embeddedNode, doc, false);
        ASSERT_EQ(keptNode.AttributeCount(), 1);
        EXPECT_EQ(keptNode.Attribute(0)->Name(), u"picture");
        // Document and picture share a folder, so the relative path is the bare file name.
        EXPECT_EQ(*keptNode.Attribute(0)->Text(), path.filename().u16string());
        ASSERT_EQ(absoluteNode.AttributeCount(), 1);
        EXPECT_EQ(*absoluteNode.Attribute(0)->Text(), path.u16string());
        ASSERT_EQ(embeddedNode.AttributeCount(), 1);
        EXPECT_EQ(embeddedNode.Attribute(0)->Name(), u"picturedata");
        EXPECT_EQ(*embeddedNode.Attribute(0)->Text(), *embedded.GetData());
    }
    // Data the decoder refused is not written.
    VxXmlNode refusedNode(u"shape");
    // The two bytes are the BMP signature with no header behind it, so there is data but no image.
    VxPicture(u"07TBitmap424D").WriteXml(refusedNode, u"", false);
    EXPECT_EQ(refusedNode.AttributeCount(), 0);
    VxPicture missing;
    missing.LoadFromFile((dir / "none.gif").u16string(), false);
    EXPECT_TRUE(missing.IsEmpty());
    // The tag comes from the name alone, so it is set even when the file cannot be read, and the
    // name is kept as well.
    EXPECT_EQ(missing.Tag(), u"TGif");
    EXPECT_TRUE(missing.FileName().has_value());
}

// Ties a 12 x 12 grey target to the owner settings that drive VxPicture::Draw. Tests use bounds
// smaller than the target so that pixels outside them can be checked too.
struct DrawFixture {
    Bitmap target;
    VxPictureOwner owner;
    explicit DrawFixture(int pattern, double right, double bottom, double angle = 0) {
        target.Create(12, 12, kGrey);
        owner.pattern = pattern;
        owner.backColor = kWhite;
        owner.right = right;
        owner.bottom = bottom;
        owner.angle = angle;
    }
    // The fill renderer draws the picture with the owner's region as the clip.
    void Draw(VxPicture& pic) {
        Device dc(target);
        kv::draw::Region clip =
            kv::draw::Region::FromRect({0, 0, static_cast<int>(owner.right), static_cast<int>(owner.bottom)});
        // Without the clip, tiles could run past the owner's right and bottom edges, and the
        // checks on those edges would not match real painting.
        dc.SelectClipRegion(&clip);
        pic.Draw(dc, owner);
    }
    Color At(int x, int y) const { return target.GetPixel(x, y); }
};

TEST(Picture, DrawsStretchedTiledOrCentred) {
    VxPicture pic(Quad());
    // Stretched to 4 x 4 with pattern 0: the white pixel is the key and stays transparent.
    DrawFixture keyed(0, 4, 4);
    // Each source pixel covers 2 x 2 target pixels, so (3, 1) shows source (1, 0) and (1, 3) shows
    // source (0, 1). The point (4, 0) lies just outside the bounds.
    keyed.Draw(pic);
    EXPECT_EQ(keyed.At(0, 0), kRed);
    EXPECT_EQ(keyed.At(3, 1), kGreen);
    EXPECT_EQ(keyed.At(1, 3), kBlue);
    EXPECT_EQ(keyed.At(3, 3), kGrey);
    EXPECT_EQ(keyed.At(4, 0), kGrey);
    // Pattern 254 stretches opaquely.
    DrawFixture opaque(254, 4, 4);
    opaque.Draw(pic);
    EXPECT_EQ(opaque.At(3, 3), kWhite);
    // Tiled from the top-left corner and cut at the right and bottom edges.
    DrawFixture tiled(255, 5, 3);
    // The source pixel is the position modulo 2: (2, 1) gives (0, 1), blue, and (4, 2) gives (0,
    // 0), red. Column 5 and row 3 are the first ones cut off.
    tiled.Draw(pic);
    EXPECT_EQ(tiled.At(4, 0), kRed);
    EXPECT_EQ(tiled.At(2, 1), kBlue);
    EXPECT_EQ(tiled.At(4, 2), kRed);
    EXPECT_EQ(tiled.At(5, 0), kGrey);
    EXPECT_EQ(tiled.At(0, 3), kGrey);
    // Centred at natural size; any other pattern.
    DrawFixture centred(1, 6, 6);
    // The margin is (6 - 2) / 2 = 2, so the picture covers 2 to 3 in both directions. Its white
    // pixel is painted here, unlike with pattern 0.
    centred.Draw(pic);
    EXPECT_EQ(centred.At(2, 2), kRed);
    EXPECT_EQ(centred.At(3, 3), kWhite);
    EXPECT_EQ(centred.At(1, 1), kGrey);
    EXPECT_EQ(centred.At(4, 4), kGrey);
    // An empty picture draws nothing.
    VxPicture empty;
    DrawFixture none(0, 4, 4);
    none.Draw(empty);
    EXPECT_EQ(none.At(0, 0), kGrey);
}

TEST(Picture, RotationLeavesTheBackgroundInTheFreeCorners) {
    Bitmap solid;
    solid.Create(8, 4, kRed);
    VxPicture pic(solid);
    DrawFixture quarter(0, 8, 4, 90);
    quarter.Draw(pic);
    ASSERT_FALSE(pic.Cache().IsNull());
    // A quarter turn swaps the sides, so the 8 x 4 picture needs a cache of 4 x 8.
    EXPECT_EQ(pic.Cache().Width(), 4);
    EXPECT_EQ(pic.Cache().Height(), 8);
    EXPECT_EQ(pic.Cache().GetPixel(2, 4), kRed);

    DrawFixture tilted(0, 8, 4, 45);
    // The same picture is drawn again at another angle, so the cache must be made anew and not
    // reused from the quarter turn. It is read only after Draw, which fills it.
    tilted.Draw(pic);
    const Bitmap& cache = pic.Cache();
    // The free corners of the cache carry the owner's white back colour. Pattern 0 then treats
    // white as transparent, which is why the target stays grey there.
    EXPECT_EQ(cache.GetPixel(0, 0), kWhite);
    EXPECT_EQ(cache.GetPixel(cache.Width() / 2, cache.Height() / 2), kRed);
    // The keyed corners show what was under the unit.
    EXPECT_EQ(tilted.At(0, 0), kGrey);
    EXPECT_EQ(tilted.At(4, 2), kRed);
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// A file that cannot be opened gives an empty vector and no error.
std::vector<std::uint8_t> Sample(const char* name) {
    std::ifstream in(std::string(KV_SOURCE_DIR) + "/platform/imaging/tests/data/" + name, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The text form that VxPicture reads, for any tag of up to 255 letters, since the length has two
// hex digits: TMetafile has nine letters and starts with 09.
std::u16string DataText(const std::u16string& tag, const std::vector<std::uint8_t>& bytes) {
    std::u16string s;
    s.push_back(u"0123456789ABCDEF"[tag.size() >> 4]);
    s.push_back(u"0123456789ABCDEF"[tag.size() & 15]);
    s += tag;
    for (std::uint8_t b : bytes) {
        s.push_back(u"0123456789ABCDEF"[b >> 4]);
        s.push_back(u"0123456789ABCDEF"[b & 15]);
    }
    return s;
}

// Every picture format the panels use is read from picture data text, and the text comes
// back identical; cut or damaged bytes leave an empty picture that still keeps its data.
TEST(PictureFormats, EachFormatDecodesAndBadBytesLeaveAnEmptyPicture) {
    const char* files[] = {"picture.bmp", "picture.jpg", "picture.png", "picture.gif",
                           "picture.ico", "picture.tif", "picture.jp2", "picture.j2k"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        const std::vector<std::uint8_t> bytes = Sample(file);
        ASSERT_GT(bytes.size(), 16u);
        // All formats go in under the tag TBitmap, so the decoder has to recognise them by their
        // bytes.
        const std::u16string text = DataText(u"TBitmap", bytes);
        VxPicture pic(text);
        ASSERT_FALSE(pic.IsEmpty()) << pic.DecodeMessage();
        EXPECT_GT(pic.GetWidth(), 0);
        EXPECT_EQ(pic.GetData(), text);

        // Only the first third is kept: the start of the file is intact, but most of the image is
        // gone.
        std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + bytes.size() / 3);
        VxPicture truncated(DataText(u"TBitmap", cut));
        EXPECT_TRUE(truncated.IsEmpty());
        EXPECT_FALSE(truncated.DecodeMessage().empty());
        EXPECT_EQ(truncated.Bytes(), cut);

        std::vector<std::uint8_t> damaged = bytes;
        // Changes every fifth byte and leaves the first four alone, so the damage lies behind the
        // start of the file. Whether such bytes still decode depends on the format, so only their
        // preservation is checked.
        for (std::size_t i = 4; i < damaged.size(); i += 5) damaged[i] ^= 0xA5;
        VxPicture garbled(DataText(u"TBitmap", damaged));  // decoded or refused, never a crash
        EXPECT_EQ(garbled.Bytes(), damaged);
    }
}

// Writes the lowest byte first: 30000 is 0x7530 and becomes 30 75 00 00. The vector must already
// reach four bytes past the position, since nothing is appended.
void PutLe32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST(PictureFormats, HugeDeclaredPicturesAreRefusedWithoutAllocating) {
    // A BMP header and a GIF screen declaring 30000 x 30000 pixels.
    std::vector<std::uint8_t> bmp = Sample("picture.bmp");
    // A BMP file has its width at byte 18 and its height at byte 22, four bytes each.
    PutLe32(bmp, 18, 30000);
    PutLe32(bmp, 22, 30000);
    std::vector<std::uint8_t> gif = Sample("picture.gif");
    // A GIF has its screen width at byte 6 and its height at byte 8, two bytes each with the low
    // one first, here 0x30 and 0x75.
    gif[6] = gif[8] = 30000 & 0xFF;
    gif[7] = gif[9] = 30000 >> 8;
    for (const auto* bytes : {&bmp, &gif}) {
        VxPicture pic(DataText(u"TBitmap", *bytes));
        // At four bytes a pixel the declared size would take 3.6 GB. The refusal has to give a
        // message and leave GetBitmap without an image too.
        EXPECT_TRUE(pic.IsEmpty());
        EXPECT_FALSE(pic.DecodeMessage().empty());
        EXPECT_TRUE(pic.GetBitmap().IsNull());
    }
}

TEST(PictureFormats, MetafilesAreRefusedWithAReason) {
    // Both arrays are bare headers without drawing records, enough for the kind of file to be
    // recognised.
    std::vector<std::uint8_t> wmf = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<std::uint8_t> emf(64, 0);
    emf[0] = 1;
    emf[40] = ' ';
    emf[41] = 'E';
    emf[42] = 'M';
    emf[43] = 'F';
    for (const auto* bytes : {&wmf, &emf}) {
        VxPicture pic(DataText(u"TMetafile", *bytes));
        EXPECT_TRUE(pic.IsEmpty());
        // Looking for the word separates this refusal from the one given for damaged bytes.
        EXPECT_NE(pic.DecodeMessage().find("metafile"), std::string::npos) << pic.DecodeMessage();
        // The bytes are kept as they came.
        EXPECT_EQ(pic.GetData(), DataText(u"TMetafile", *bytes));
    }
}

TEST(Picture, BinaryRecordsAndTheNaturalSizeBitmap) {
    VxPicture pic(Quad());
    VxStringBuffer embedded;
    pic.WriteBinary(embedded, u"/d/screen.tbl", false);
    const std::u16string data = *pic.GetData();
    // A record is three characters followed by the text: a kind, then the length in two halves.
    // The kind is 20 for picture data and 19 for a file path.
    ASSERT_EQ(embedded.Text().size(), 3 + data.size());
    EXPECT_EQ(embedded.Text()[0], 20);
    // The low 16 bits of the length come first. A text of 70000 characters would be stored as 4464
    // and 1, because 65536 + 4464 = 70000.
    EXPECT_EQ(embedded.Text()[1] | (embedded.Text()[2] << 16), static_cast<int>(data.size()));
    EXPECT_EQ(embedded.Text().substr(3), data);
    // The bitmap it was built from serves as its bitmap.
    EXPECT_EQ(pic.GetBitmap().GetPixel(1, 0), kGreen);

    // A file reference is written relative to the document, or absolute.
    const kv::test::TempDir temp("kv_picture_binary");
    const std::filesystem::path& dir = temp.path();
    std::filesystem::create_directories(dir / "img");
    const std::vector<std::uint8_t> bmp = BitmapToBmpBytes(Quad());
    std::ofstream(dir / "img" / "p.bmp", std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), bmp.size());
    VxPicture file;
    file.LoadFromFile((dir / "img" / "p.bmp").u16string(), false);
    const std::u16string doc = (dir / "screen.bin").u16string();
    VxStringBuffer relative, absolute;
    file.WriteBinary(relative, doc, false);
    file.WriteBinary(absolute, doc, true);
    EXPECT_EQ(relative.Text()[0], 19);
    EXPECT_EQ(relative.Text().substr(3), u"img\\p.bmp");  // written the way the system writes paths
    EXPECT_EQ(absolute.Text().substr(3), (dir / "img" / "p.bmp").u16string());
    // Rendered into a new bitmap on the first call and kept.
    const kv::draw::Bitmap& natural = file.GetBitmap();
    EXPECT_EQ(natural.Width(), 2);
    EXPECT_EQ(natural.GetPixel(0, 1), kBlue);
    // Comparing addresses shows that the second call hands out the same bitmap, so the reference
    // taken above remains usable.
    EXPECT_EQ(&file.GetBitmap(), &natural);

    // Refused bytes and empty pictures write nothing.
    VxStringBuffer none;
    // Both pictures write into one buffer, so a single length check covers the refused and the
    // empty one.
    VxPicture(u"07TBitmap424D").WriteBinary(none, u"", false);
    VxPicture().WriteBinary(none, u"", false);
    EXPECT_EQ(none.Length(), 0);
}

}  // namespace
}  // namespace vx
