#include "platform/dialog_service.h"

#include <gtest/gtest.h>

#include "platform/recording_dialog_service.h"

namespace {

using kv::DialogButton;
namespace mb = kv::mb;

TEST(DialogService, ButtonSetsAndDefaults) {
  using B = DialogButton;
  struct Case { const char* name; unsigned flags; std::vector<B> buttons; B byDefault; };
  const Case cases[] = {
      {"ok", mb::kOk | mb::kIconExclamation, {B::Ok}, B::Ok},
      {"ok cancel", mb::kOkCancel, {B::Ok, B::Cancel}, B::Ok},
      {"yes no, second default", mb::kYesNo | mb::kIconQuestion | mb::kDefaultButton2, {B::Yes, B::No}, B::No},
      {"yes no cancel, third default", mb::kYesNoCancel | mb::kDefaultButton3, {B::Yes, B::No, B::Cancel}, B::Cancel},
      {"retry cancel", mb::kRetryCancel, {B::Retry, B::Cancel}, B::Retry},
      {"abort retry ignore", mb::kAbortRetryIgnore, {B::Abort, B::Retry, B::Ignore}, B::Abort},
      {"third default of two buttons falls back", mb::kYesNo | mb::kDefaultButton3, {B::Yes, B::No}, B::Yes},
      {"unknown set is ok", 0xE, {B::Ok}, B::Ok},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kv::MessageBoxButtons(c.flags), c.buttons) << c.name;
    EXPECT_EQ(kv::MessageBoxDefault(c.flags), c.byDefault) << c.name;
  }
}

TEST(DialogService, ParsesFilters) {
  auto filters = kv::ParseFileFilter("QV HMI(*.qvhmi;*.glo)|*.qvhmi;*.glo||");
  ASSERT_EQ(filters.size(), 1u);
  EXPECT_EQ(filters[0].label, "QV HMI(*.qvhmi;*.glo)");
  EXPECT_EQ(filters[0].patterns, (std::vector<std::string>{"*.qvhmi", "*.glo"}));
  filters = kv::ParseFileFilter("图片(*.bmp)|*.bmp|All (*.*)|*.*");
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0].label, "图片(*.bmp)");
  EXPECT_EQ(filters[1].patterns, (std::vector<std::string>{"*.*"}));
  EXPECT_TRUE(kv::ParseFileFilter("").empty());
  EXPECT_TRUE(kv::ParseFileFilter("label without patterns").empty());
}

TEST(DialogService, NobodyAnswersWithDefaults) {
  EXPECT_EQ(kv::Dialogs().MessageBox("t", "c", mb::kYesNo | mb::kDefaultButton2), DialogButton::No);
  EXPECT_FALSE(kv::Dialogs().FileDialog({}).accepted);
}

TEST(RecordingDialogService, RecordsAndAnswersInOrder) {
  kv::RecordingDialogService dialogs;
  dialogs.QueueButton(DialogButton::Yes);
  dialogs.QueueButton(DialogButton::Retry);  // not a button of the second box
  EXPECT_EQ(kv::Dialogs().MessageBox("保存修改吗?", "Kestrun", mb::kYesNoCancel | mb::kIconQuestion), DialogButton::Yes);
  EXPECT_EQ(kv::Dialogs().MessageBox("[81009] 生成数据文件失败！", "Kestrun", mb::kOk | mb::kIconExclamation),
            DialogButton::Ok);
  EXPECT_EQ(kv::Dialogs().MessageBox("third", "", mb::kOkCancel | mb::kDefaultButton2), DialogButton::Cancel);
  ASSERT_EQ(dialogs.messageBoxes().size(), 3u);
  EXPECT_EQ(dialogs.messageBoxes()[1].text, "[81009] 生成数据文件失败！");
  EXPECT_EQ(dialogs.messageBoxes()[1].flags & mb::kIconMask, mb::kIconExclamation);
  EXPECT_EQ(dialogs.misuses().size(), 1u);
  EXPECT_EQ(dialogs.unusedAnswers(), 0u);
}

TEST(RecordingDialogService, FileDialogsAndNameChecks) {
  kv::RecordingDialogService dialogs;
  dialogs.QueueFiles({"/p/a.qvhmi"}, 1);
  dialogs.QueueCancel();
  dialogs.QueueFiles({"/p/exists.qvhmi"});
  dialogs.QueueFiles({"/p/new.qvhmi"});

  kv::FileDialogRequest open;
  open.defaultExtension = ".qvhmi";
  open.filter = "QV HMI(*.qvhmi;*.glo)|*.qvhmi;*.glo||";
  auto result = kv::Dialogs().FileDialog(open);
  EXPECT_TRUE(result.accepted);
  EXPECT_EQ(result.path(), "/p/a.qvhmi");
  EXPECT_EQ(result.filterIndex, 1);
  EXPECT_FALSE(kv::Dialogs().FileDialog(open).accepted);

  kv::FileDialogRequest save;
  save.kind = kv::FileDialogRequest::Kind::Save;
  save.acceptName = [](const std::string& path) { return path != "/p/exists.qvhmi"; };
  result = kv::Dialogs().FileDialog(save);
  EXPECT_EQ(result.path(), "/p/new.qvhmi");
  ASSERT_EQ(dialogs.fileDialogs().size(), 3u);
  EXPECT_EQ(dialogs.fileDialogs()[2].refusedNames, (std::vector<std::string>{"/p/exists.qvhmi"}));
  EXPECT_EQ(dialogs.fileDialogs()[0].request.defaultExtension, ".qvhmi");
  EXPECT_FALSE(kv::Dialogs().FileDialog(save).accepted) << "nothing queued: cancelled";
}

TEST(RecordingDialogService, RestoresThePreviousService) {
  kv::DialogService* before = &kv::Dialogs();
  {
    kv::RecordingDialogService outer;
    {
      kv::RecordingDialogService inner;
      EXPECT_EQ(&kv::Dialogs(), &inner);
    }
    EXPECT_EQ(&kv::Dialogs(), &outer);
  }
  EXPECT_EQ(&kv::Dialogs(), before);
}

}  // namespace
