// The status bar fields' font: 16 pixels, bold, italic, "宋体" first and an installed
// Chinese face where it is missing.
#include "editor/frame/pane_font.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>

#include <memory>

namespace kv {
namespace {

TEST(PaneFont, FourFieldsGetTheBoldItalicFace) {
  std::array<std::unique_ptr<QLabel>, 4> owned;
  std::array<QWidget*, 4> fields{};
  for (size_t i = 0; i < 4; ++i) {
    owned[i] = std::make_unique<QLabel>(QStringLiteral("0"));
    owned[i]->setObjectName(QString::number(kFirstPositionField + int(i)));
    fields[i] = owned[i].get();
  }
  fields[2] = nullptr;  // a field the status bar lacks is skipped
  ApplyPaneFont(fields);
  for (size_t i : {0u, 1u, 3u}) {
    SCOPED_TRACE(i);
    const QFont font = owned[i]->font();
    EXPECT_EQ(font.pixelSize(), 16);
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_TRUE(font.italic());
    ASSERT_FALSE(font.families().isEmpty());
    EXPECT_EQ(font.families().front(), QStringLiteral("宋体"));
    // The face drawn with writes Chinese, whichever of the list is installed.
    const QString used = QFontInfo(font).family();
    EXPECT_TRUE(QFontDatabase::writingSystems(used).contains(QFontDatabase::SimplifiedChinese)) << used.toStdString();
  }
  EXPECT_NE(owned[2]->font().pixelSize(), 16);
}

}  // namespace
}  // namespace kv
