// The pages' field checks at OK, through the real main frame and real keys: a value typed
// into a field and confirmed without leaving it (Return in the field, or a click on OK) is
// checked as if the field had been left, with one message, and the sheet stays open with
// nothing written; Escape then cancels without a word. Message boxes take the focus as
// the program's real ones do.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "page_sheet_support.h"
#include "pages/buttons/polymorphism_button.h"
#include "pages/buttons/polymorphism_character.h"
#include "pages/buttons/polymorphism_picture.h"
#include "pages/text/message_pages.h"
#include "pages/text/text_pages.h"
#include "pages/text/weekday_pages.h"

namespace kv::pages {
namespace {

using namespace test;

class FieldChecks : public ::testing::Test, public PageSheets {
 protected:
  FieldChecks() { RegisterTextPages(); }
};

// The sheet's first page of the class, -1 when it has none.
template <class Page>
int PageIndexOf(ui::PropertySheet& sheet) {
  for (int i = 0; i < sheet.PageCount(); ++i)
    if (PageOf<Page>(sheet, i) != nullptr) return i;
  return -1;
}

TEST_F(FieldChecks, AValueConfirmedWithoutLeavingItsFieldIsCheckedOnce) {
  FocusTakingBoxes boxes;
  struct Case {
    const char* name;
    int command;
    std::function<int(ui::PropertySheet&)> page;
    int field;
    const char* typed;
    const char* message;
  };
  const Case cases[] = {
      {"message display: number of states", 53070, PageIndexOf<CMessageShow>, CMessageShow::kIdCount, "200",
       "请输入一介于1和128之间的正整数：\n\n总状态数"},
      {"weekday display: line spacing", 53056, PageIndexOf<CWeekdayCharacter>, CWeekdayCharacter::kIdLineSpacing,
       "11", "请在0-10之间输入一整数：\n\n行距"},
      {"multi-state button: number of states", 53048, PageIndexOf<CPolymorphismButton>, CPolymorphismButton::kIdCount,
       "40", "请输入一介于2和32之间的正整数：\n\n总状态数"},
      {"multi-state button: word spacing", 53048, PageIndexOf<CPolymorphismCharacter>,
       CPolymorphismCharacter::kIdWordSpacing, "12", "请在0-10之间输入一整数：\n\n字距"},
      {"multi-state button: picture margin", 53048, PageIndexOf<CPolymorphismPicture>, CPolymorphismPicture::kIdMargin,
       "31", "请输入0到30的整数：\n\n图片页面-边距"},
  };
  for (const Case& c : cases) {
    for (const bool click : {false, true}) {
      const std::string name = std::string(c.name) + (click ? ", OK clicked" : ", Return");
      vx::VxUnit* part = Insert(c.command);
      ASSERT_NE(part, nullptr) << name;
      const std::u16string before = part->Description();
      ASSERT_TRUE(Edit(part, [&](ui::PropertySheet& sheet) {
        const int index = c.page(sheet);
        ASSERT_GE(index, 0) << name;
        ASSERT_TRUE(sheet.SetActivePage(index)) << name;
        ui::PropertyPage& page = *sheet.Page(index);
        ASSERT_TRUE(FocusControl(page, c.field)) << name;
        size_t seen = MessageCount();
        if (click) {
          TypeAndPress(page, c.field, c.typed, Qt::Key_End);
          QTest::mouseClick(sheet.Item(ui::kIdOk), Qt::LeftButton);
        } else {
          TypeAndPress(page, c.field, c.typed, Qt::Key_Return);
        }
        EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{c.message}) << name;
        ASSERT_TRUE(sheet.InModalLoop()) << name;
        EXPECT_EQ(QApplication::focusWidget(), page.Item(c.field)) << name;
        seen = MessageCount();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(sheet.InModalLoop()) << name;
        EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{}) << name;
      })) << name;
      EXPECT_EQ(Placed(), part) << name;
      EXPECT_EQ(part->Description(), before) << name;
    }
  }
}

}  // namespace
}  // namespace kv::pages
