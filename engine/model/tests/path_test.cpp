// Paths: roots, expansion against the document's file and its confinement, relative
// names, the pieces of a name and the DOS time stamp.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "engine/model/vx_path.h"
#include "tests/support/test_files.h"

namespace vx {
namespace {

class PathTest : public ::testing::Test {
protected:
    // The engine folder and the trusted folders are set through free functions and outlast a test,
    // so both are cleared here; otherwise a later test could resolve names that it expects to be
    // refused.
    void TearDown() override {
        SetVxEngineFolder(u"");
        ClearVxTrustedFolders();
    }
};

// The root comes back in the case it was written in. A network name keeps server and share
// together as its root, and a name that starts with a single slash has none.
TEST_F(PathTest, RootsOfNames) {
    struct Case {
        std::u16string_view path, root;
    } cases[] = {
        {u"C:\\proj\\a.tbl", u"C:"},      {u"HTTP://host/x.tbl", u"HTTP:"},
        {u"file:///tmp/x", u"file:"},     {u"http:/x", u""},  // 7 characters: no root
        {u"\\\\srv\\share\\d\\x.tbl", u"\\\\srv\\share"},
        {u"\\\\srv", u"\\\\srv"},         {u"img\\a.bmp", u""},
        {u"/home/u/a.tbl", u""},
    };
    for (const Case& c : cases) EXPECT_EQ(PathRoot(c.path), c.root) << std::string(c.path.begin(), c.path.end());
}

// An empty result means refused, as well as an empty name. Accepted names come back with forward
// slashes and their dots worked out, while an http name is returned untouched.
TEST_F(PathTest, ResolvesAgainstTheDocumentAndStaysInside) {
    // Gives the table a second permitted area besides the document's own folder. The cases under
    // /opt/kestrun/ depend on it.
    SetVxEngineFolder(u"/opt/kestrun/");
    struct Case {
        const char* name;
        std::u16string_view base, file, resolved;
    } cases[] = {
        {"beside the document", u"C:\\proj\\main.tbl", u"img\\a.bmp", u"C:/proj/img/a.bmp"},
        {"slashes mixed", u"/home/u/proj/main.tbl", u"img\\sub/a.bmp", u"/home/u/proj/img/sub/a.bmp"},
        {"empty name", u"C:\\proj\\main.tbl", u"", u""},
        {"http passes unchanged", u"C:\\proj\\main.tbl", u"http://host/a.tbl", u"http://host/a.tbl"},
        {"parent of the document's folder is outside", u"C:\\proj\\sub\\main.tbl", u"..\\a.bmp", u""},
        {"root part is not climbed", u"C:\\proj\\main.tbl", u"..\\a.bmp", u""},
        {"dots that climb back inside", u"/home/u/proj/main.tbl", u"img/../b.bmp", u"/home/u/proj/b.bmp"},
        {"dots that escape", u"/home/u/proj/main.tbl", u"img/../../../etc/passwd", u""},
        {"other drive", u"C:\\proj\\main.tbl", u"D:\\x.bmp", u""},
        {"rooted name inside the document folder", u"C:\\proj\\main.tbl", u"c:\\PROJ\\x.bmp", u"c:/PROJ/x.bmp"},
        {"unc name", u"C:\\proj\\main.tbl", u"\\\\srv\\share\\x.bmp", u""},
        {"slash unc name", u"/home/u/main.tbl", u"//srv/share/x.bmp", u""},
        {"full name elsewhere", u"/home/u/main.tbl", u"/etc/passwd", u""},
        {"full name inside the document folder", u"/home/u/main.tbl", u"/home/u/img/a.bmp", u"/home/u/img/a.bmp"},
        {"full name into the engine folder", u"/home/u/main.tbl", u"/opt/kestrun/page.tbl", u"/opt/kestrun/page.tbl"},
        {"full name climbing out", u"/home/u/main.tbl", u"/home/u/../../etc/passwd", u""},
        {"file name into the engine folder", u"/home/u/main.tbl", u"file:///opt/kestrun/page.tbl", u"/opt/kestrun/page.tbl"},
        {"file name elsewhere", u"/home/u/main.tbl", u"file:///etc/passwd", u""},
        {"posix folders keep their case", u"/home/u/main.tbl", u"file:///OPT/kestrun/page.tbl", u""},
    };
    // This loop has to run before the trusted folder is added: the parent-folder case expects a
    // refusal here and would resolve afterwards.
    for (const Case& c : cases) EXPECT_EQ(ResolvePath(c.base, c.file), c.resolved) << c.name;

    // A folder the host trusts (its project folder) opens the sibling and parent levels.
    AddVxTrustedFolder(u"C:\\proj\\");
    EXPECT_EQ(ResolvePath(u"C:\\proj\\sub\\main.tbl", u"..\\a.bmp"), u"C:/proj/a.bmp");
    EXPECT_EQ(ResolvePath(u"C:\\proj\\sub\\main.tbl", u"..\\lib\\x.tbl"), u"C:/proj/lib/x.tbl");
    // Two levels up from C:\proj\sub is the top of the drive, above the trusted C:\proj\, so it
    // stays refused.
    EXPECT_EQ(ResolvePath(u"C:\\proj\\sub\\main.tbl", u"..\\..\\x.tbl"), u"");

    // Without a folder in the base the current folder is used.
    std::u16string here = ResolvePath(u"main.tbl", u"a.bmp");
    // The folder depends on where the test is started, so only the tail is compared. An empty
    // result must stop the test here, because size() - 6 would wrap around.
    ASSERT_FALSE(here.empty());
    EXPECT_EQ(here.substr(here.size() - 6), u"/a.bmp");
}

// Relative results use backslashes, even between names with slashes. From C:\a\b\d to C:\a\c the
// common part is C:\a, so the two folders b and d give two "..\" steps. With another drive or no
// base the target is returned as it is.
TEST_F(PathTest, RelativeNames) {
    struct Case {
        const char* name;
        std::u16string_view base, target, relative;
    } cases[] = {
        {"sibling folder", u"C:\\a\\b\\doc.tbl", u"C:\\a\\c\\x.bmp", u"..\\c\\x.bmp"},
        {"two levels up", u"C:\\a\\b\\d\\doc.tbl", u"C:\\a\\c\\x.bmp", u"..\\..\\c\\x.bmp"},
        {"below the document", u"C:\\a\\doc.tbl", u"C:\\a\\c\\x.bmp", u"c\\x.bmp"},
        {"same folder, other case", u"C:\\A\\doc.tbl", u"c:\\a\\x.bmp", u"x.bmp"},
        {"other drive unchanged", u"C:\\a\\doc.tbl", u"D:\\a\\x.bmp", u"D:\\a\\x.bmp"},
        {"posix names", u"/home/u/proj/doc.tbl", u"/home/u/lib/x.tbl", u"..\\lib\\x.tbl"},
        {"no base keeps an absolute name", u"", u"/tmp/pictures/green.png", u"/tmp/pictures/green.png"},
        {"no base keeps a drive name", u"", u"C:\\a\\x.bmp", u"C:\\a\\x.bmp"},
    };
    for (const Case& c : cases) EXPECT_EQ(MakeRelativePath(c.base, c.target), c.relative) << c.name;
}

TEST_F(PathTest, PiecesOfAName) {
    EXPECT_EQ(ExtractFilePath(u"C:\\proj\\a.b\\x.tbl"), u"C:\\proj\\a.b\\");
    // A drive colon ends the folder part just as a separator does.
    EXPECT_EQ(ExtractFilePath(u"D:x.tbl"), u"D:");
    EXPECT_EQ(ExtractFilePath(u"x.tbl"), u"");
    EXPECT_EQ(ExtractFileName(u"/home/u/x.tbl"), u"x.tbl");
    EXPECT_EQ(ExtractFileName(u"x.tbl"), u"x.tbl");
    EXPECT_EQ(ExtractFileExt(u"C:\\a.b\\x.TBL"), u".TBL");
    // The dot belongs to the folder a.b, so it does not start an extension.
    EXPECT_EQ(ExtractFileExt(u"C:\\a.b\\noext"), u"");
    // Both ends go: the drive in front and the file name behind, leaving the folder between its
    // separators.
    EXPECT_EQ(PathWithoutRoot(u"C:\\proj\\x.tbl"), u"\\proj\\");
}

// A DOS stamp holds the date in its upper 16 bits: the day in bits 16 to 20, the month in the next
// four and the years since 1980 in the top seven.
TEST_F(PathTest, FileDateTimeIsADosStamp) {
    const kv::test::TempDir temp("vx_path_test");
    const std::filesystem::path& dir = temp.path();
    auto file = dir / "x.tbl";
    std::ofstream(file) << "x";
    std::u16string name = file.u16string();
    // -1 is the failure value, so it is ruled out before the fields are taken apart.
    int32_t stamp = FileDateTime(name);
    ASSERT_NE(stamp, -1);
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    std::tm local{};
    // The stamp is in local time; comparing with UTC would fail near midnight.
    localtime_r(&st.st_mtime, &local);
    EXPECT_EQ((static_cast<uint32_t>(stamp) >> 16) & 0x1F, static_cast<uint32_t>(local.tm_mday));
    // The cast to unsigned keeps the shift from dragging the sign down: from 64 years after 1980
    // the top bit is set and the stamp is negative.
    EXPECT_EQ(static_cast<uint32_t>(stamp) >> 25, static_cast<uint32_t>(local.tm_year + 1900 - 1980));
    EXPECT_EQ(FileDateTime(dir.u16string()), -1) << "a folder";
    EXPECT_EQ(FileDateTime(name + u".missing"), -1);
}

}  // namespace
}  // namespace vx
