// The graphic move's sheet through the real main frame and view: a part inserted with
// 53067 and double-clicked opens "图形移动" with its general, text, picture and visibility
// pages; the general page sets the states, the watched register and its data type, the
// move mode and its limits; OK writes the 550 lines the compiler turns into the record, and
// the part reopens as it was set.
// The address libraries' header first: it names a field "slots", which Qt's headers make a
// keyword.
#include "editor/shell/address_libs.h"
#include "records/part_record_encoder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include <filesystem>

#include "common/byte_order.h"
#include "editor/shell/editing_tables.h"
#include "engine/api/control.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "galleries/appearance_gallery_dialog.h"
#include "pages/galleries.h"
#include "platform/ui/modal_loop.h"
#include "page_sheet_support.h"
#include "parts/property_path.h"
#include "pages/buttons/polymorphism_character.h"
#include "pages/buttons/polymorphism_picture.h"
#include "pages/motion/graphic_move.h"
#include "pages/motion/motion_pages.h"
#include "platform/ui/grid.h"
#include "platform/ui/spin_button.h"
#include "project/link_records.h"
#include "project/tables.h"
#include "refusals.h"
#include "view/visibility_page.h"

namespace kv::pages {
namespace {

using namespace test;
using M = CMove;
using T = CPolymorphismCharacter;
using P = CPolymorphismPicture;

// References to the open sheet and its four pages, bound inside EditMove for one call of the edit
// callback. A callback must not keep them, or the struct, beyond its own return.
struct MoveSheet {
  ui::PropertySheet& sheet;
  CMove& general;
  T& text;
  P& picture;
  VisibilityPage& visibility;
};

// GoogleTest builds a new instance of this fixture for each test, so a test starts from its own
// PageSheets state and inserts its own part.
class GraphicMovePages : public ::testing::Test, public PageSheets {
 protected:
  // Runs before each test body, so it is repeated within one process when several tests run.
  GraphicMovePages() { RegisterMotionPages(); }

  // Opens the unit's sheet through Edit, finds the pages by position, hands them to the callback
  // and returns Edit's result, which the tests assert.
  bool EditMove(vx::VxUnit* unit, const std::function<void(MoveSheet&)>& edit) {
    return Edit(unit, [&](ui::PropertySheet& sheet) {
      auto* general = PageOf<CMove>(sheet, 0);
      auto* text = PageOf<T>(sheet, 1);
      auto* picture = PageOf<P>(sheet, 2);
      auto* visibility = PageOf<VisibilityPage>(sheet, 3);
      // A failed ASSERT leaves just this lambda, so with a page absent the callback is not run and
      // no null pointer is bound to a reference.
      ASSERT_TRUE(general != nullptr && text != nullptr && picture != nullptr && visibility != nullptr);
      MoveSheet s{sheet, *general, *text, *picture, *visibility};
      edit(s);
    });
  }

  // Types a text and then reports the loss of focus. The tests enter the total this way, while the
  // state and limit fields are checked straight after SetItemText.
  static void Leave(ui::Dialog& page, int edit, const std::string& text) {
    page.SetItemText(edit, text);
    page.SendCommand(edit, ui::Notify::KillFocus);
  }
  static void ChooseMode(M& g, int mode) {
    g.SetItemSel(M::kIdMode, mode);
    // Sent after the selection is set, so a handler that reads the combo finds the new mode.
    g.SendCommand(M::kIdMode, ui::Notify::SelChange);
  }
  static void ChooseType(M& g, int type) {
    g.SetItemSel(M::kIdMoveDataType, type);
    g.SendCommand(M::kIdMoveDataType, ui::Notify::SelChange);
  }
  // Returns the limits in the order of entries 531 to 534 of the part's lines: first low, first
  // high, second low, second high.
  static std::array<std::string, 4> Limits(M& g) {
    return {g.ItemText(M::kIdFirstLow), g.ItemText(M::kIdFirstHigh), g.ItemText(M::kIdSecondLow),
            g.ItemText(M::kIdSecondHigh)};
  }
  static int SpinHigh(M& g, int spin) { return g.ItemAs<ui::SpinButton>(spin)->High(); }
  // Copies n entries starting at from, so Range(lines, 522, 3) gives entries 522, 523 and 524. The
  // caller must make sure that from + n does not exceed the size.
  static std::vector<std::string> Range(const std::vector<std::string>& lines, size_t from, size_t n) {
    return {lines.begin() + long(from), lines.begin() + long(from + n)};
  }
  // The last pixel across and down of the first screen.
  static int Right() { return project::Tables().screens[0].width - 2; }
  // Like Right, read from the project tables at each call, so screen 0 must exist by then. A
  // height of 480 would give 478.
  static int Bottom() { return project::Tables().screens[0].height - 2; }
};

TEST_F(GraphicMovePages, StatesRegisterModeAndLimitsReachTheLinesTheRecordAndTheReopenedSheet) {
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::yellow);
  // From the user's own folder, apart from the project's and the program's.
  const std::string file = (pictures_.path() / "arrow.bmp").string();
  ASSERT_TRUE(image.save(QString::fromStdString(file), "BMP"));
  vx::VxUnit* part = Insert(53067);
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(EditMove(part, [&](MoveSheet& s) {
    M& g = s.general;
    EXPECT_EQ(s.sheet.Caption(), "图形移动");
    EXPECT_EQ(g.ItemCount(M::kIdMode), M::kModes);
    EXPECT_EQ(g.ItemSel(M::kIdMode), 0);
    EXPECT_EQ(g.ItemText(M::kIdFirstLowLabel), "X坐标下限");
    EXPECT_FALSE(g.IsItemVisible(M::kIdSecondLow));
    EXPECT_EQ(g.FirstMaximum(), Right());
    // The total goes in before the state, because a state outside 0 to total - 1 falls back to 0.
    // With a total of 4, state 2 is accepted.
    Leave(g, M::kIdTotal, "4");
    g.SetItemText(M::kIdState, "2");
    EXPECT_EQ(g.CurrentState(), 2);
    g.SetItemColor(M::kIdBackColour, 0x123456);
    // Work that the colour setting has posted to Qt's event queue runs here, before the pattern is
    // set.
    QCoreApplication::processEvents();
    g.SetItemSel(M::kIdPattern, 4);
    g.SendCommand(M::kIdPattern, ui::Notify::SelChange);
    // The text page edits the current state's text on the preview.
    s.text.SetItemText(T::kIdText, "RUN");
    EXPECT_EQ(Property(*g.Part(), u"SHAPE2.txt1.text"), u"RUN");
    // The picture page puts a file picture into state 2.
    ASSERT_TRUE(s.picture.Click(P::kIdFile));
    // The file answer must be queued before the click on kIdChoose, which consumes it.
    e_.answers.QueueFiles({file});
    s.picture.Click(P::kIdChoose);
    EXPECT_EQ(Property(*g.Part(), u"SHAPE2.PICTURE.pattern"), u"254");
    auto* loaded = dynamic_cast<vx::VxFilledUnit*>(parts::FindUnitByPath(*g.Part(), "SHAPE2.PICTURE"));
    ASSERT_TRUE(loaded != nullptr && loaded->Picture() != nullptr) << "the picture is loaded";
    // Red is the low byte here, so yellow, FFFF00 when written red first, reads as 00FFFF. The
    // mask drops the top byte.
    EXPECT_EQ(uint32_t(loaded->Picture()->Image().GetPixel(2, 2)) & 0xFFFFFF, 0x00FFFFu) << "yellow";
    // Choosing a mode resets the limits to their full ranges, so it has to come before the limits
    // are typed.
    ChooseMode(g, 2);
    EXPECT_TRUE(g.IsItemVisible(M::kIdSecondLow));
    EXPECT_EQ(g.ItemText(M::kIdSecondLowLabel), "Y坐标下限");
    EXPECT_EQ(Limits(g), (std::array<std::string, 4>{"0", std::to_string(Right()), "0", std::to_string(Bottom())}));
    g.SetItemText(M::kIdFirstLow, "10");
    g.SetItemText(M::kIdFirstHigh, "300");
    g.SetItemText(M::kIdSecondLow, "5");
    g.SetItemText(M::kIdSecondHigh, "200");
    // In mode 2 both pairs are screen positions, so changing the type leaves the typed limits
    // alone. In a ratio mode it would reset the second upper limit.
    ChooseType(g, 1);
    g.SetItemText(M::kIdMoveAddress, "LW20");
    s.sheet.Click(ui::kIdOk);
    // Out of the modal loop means OK was accepted; a refusal would have kept the sheet open.
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  EXPECT_EQ(MessagesFrom(0), std::vector<std::string>{});
  vx::VxUnit* placed = Placed();
  // An accepted OK puts a new unit in the part's place, so the old pointer is not used from here
  // on.
  ASSERT_NE(placed, part);
  EXPECT_EQ(IdOf(*placed), 27);
  const std::vector<std::string> lines = Lines(*placed);
  // The per-state blocks are laid out for 32 states: seven entries each from 10, five from 234 and
  // four from 394, which ends at 522, where the general settings start.
  ASSERT_EQ(lines.size(), 550u);
  // Total of states, data type and the state shown.
  EXPECT_EQ(Range(lines, 522, 3), (std::vector<std::string>{"4", "1", "2"}));
  // The watched register takes five entries, the last two being its kind and number: "LW20" is
  // split into "LW" and "20".
  EXPECT_EQ(Range(lines, 525, 5), (std::vector<std::string>{"0", "100", "1", "LW", "20"}));
  // The move mode, followed by the four limits in the order of Limits.
  EXPECT_EQ(Range(lines, 530, 5), (std::vector<std::string>{"2", "10", "300", "5", "200"}));
  EXPECT_EQ(Range(lines, 535, 15), std::vector<std::string>(15, "0"));
  // State 2's block starts at 394 + 8 = 402: the border colour is at offset 0, the back colour at
  // 404 and the pattern at 405. Colours are stored in decimal, so 0x123456 becomes "1193046".
  EXPECT_EQ(lines[394 + 4 * 2 + 2], std::to_string(0x123456));
  EXPECT_EQ(lines[394 + 4 * 2 + 3], "4");
  // The text is the seventh entry of a state's block: 10 + 14 + 6 = 30.
  EXPECT_EQ(lines[10 + 7 * 2 + 6], "RUN");
  EXPECT_EQ(lines[234 + 5 * 2 + 1], "1");  // a file picture
  // Just the file name is stored, without the folder the picture was chosen from.
  EXPECT_EQ(lines[234 + 5 * 2 + 4], "arrow.bmp");
  // The expected value comes from evaluating "true" through the same call, so the comparison does
  // not depend on how the engine spells a boolean.
  EXPECT_EQ(Property(*placed, u"SHAPE2.Visible"), Property(*placed, u"true"));
  EXPECT_EQ(Property(*placed, u"SHAPE0.Visible"), Property(*placed, u"false"));
  EXPECT_EQ(Property(*placed, u"SHAPE2.txt1.text"), u"RUN");

  AddressConverters converters;
  const compiler::EncodedPart record = compiler::EncodePart(27, lines, project::OpenProjectLinkRecords(), 0, 0, converters);
  // Checked before the bytes are read, and the encoder's error is printed if it fails.
  ASSERT_TRUE(record.Ok()) << record.error;
  EXPECT_EQ(record.record[1], 1);  // 32-bit unsigned
  EXPECT_EQ(record.record[2], 4);  // states
  EXPECT_EQ(record.record[3], 2);  // along X and Y
  // Limits are 32-bit big-endian: the first low limit, 10, is 00 00 00 0A at byte 16, and the
  // second high limit is at byte 28.
  EXPECT_EQ(ReadBe32(record.record.data() + 16), 10u);
  EXPECT_EQ(ReadBe32(record.record.data() + 28), 200u);

  // Reopened, the sheet shows what OK wrote, the limits too; Cancel then changes nothing.
  const std::u16string written = placed->Description();
  ASSERT_TRUE(EditMove(placed, [&](MoveSheet& s) {
    M& g = s.general;
    EXPECT_EQ(g.ItemText(M::kIdTotal), "4");
    EXPECT_EQ(g.CurrentState(), 2);
    EXPECT_EQ(g.ItemSel(M::kIdMode), 2);
    EXPECT_EQ(g.ItemSel(M::kIdMoveDataType), 1);
    EXPECT_EQ(g.ItemText(M::kIdMoveAddress), "LW20");
    EXPECT_EQ(Limits(g), (std::array<std::string, 4>{"10", "300", "5", "200"}));
    EXPECT_EQ(uint32_t(g.ItemColor(M::kIdBackColour)), 0x123456u);
    EXPECT_EQ(s.text.ItemText(T::kIdText), "RUN");
    // Mode and total are changed before Cancel, so an edit that leaked into the part would alter
    // its description.
    ChooseMode(g, 0);
    Leave(g, M::kIdTotal, "9");
    s.sheet.Click(ui::kIdCancel);
  }));
  // Cancel keeps the very same unit, whereas OK replaced it.
  EXPECT_EQ(Placed(), placed);
  EXPECT_EQ(placed->Description(), written);
}

TEST_F(GraphicMovePages, EachModeResetsItsLimitsToTheirRangesAndClampsWhatIsTyped) {
  vx::VxUnit* part = Insert(53067);
  ASSERT_NE(part, nullptr);
  const std::string clampMessage = "请输入一个正确的数值,否则设置为最小值!";
  ASSERT_TRUE(EditMove(part, [&](MoveSheet& s) {
    M& g = s.general;
    // One row per step through the modes. The labels follow the order of Limits, and secondMax
    // counts just where second is true.
    struct Case {
      const char* name;
      int mode, type;
      const char* labels[4];
      bool second;
      int firstMax, secondMax;
    };
    const std::string right = std::to_string(Right()), bottom = std::to_string(Bottom());
    // The sheet opens in mode 0, so the rows begin with mode 1 to make the first choice a real
    // change. A ratio ends at 65535 for type 1 and 32767 for type 0.
    const Case cases[] = {
        {"along Y", 1, 0, {"Y坐标下限", "Y坐标上限", "", ""}, false, Bottom(), 0},
        {"along X after Y", 0, 0, {"X坐标下限", "X坐标上限", "", ""}, false, Right(), 0},
        {"both axes", 2, 0, {"X坐标下限", "X坐标上限", "Y坐标下限", "Y坐标上限"}, true, Right(), Bottom()},
        {"X by a 32-bit ratio", 3, 1, {"X坐标下限", "X坐标上限", "比例下限", "比例上限"}, true, Right(), 65535},
        {"Y by a 16-bit ratio", 4, 0, {"Y坐标下限", "Y坐标上限", "比例下限", "比例上限"}, true, Bottom(), 32767},
        {"X reversed", 5, 0, {"X坐标下限", "X坐标上限", "比例下限", "比例上限"}, true, Right(), 32767},
        {"Y reversed", 6, 1, {"Y坐标下限", "Y坐标上限", "比例下限", "比例上限"}, true, Bottom(), 65535},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // The type is set first, so the mode change works out the ratio's end from this row's type.
      ChooseType(g, c.type);
      ChooseMode(g, c.mode);
      EXPECT_EQ(g.ItemText(M::kIdFirstLowLabel), c.labels[0]);
      EXPECT_EQ(g.ItemText(M::kIdFirstHighLabel), c.labels[1]);
      EXPECT_EQ(g.IsItemVisible(M::kIdSecondHigh), c.second);
      EXPECT_EQ(g.FirstMaximum(), c.firstMax);
      EXPECT_EQ(g.ItemText(M::kIdFirstLow), "0");
      EXPECT_EQ(g.ItemText(M::kIdFirstHigh), std::to_string(c.firstMax));
      EXPECT_EQ(SpinHigh(g, M::kIdFirstHighSpin), c.firstMax);
      // In the single-axis modes the second pair is hidden, so its contents are not compared.
      if (!c.second) continue;
      EXPECT_EQ(g.ItemText(M::kIdSecondLowLabel), c.labels[2]);
      EXPECT_EQ(g.ItemText(M::kIdSecondHigh), std::to_string(c.secondMax));
      EXPECT_EQ(SpinHigh(g, M::kIdSecondHighSpin), c.secondMax);
    }
    // The ratio's end follows the data type; a value above it becomes the end.
    ChooseMode(g, 3);
    ChooseType(g, 1);
    EXPECT_EQ(g.ItemText(M::kIdSecondHigh), "65535");
    ChooseType(g, 0);
    EXPECT_EQ(g.ItemText(M::kIdSecondHigh), "32767");
    g.SetItemText(M::kIdSecondHigh, "40000");
    EXPECT_EQ(g.ItemText(M::kIdSecondHigh), "32767");
    // A position beyond the screen becomes its last pixel; a text that is no number 0.
    g.SetItemText(M::kIdFirstHigh, "5000");
    EXPECT_EQ(g.ItemText(M::kIdFirstHigh), right);
    // Counted just before the step, so MessagesFrom(seen) holds nothing but the messages this text
    // causes.
    const size_t seen = MessageCount();
    g.SetItemText(M::kIdFirstLow, "1a");
    EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{clampMessage});
    EXPECT_EQ(g.ItemText(M::kIdFirstLow), "0");
    // A ratio range of no width is taken: the panel then keeps the shape at its lower limit.
    g.SetItemText(M::kIdSecondLow, "100");
    g.SetItemText(M::kIdSecondHigh, "100");
    // OK refuses an empty watch address, so a valid one is needed to get the limits written.
    g.SetItemText(M::kIdMoveAddress, "LW1");
    s.sheet.Click(ui::kIdOk);
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  const std::vector<std::string> lines = Lines(*Placed());
  // The upper limit is the clamped 5000 and the lower 0 comes from the refused "1a", so the
  // corrected values are what gets written.
  EXPECT_EQ(Range(lines, 530, 5), (std::vector<std::string>{"3", "0", std::to_string(Right()), "100", "100"}));
}

TEST_F(GraphicMovePages, TheTotalAndStateFieldsRefuseWhatIsNoStateOfThePart) {
  vx::VxUnit* part = Insert(53067);
  ASSERT_NE(part, nullptr);
  const std::string totalMessage = "请输入一介于1和32之间的正整数：\n\n总状态数";
  ASSERT_TRUE(EditMove(part, [&](MoveSheet& s) {
    M& g = s.general;
    // Gives the refusals below a known total to fall back on.
    Leave(g, M::kIdTotal, "4");
    struct Case {
      const char* name;
      const char* total;
    };
    for (const Case& c : {Case{"none", "0"}, Case{"above 32", "33"}, Case{"letters", "3a"}, Case{"empty", ""}}) {
      const size_t seen = MessageCount();
      Leave(g, M::kIdTotal, c.total);
      EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{totalMessage}) << c.name;
      // The refused text stays in the field; what must not change is the total in effect, seen in
      // the two checks that follow.
      EXPECT_EQ(g.ItemText(M::kIdTotal), c.total) << c.name;
      // Still the last state of the accepted total: 4 - 1 = 3.
      EXPECT_EQ(SpinHigh(g, M::kIdStateSpin), 3) << c.name;
      // Four states and one heading row.
      EXPECT_EQ(s.text.ItemAs<ui::Grid>(T::kIdStates)->Rows(), 5) << c.name;
    }
    // One state is a graphic move's least: the state field then offers state 0 only.
    Leave(g, M::kIdTotal, "1");
    EXPECT_EQ(SpinHigh(g, M::kIdStateSpin), 0);
    EXPECT_EQ(s.picture.ItemAs<ui::Grid>(P::kIdStates)->Rows(), 2);
    g.SetItemText(M::kIdState, "3");
    EXPECT_EQ(g.ItemText(M::kIdState), "0");
    EXPECT_EQ(Property(*g.Part(), u"SHAPE0.Visible"), Property(*g.Part(), u"true"));
    const size_t seen = MessageCount();
    g.SetItemText(M::kIdState, "x");
    EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{"请输入一有效的整数：\n\n状态"});
    EXPECT_EQ(g.ItemText(M::kIdState), "0");
    g.SetItemText(M::kIdMoveAddress, "LW1");
    s.sheet.Click(ui::kIdOk);
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  EXPECT_EQ(Lines(*Placed())[522], "1");
}

// The outline button opens the graph library's multi-state outlines; the one clicked takes
// the part's place with every state's colours, text and the state shown.
TEST_F(GraphicMovePages, AnOutlineFromTheGraphLibraryKeepsTheStatesLooks) {
  RegisterGalleries();
  // Put in the test's own program folder before the gallery opens. copy_file throws if the target
  // already exists.
  std::filesystem::copy_file(std::filesystem::path(KV_PROGRAM_DIR) / "RQGraph.dll", e_.program.path() / "RQGraph.dll");
  vx::VxUnit* part = Insert(53067);
  ASSERT_NE(part, nullptr);
  // Set inside the queued action, so the test fails if the gallery never opened and the checks in
  // there never ran.
  bool shown = false;
  ASSERT_TRUE(EditMove(part, [&](MoveSheet& s) {
    M& g = s.general;
    Leave(g, M::kIdTotal, "3");
    g.SetItemText(M::kIdState, "1");
    g.SetItemColor(M::kIdBorderColour, 0x0000FF);
    QCoreApplication::processEvents();
    s.text.SetItemText(T::kIdText, "FWD");
    // Marks the present preview part; a part without this hint afterwards is a different unit.
    g.Part()->SetHint(u"replaced");
    // Queued before the click on the outline button, because that click opens a modal window and
    // would not return by itself.
    ui::QueueModalActionForTesting([&](QWidget* window) {
      auto* gallery = dynamic_cast<AppearanceGalleryDialog*>(window);
      ASSERT_NE(gallery, nullptr);
      shown = true;
      EXPECT_EQ(gallery->Preview().ActiveSheetIndex(), 3);
      vx::VxSheet* outlines = gallery->Preview().ActiveSheet();
      ASSERT_NE(outlines, nullptr);
      outlines->Select(outlines->UnitByName(u"states0"));
      // Selecting in code is followed by the notification sent by hand, which tells the gallery of
      // the choice. The selection must already be in place.
      vx::VxOnHostNotification(gallery->Preview().Document(), vx::kNotifySelectChange, 0, nullptr);
    });
    ASSERT_TRUE(g.Click(M::kIdAppearance));
    QCoreApplication::processEvents();
    // Fetched again after the click, because the preview's part has been exchanged.
    vx::VxUnit& outline = *g.Part();
    EXPECT_NE(outline.Hint(), u"replaced");
    EXPECT_EQ(IdOf(outline), 27);
    // The border colour 0x0000FF, 255 in decimal, ends up as the back colour of the outline's rc1
    // shape.
    EXPECT_EQ(Property(outline, u"SHAPE1.rc1.backColor"), u"255");
    EXPECT_EQ(Property(outline, u"SHAPE1.txt1.text"), u"FWD");
    EXPECT_EQ(Property(outline, u"SHAPE1.Visible"), Property(outline, u"true"));
    EXPECT_EQ(Property(outline, u"SHAPE0.Visible"), Property(outline, u"false"));
    EXPECT_NE(Property(outline, u"SHAPE31.rc2.width"), u"<none>");
    g.SetItemText(M::kIdMoveAddress, "LW2");
    s.sheet.Click(ui::kIdOk);
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  // Takes the registered gallery out again, so that it does not carry over into later tests of the
  // same process.
  SetAppearanceGallery({});
  EXPECT_TRUE(shown);
  vx::VxUnit* placed = Placed();
  EXPECT_EQ(Property(*placed, u"SHAPE1.txt1.text"), u"FWD");
  const std::vector<std::string> lines = Lines(*placed);
  EXPECT_EQ(lines[394 + 4 * 1], "255");
  EXPECT_EQ(lines[524], "1");
}

// An outline with fewer state shapes than the part has states (here the two of a bit
// button): the states it lacks show nothing and take no picture, and their records are
// still written.
TEST_F(GraphicMovePages, AStateWithoutItsShapeKeepsItsRecords) {
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::green);
  const std::string file = (pictures_.path() / "dot.bmp").string();
  ASSERT_TRUE(image.save(QString::fromStdString(file), "BMP"));
  TemplateGallery outline(e_.program.path(), 1);
  ASSERT_TRUE(outline.Loaded());
  outline.answer = true;
  vx::VxUnit* part = Insert(53067);
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(EditMove(part, [&](MoveSheet& s) {
    M& g = s.general;
    Leave(g, M::kIdTotal, "4");
    ASSERT_TRUE(g.Click(M::kIdAppearance));
    QCoreApplication::processEvents();
    // The premise of the test: if this outline had a shape for state 3, the steps below would
    // prove nothing.
    ASSERT_EQ(Property(*g.Part(), u"SHAPE3.Visible"), u"<none>");
    // The total of 4 decides which states may be chosen, not the number of shapes in the outline.
    g.SetItemText(M::kIdState, "3");
    EXPECT_EQ(g.CurrentState(), 3);
    g.SetItemColor(M::kIdBackColour, 0x00FF00);
    QCoreApplication::processEvents();
    s.text.SetItemText(T::kIdText, "GONE");
    ASSERT_TRUE(s.picture.Click(P::kIdFile));
    e_.answers.QueueFiles({file});
    s.picture.Click(P::kIdChoose);
    s.picture.Click(P::kIdDelete);
    // State 3 is current, so the shapes the outline does have stay hidden.
    EXPECT_EQ(Property(*g.Part(), u"SHAPE0.Visible"), Property(*g.Part(), u"false"));
    g.SetItemText(M::kIdMoveAddress, "LW4");
    s.sheet.Click(ui::kIdOk);
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  const std::vector<std::string> lines = Lines(*Placed());
  ASSERT_EQ(lines.size(), 550u);
  EXPECT_EQ(lines[522], "4");
  EXPECT_EQ(lines[524], "3");
  // State 3's back colour is at 394 + 12 + 2 = 408, and its text below at 10 + 21 + 6 = 37.
  EXPECT_EQ(lines[394 + 4 * 3 + 2], std::to_string(0x00FF00));
  EXPECT_EQ(lines[10 + 7 * 3 + 6], "GONE");
}

TEST_F(GraphicMovePages, ARefusedOkWritesNothing) {
  vx::VxUnit* part = Insert(53067);
  ASSERT_NE(part, nullptr);
  // Each case has a name, the change that spoils the sheet and the messages OK must then give.
  const Refusal<MoveSheet> cases[] = {
      {"empty watch address", [](MoveSheet& s) { s.general.SetItemText(M::kIdMoveAddress, ""); },
       {"监视地址不能为空"}},
      {"wrong watch address", [](MoveSheet& s) { s.general.SetItemText(M::kIdMoveAddress, "QQ"); },
       {"监视地址输入有误，请重新输入!"}},
      {"wrong control bit",
       [](MoveSheet& s) {
         // A valid watch address gets past the general page's check, so the refusal comes from the
         // visibility page.
         s.general.SetItemText(M::kIdMoveAddress, "LW1");
         s.visibility.Click(VisibilityPage::kIdBitControl);
         s.visibility.SetItemText(VisibilityPage::kIdAddress, "QQ");
       },
       {"显现页面-受控位地址输入有误，请重新输入!"}},
      {"a line break in a state's text",
       [](MoveSheet& s) {
         s.general.SetItemText(M::kIdMoveAddress, "LW1");
         // Written straight into the shared state table, not through the text field. Index 1 is
         // the state number the message quotes.
         StateTextTable[1].text = "A\r\nB";
       },
       {"文字页面-状态1文本不能含有回车换行!"}},
  };
  ExpectRefusals<MoveSheet>(
      *this, part, [this](vx::VxUnit* unit, const std::function<void(MoveSheet&)>& e) { return EditMove(unit, e); },
      cases);
}

}  // namespace
}  // namespace kv::pages
