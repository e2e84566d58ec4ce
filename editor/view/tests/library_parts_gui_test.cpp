// A project whose screen holds a part drawn in a library document beside it: opened with
// 打开工程, the part shows the library's content fitted into its place.
#include <gtest/gtest.h>

#include <string>

#include "common/gbk.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "tests/support/test_files.h"
#include "view_support.h"

namespace kv {
namespace {

TEST(LibraryParts, AProjectOpenedShowsItsLibraryPartsContent) {
  test::Editor e;
  // The library: a sheet "motor" of two rectangles, 0..40 x 0..20.
  test::WriteFile(e.files.path() / "parts.tbl",
                  std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<vx version=\"723\"><sheet name=\"motor\">"
                              "<rect name=\"a\" bounds=\"0,0,20,20\"/><rect name=\"b\" bounds=\"20,0,40,20\"/></sheet></vx>"));
  const std::string path = (e.files.path() / "lib.qvhmi").string();
  vx::AddVxTrustedFolder(Utf8ToUtf16(e.files.path().string()));
  test::WriteProjectFile(path, *test::ExampleTables(1), 1, "0", [&](vx::VxDocument& doc) {
    auto* part = new vx::VxElement(&doc);
    ASSERT_TRUE(doc.GetSheet(0)->AppendUnit(part));
    ASSERT_EQ(part->LoadFromBuffer(u"<motor name=\"m1\" lib=\"" + Utf8ToUtf16((e.files.path() / "parts.tbl").string()) +
                                   u"\" bounds=\"100,100,180,140\"/>"),
              0);
    ASSERT_EQ(part->UnitCount(), 2);
  });
  vx::ClearVxTrustedFolders();
  // Written as its reference beside the project, without its content.
  const std::string saved = test::ReadFile(path);
  EXPECT_NE(saved.find("lib=\"parts.tbl\""), std::string::npos);
  EXPECT_EQ(saved.find("name=\"b\""), std::string::npos);

  e.OpenWithCommand(path);
  ASSERT_TRUE(e.frame->IsProjectOpen()) << (e.Messages().empty() ? "" : e.Messages().front());
  vx::VxSheet* screen = e.view->Canvas().ActiveSheet();
  ASSERT_NE(screen, nullptr);
  auto* part = dynamic_cast<vx::VxElement*>(screen->UnitByName(u"m1"));
  ASSERT_NE(part, nullptr);
  ASSERT_EQ(part->UnitCount(), 2);
  const vx::VxUnit* b = part->UnitAt(1);
  EXPECT_EQ(b->Name(), u"b");
  EXPECT_EQ(b->Left(), 140);
  EXPECT_EQ(b->Top(), 100);
  EXPECT_EQ(b->Right(), 180);
  EXPECT_EQ(b->Bottom(), 140);
}

}  // namespace
}  // namespace kv
