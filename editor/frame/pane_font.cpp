// The status bar fields' font.
#include "editor/frame/pane_font.h"

#include <QStringList>
#include <QWidget>

namespace kv {

QFont PaneFont() {
  QFont font;
  // The face first; Qt takes the first of these that is installed.
  font.setFamilies(QStringList{QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("NSimSun"),
                               QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC"),
                               QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("WenQuanYi Zen Hei"),
                               QStringLiteral("AR PL UMing CN")});
  font.setStyleHint(QFont::SansSerif);  // the swiss family
  font.setPixelSize(16);
  font.setWeight(QFont::Bold);  // 700
  font.setItalic(true);
  return font;
}

void ApplyPaneFont(const std::array<QWidget*, 4>& fields) {
  const QFont font = PaneFont();
  for (QWidget* field : fields) {
    if (field == nullptr) continue;
    field->setFont(font);
    field->update();
  }
}

}  // namespace kv
