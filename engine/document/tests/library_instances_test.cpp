// Library instances: an element naming a library sheet is rebuilt from it when it is read,
// fitted into its saved placement, mirrored as it was saved, and written back as a
// reference; references that cannot be opened, missing sheets and sheets that reach
// themselves again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/gbk.h"
#include "engine/control/vx_errors.h"
#include "engine/document/vx_document.h"
#include "engine/document/vx_document_io.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_library_instance.h"
#include "engine/model/vx_path.h"
#include "engine/model/vx_system_params.h"
#include "engine/model/vx_unit_factory.h"
#include "tests/support/test_files.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

constexpr char kHead[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<vx version=\"723\">";

// The library: "motor" of two rectangles side by side (0..40 x 0..10) with a script of a
// published, a public and an empty published function; "single" holding one element.
const std::string kLibrary = std::string(kHead) +
                             "<sheet name=\"motor\"><rect name=\"a\" bounds=\"0,0,20,10\"/>"
                             "<rect name=\"b\" bounds=\"20,0,40,10\"/><programe><!--\r\n"
                             "published function Run()\r\nRETURN 1\r\nend function\r\n"
                             "public function Helper()\r\nRETURN 2\r\nend function\r\n"
                             "published function Empty()\r\nend function\r\n--></programe></sheet>"
                             "<sheet name=\"single\"><element name=\"inner\" bounds=\"5,5,15,25\">"
                             "<rect name=\"r\" bounds=\"5,5,15,25\"/></element></sheet></vx>";

std::string Main(const std::string& element) { return std::string(kHead) + "<sheet name=\"main\">" + element + "</sheet></vx>"; }

class LibraryInstances : public ::testing::Test {
protected:
    void SetUp() override {
        kv::test::WriteFile(dir.path() / "lib.tbl", kLibrary);
        params = SystemParams();
    }
    void TearDown() override { SystemParams() = params; }
    std::u16string File(const std::string& name) const { return kv::Utf8ToUtf16((dir.path() / name).string()); }
    // Loads a main document holding the element; the load's result.
    int Load(VxDocument& doc, const std::string& element, const std::string& name = "main.tbl") {
        kv::test::WriteFile(dir.path() / name, Main(element));
        return VxLoadDocumentFile(doc, File(name), false);
    }
    static VxElement* First(VxDocument& doc) { return static_cast<VxElement*>(doc.GetSheet(0)->UnitAt(0)); }
    static std::vector<double> Bounds(const VxUnit* u) { return {u->Left(), u->Top(), u->Right(), u->Bottom()}; }

    kv::test::TempDir dir{"vx_library_instances"};
    VxSystemParams params;
};

TEST_F(LibraryInstances, AnInstanceIsRebuiltFromItsSheetAndFittedIntoItsPlacement) {
    VxDocument doc(true);
    ASSERT_EQ(Load(doc, "<motor name=\"m1\" lib=\"lib.tbl\" bounds=\"100,100,180,120\"/>"), 0);
    VxElement* m = First(doc);
    EXPECT_EQ(m->Name(), u"m1");
    EXPECT_EQ(m->Type(), u"motor");
    ASSERT_NE(VxLibraryFileOf(*m), nullptr);
    EXPECT_EQ(*VxLibraryFileOf(*m), File("lib.tbl"));
    ASSERT_EQ(m->UnitCount(), 2);
    EXPECT_EQ(Bounds(m), (std::vector<double>{100, 100, 180, 120}));
    EXPECT_EQ(Bounds(m->UnitAt(0)), (std::vector<double>{100, 100, 140, 120})) << "the content is scaled into it";
    EXPECT_EQ(Bounds(m->UnitAt(1)), (std::vector<double>{140, 100, 180, 120}));
    EXPECT_FALSE(doc.IsModified());

    // Written back as its reference: no children, only the published function with a body.
    const std::u16string text = VxSaveDocumentBuffer(doc);
    EXPECT_NE(text.find(u"<motor name=\"m1\" lib=\"lib.tbl\" bounds=\"100,100,180,120\">"), std::u16string::npos) << kv::Utf16ToUtf8(text);
    EXPECT_EQ(text.find(u"<rect"), std::u16string::npos);
    EXPECT_NE(text.find(u"function Run()"), std::u16string::npos);
    EXPECT_EQ(text.find(u"Helper"), std::u16string::npos);
    EXPECT_EQ(text.find(u"Empty"), std::u16string::npos);

    // A document whose scripts are blocked gets a library whose scripts are blocked too.
    VxDocument* blocked = VxLoadLibraryDocumentFor(File("lib.tbl"), true);
    ASSERT_NE(blocked, nullptr);
    EXPECT_TRUE(blocked->ScriptsBlocked());
    EXPECT_FALSE(VxLoadLibraryDocumentFor(File("lib.tbl"), false)->ScriptsBlocked());

    // Both file forms read it back the same.
    for (const char* name : {"again.tbl", "again.bin"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(VxSaveDocumentFile(doc, File(name)));
        VxDocument back(true);
        ASSERT_EQ(VxLoadDocumentFile(back, File(name), false), 0);
        VxElement* copy = First(back);
        ASSERT_NE(VxLibraryFileOf(*copy), nullptr);
        ASSERT_EQ(copy->UnitCount(), 2);
        EXPECT_EQ(Bounds(copy->UnitAt(1)), (std::vector<double>{140, 100, 180, 120}));
    }
}

TEST_F(LibraryInstances, ReferencesThatCannotBeOpenedFailTheLoad) {
    fs::create_directories(dir.path() / "folder.tbl");
    kv::test::TempDir elsewhere("vx_library_elsewhere");
    kv::test::WriteFile(elsewhere.path() / "lib.tbl", kLibrary);
    const std::string outside = (elsewhere.path() / "lib.tbl").string();
    for (const std::string& value : {std::string("http://example.com/lib.tbl"), std::string("folder.tbl"),
                                     std::string("missing.tbl"), outside, std::string("..\\") + "lib.tbl"}) {
        SCOPED_TRACE(value);
        VxDocument doc(true);
        EXPECT_EQ(Load(doc, "<motor name=\"m1\" lib=\"" + value + "\" bounds=\"0,0,10,10\"/>"), kErrCannotOpenFile);
    }
}

TEST_F(LibraryInstances, SheetsOwnAndMissingSheetsAndSheetsOfOneElement) {
    // No such sheet: an ordinary element with its attributes.
    VxDocument missing(true);
    ASSERT_EQ(Load(missing, "<pump name=\"p\" lib=\"lib.tbl\" bounds=\"1,2,3,4\" tag=\"7\"/>"), 0);
    EXPECT_EQ(VxLibraryFileOf(*First(missing)), nullptr);
    EXPECT_EQ(First(missing)->UnitCount(), 0);
    EXPECT_EQ(Bounds(First(missing)), (std::vector<double>{1, 2, 3, 4}));

    // An empty reference names a sheet of the document itself (read before it), and is
    // written empty.
    kv::test::WriteFile(dir.path() / "own.tbl",
                        std::string(kHead) + "<sheet name=\"part\"><rect name=\"x\" bounds=\"50,50,60,70\"/></sheet>"
                                             "<sheet name=\"main\"><part name=\"p1\" lib=\"\" bounds=\"0,0,10,10\"/></sheet></vx>");
    VxDocument own(true);
    ASSERT_EQ(VxLoadDocumentFile(own, File("own.tbl"), false), 0);
    auto* p1 = static_cast<VxElement*>(own.GetSheet(1)->UnitAt(0));
    ASSERT_EQ(p1->UnitCount(), 1);
    EXPECT_EQ(Bounds(p1->UnitAt(0)), (std::vector<double>{0, 0, 10, 10}));
    EXPECT_NE(VxSaveDocumentBuffer(own).find(u"lib=\"\""), std::u16string::npos);

    // A plain sheet of one element stands for that element.
    VxDocument single(true);
    ASSERT_EQ(Load(single, "<single name=\"s\" lib=\"lib.tbl\" bounds=\"0,0,20,40\"/>"), 0);
    ASSERT_EQ(First(single)->UnitCount(), 1);
    EXPECT_EQ(First(single)->UnitAt(0)->Name(), u"r");
    EXPECT_EQ(Bounds(First(single)->UnitAt(0)), (std::vector<double>{0, 0, 20, 40}));

    // A sheet that holds an instance of itself, directly or through another library that
    // names its own library again.
    kv::test::WriteFile(dir.path() / "loop.tbl",
                        std::string(kHead) + "<sheet name=\"loop\"><group1 name=\"g\"><loop name=\"again\" lib=\"\"/>"
                                             "</group1></sheet></vx>");
    kv::test::WriteFile(dir.path() / "ping.tbl",
                        std::string(kHead) + "<sheet name=\"ping\"><pong name=\"p\" lib=\"pong.tbl\"/></sheet></vx>");
    kv::test::WriteFile(dir.path() / "pong.tbl",
                        std::string(kHead) + "<sheet name=\"pong\"><ping name=\"p\" lib=\"ping.tbl\"/></sheet></vx>");
    for (const char* element : {"<loop name=\"l\" lib=\"loop.tbl\"/>", "<ping name=\"l\" lib=\"ping.tbl\"/>"}) {
        SCOPED_TRACE(element);
        VxDocument loop(true);
        EXPECT_EQ(Load(loop, element), kErrCannotOpenFile);
    }
}

TEST_F(LibraryInstances, AMirroredInstanceStaysMirroredAndALibraryGrownSinceFits) {
    VxDocument doc(true);
    ASSERT_EQ(Load(doc, "<motor name=\"m1\" lib=\"lib.tbl\" bounds=\"0,0,40,10\"/>"), 0);
    VxElement* m = First(doc);
    m->Mirror(1, 20, 5);
    EXPECT_EQ(VxMirrorBits(m->PropertyStore()), 1);
    EXPECT_EQ(Bounds(m->UnitAt(0)), (std::vector<double>{20, 0, 40, 10})) << "a is on the right now";
    ASSERT_TRUE(VxSaveDocumentFile(doc, File("mirrored.tbl")));
    {
        VxDocument back(true);
        ASSERT_EQ(VxLoadDocumentFile(back, File("mirrored.tbl"), false), 0);
        VxElement* copy = First(back);
        EXPECT_EQ(Bounds(copy), (std::vector<double>{0, 0, 40, 10}));
        EXPECT_EQ(Bounds(copy->UnitAt(0)), (std::vector<double>{20, 0, 40, 10})) << "shown mirrored";
        EXPECT_EQ(VxMirrorBits(copy->PropertyStore()), 1);
    }
    m->Mirror(1, 20, 5);
    EXPECT_EQ(VxMirrorBits(m->PropertyStore()), 0) << "mirrored twice";

    // The library's sheet grows to 0..80: the instance keeps its saved bounds.
    std::string grown = kLibrary;
    grown.replace(grown.find("20,0,40,10"), 10, "20,0,80,10");
    kv::test::WriteFile(dir.path() / "lib2.tbl", grown);
    VxDocument later(true);
    ASSERT_EQ(Load(later, "<motor name=\"m1\" lib=\"lib2.tbl\" bounds=\"0,0,40,10\"/>"), 0);
    EXPECT_EQ(Bounds(First(later)), (std::vector<double>{0, 0, 40, 10}));
    EXPECT_EQ(Bounds(First(later)->UnitAt(1)), (std::vector<double>{10, 0, 40, 10}));
}

TEST_F(LibraryInstances, ACopyFromTheUnitLibraryKeepsItsReferenceWithoutEmbedding) {
    VxDocument library(false);
    ASSERT_EQ(VxLoadDocumentFile(library, File("lib.tbl"), false), 0);
    for (bool embed : {true, false}) {
        SCOPED_TRACE(embed);
        SystemParams().elementEmbed = embed;
        VxDocument doc(true);
        VxSheet* sheet = doc.AddSheet(u"main");
        doc.SetActiveSheet(sheet);
        VxUnit* unit = VxCreateUnit(doc, sheet, u"motor", 10, 10, 0, 0, &library);
        ASSERT_NE(unit, nullptr);
        ASSERT_EQ(unit->ClassId(), kClassElement);
        EXPECT_EQ(static_cast<VxElement*>(unit)->UnitCount(), 2);
        EXPECT_EQ(VxLibraryFileOf(*static_cast<VxElement*>(unit)) != nullptr, !embed);
        ASSERT_TRUE(VxSaveDocumentFile(doc, File("placed.tbl")));
        const std::string saved = kv::test::ReadFile(dir.path() / "placed.tbl");
        EXPECT_EQ(saved.find("lib=\"lib.tbl\"") != std::string::npos, !embed) << saved;
        EXPECT_EQ(saved.find("<rect") != std::string::npos, embed) << saved;
    }
}

}  // namespace
}  // namespace vx
