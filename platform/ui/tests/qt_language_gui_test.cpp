// Qt's standard buttons in Chinese once the suite's programs load Qt's translation.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

#include "platform/ui/qt_language.h"

namespace kv::ui {
namespace {

TEST(QtLanguage, StandardButtonsAndFileDialogsReadInChinese) {
  ASSERT_TRUE(LoadQtTranslation(*QCoreApplication::instance())) << "Qt's Chinese translation is installed";
  QMessageBox box(QMessageBox::Question, QStringLiteral("关闭工程"), QStringLiteral("是否保存当前工程？"),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  const struct {
    QMessageBox::StandardButton button;
    const char* text;
  } buttons[] = {{QMessageBox::Yes, "是"}, {QMessageBox::No, "否"}, {QMessageBox::Cancel, "取消"}};
  for (const auto& b : buttons)
    EXPECT_TRUE(box.button(b.button)->text().startsWith(QString::fromUtf8(b.text)))
        << b.text << ": " << box.button(b.button)->text().toStdString();

  // Qt's own file dialog (the one offscreen tests see) names its accept button in Chinese.
  for (const auto& [mode, text] : {std::pair{QFileDialog::AcceptOpen, "打开"}, std::pair{QFileDialog::AcceptSave, "保存"}}) {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    auto* box = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    const QPushButton* accept = box->button(mode == QFileDialog::AcceptOpen ? QDialogButtonBox::Open : QDialogButtonBox::Save);
    ASSERT_NE(accept, nullptr) << text;
    EXPECT_TRUE(accept->text().contains(QString::fromUtf8(text))) << text << ": " << accept->text().toStdString();
  }
  // The other tests of this program see Qt's own texts again.
  for (auto* translator : QCoreApplication::instance()->findChildren<QTranslator*>())
    QCoreApplication::removeTranslator(translator);
}

}  // namespace
}  // namespace kv::ui
