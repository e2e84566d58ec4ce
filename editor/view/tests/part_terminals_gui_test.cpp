// A part with terminals on a screen of the editor: its node dragged with the mouse on the
// canvas lands on a point other lines link to and stays linked to it.
#include <gtest/gtest.h>

#include <QApplication>

#include <string>

#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/window.h"
#include "tests/support/input_events.h"
#include "view_support.h"

namespace kv {
namespace {

// A node line: a start node (link mode 1) whose last point is the terminal.
std::u16string NodeLine(const char16_t* name, const char16_t* points) {
  return std::u16string(u"<line name=\"") + name + u"\" linkmode=\"1\" points=\"" + points +
         u"\"><programe><!--\r\npublic function onnodechange()\r\n  Tag = Tag + 1\r\nend function\r\n--></programe></line>";
}

TEST(PartTerminals, ANodeDraggedOnTheCanvasLinksWhereItLands) {
  test::Editor e;
  const std::string path = (e.files.path() / "terminals.qvhmi").string();
  test::WriteProjectFile(path, *test::ExampleTables(1), 1, "0", [](vx::VxDocument& doc) {
    vx::VxSheet* screen = doc.GetSheet(0);
    auto* part = new vx::VxElement(&doc);
    ASSERT_TRUE(screen->AppendUnit(part));
    ASSERT_EQ(part->LoadFromBuffer(u"<element name=\"R1\">" + NodeLine(u"n1", u"90,100,6 100,100,2") +
                                   NodeLine(u"n2", u"210,100,6 200,100,2") +
                                   u"<rect name=\"body\" bounds=\"100,90,200,110\" pattern=\"1\"/></element>"),
              0);
    part->Refresh();
    auto* pin = new vx::VxLine(&doc);
    ASSERT_TRUE(screen->AppendUnit(pin));
    ASSERT_EQ(pin->LoadFromBuffer(u"<line name=\"pin\" linkmode=\"2\" points=\"300,160,6\"/>"), 0);
  });
  e.OpenWithCommand(path);
  ASSERT_TRUE(e.frame->IsProjectOpen());
  vx::VxDocument& doc = *e.view->Canvas().Document();
  vx::VxSheet* screen = doc.ActiveSheet();
  auto* part = dynamic_cast<vx::VxElement*>(screen->UnitByName(u"R1"));
  ASSERT_NE(part, nullptr);
  ASSERT_FALSE(part->HasHandles()) << "two start nodes";
  QWidget* canvas = test::ShowCanvasWindow(doc);
  ASSERT_NE(canvas, nullptr);
  auto at = [&doc](double x, double y) { return test::SheetToViewport(doc, x, y); };
  test::MouseClick(canvas, at(150, 100));
  ASSERT_EQ(screen->Selection().size(), 1u);
  ASSERT_EQ(screen->Selection().front(), part);

  // The press on n2's end, a drag inside the node tool's loop, the release by the pin.
  kv::ui::QueueModalActionForTesting([canvas, at](QWidget*) {
    test::SendMouse(canvas, QEvent::MouseMove, at(260, 140), Qt::NoButton, Qt::LeftButton);
    test::SendMouse(canvas, QEvent::MouseMove, at(298, 158), Qt::NoButton, Qt::LeftButton);
    test::MouseRelease(canvas, at(298, 158));
  });
  test::MousePress(canvas, at(200, 100));
  test::SendMouse(canvas, QEvent::MouseMove, at(220, 110), Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(kv::ui::PendingModalActionsForTesting(), 0) << "the node drag ran";
  const vx::VxLine* n2 = static_cast<const vx::VxLine*>(part->UnitByName(u"n2"));
  EXPECT_EQ(n2->Points().back().x, 300);
  EXPECT_EQ(n2->Points().back().y, 160);
  ASSERT_EQ(part->LinkCount(), 1);
  EXPECT_EQ(part->LinkedUnit(0), screen->UnitByName(u"pin"));
  EXPECT_EQ(static_cast<const vx::VxLine*>(part->UnitByName(u"n1"))->Points().back().x, 100) << "n1 stays";
}

}  // namespace
}  // namespace kv
