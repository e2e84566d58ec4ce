// Main of every GUI test: Qt on the offscreen platform with a fixed CJK-capable font, so
// dialogs and rendered pictures come out the same on every machine.
#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("LC_ALL", "C.UTF-8", 0);
  QApplication app(argc, argv);
  const char* fixedFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
  int id = QFontDatabase::addApplicationFont(QString::fromUtf8(fixedFont));
  if (id >= 0) {
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (!families.isEmpty()) {
      QFont font(families.first());
      font.setPixelSize(12);
      font.setHintingPreference(QFont::PreferNoHinting);
      QApplication::setFont(font);
    }
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
