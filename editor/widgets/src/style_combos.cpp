// The style combo boxes and their drawn icons.
#include "widgets/style_combos.h"

#include <QComboBox>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>

#include <array>
#include <functional>
#include <string_view>

#include "common/format.h"
#include "common/gbk.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "parts/property_path.h"

namespace kv {

// Paints the combo icons in code and pairs icon i with text i. One table gives the pattern combo
// its order, names and codes, so the index mapping and the entries cannot drift apart. The pattern
// icons are shared by the combos and made on demand, while the numbered lists are redrawn into the
// caller's ImageList on every fill. The remaining functions write a chosen pattern or look into a
// part through property paths built from the state number.
std::unique_ptr<ImageList> g_patternImages;

namespace {

struct PatternEntry {
  std::string_view name;
  int code;
};
// The row number is the combo index, and rows do not follow code order: index 4 holds code 5 and
// index 5 holds code 4, and likewise 18 holds 252 and 19 holds 251. Moving a row changes both
// mappings as well as the list the user sees.
constexpr std::array<PatternEntry, 21> kPatterns = {{
    {"透明", 0},          {"纯色", 1},          {"横线", 2},          {"竖线", 3},
    {"右斜线", 5},        {"左斜线", 4},        {"方格", 6},          {"斜方格", 7},
    {"中心辐射", 241},    {"横向过渡", 242},    {"横向对称过渡", 243}, {"纵向过渡", 244},
    {"纵向对称过渡", 245}, {"斜上过渡", 246},    {"斜上对称过渡", 247}, {"斜下过渡", 248},
    {"斜下对称过渡", 249}, {"左上角辐射", 250},  {"左下角辐射", 252},  {"右上角辐射", 251},
    {"右下角辐射", 253},
}};

constexpr int kLineTypes = 15;  // the editor has pictures of types 0 to 14
constexpr int kPenStyles = 8;
constexpr int kArrows = 6;

QIcon Draw(int width, int height, const std::function<void(QPainter&, QRect)>& paint) {
  QPixmap plate(width, height);
  plate.fill(Qt::transparent);
  QPainter painter(&plate);
  paint(painter, QRect(0, 0, width, height));
  // Painting has to end before the pixmap is copied into the icon, since a pixmap should not be
  // shared while a painter is active on it.
  painter.end();
  return QIcon(plate);
}

QIcon PatternIcon(int code) {
  return Draw(16, 16, [code](QPainter& p, QRect r) {
    // A one-pixel outline makes drawRect cover one pixel more than the rectangle's size. On the 16
    // by 16 plate the box spans 1 to 13, so the outline reaches pixel 14 and leaves a one-pixel
    // margin on each side.
    const QRect box = r.adjusted(1, 1, -2, -2);
    const QColor ink(0, 0, 128);
    p.setPen(Qt::black);
    // Indexed by pattern code, not by combo index, so codes 4 and 5 stand here in numeric order.
    static constexpr Qt::BrushStyle kHatches[] = {Qt::NoBrush,   Qt::SolidPattern, Qt::HorPattern,     Qt::VerPattern,
                                                  Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    if (code <= 7) {
      p.setBrush(QBrush(ink, kHatches[code]));
      p.drawRect(box);
      return;
    }
    const QPointF c = QRectF(box).center();
    // The gradients live outside the switch so that g still points to a live object when the
    // colour stops are set below, once for both kinds.
    QGradient* g = nullptr;
    QLinearGradient linear;
    QRadialGradient radial;
    switch (code) {
      case 241: radial = QRadialGradient(c, 8); g = &radial; break;
      case 242: case 243: linear = QLinearGradient(box.left(), 0, box.right(), 0); g = &linear; break;
      case 244: case 245: linear = QLinearGradient(0, box.top(), 0, box.bottom()); g = &linear; break;
      case 246: case 247: linear = QLinearGradient(box.bottomLeft(), box.topRight()); g = &linear; break;
      case 248: case 249: linear = QLinearGradient(box.topLeft(), box.bottomRight()); g = &linear; break;
      case 250: radial = QRadialGradient(box.topLeft(), 16); g = &radial; break;
      case 251: radial = QRadialGradient(box.topRight(), 16); g = &radial; break;
      case 252: radial = QRadialGradient(box.bottomLeft(), 16); g = &radial; break;
      default: radial = QRadialGradient(box.bottomRight(), 16); g = &radial; break;
    }
    // The mirrored codes share their axis with the plain code before them and differ only in the
    // stops: 242 runs from white to ink, 243 from ink through white at the middle back to ink.
    const bool mirrored = code == 243 || code == 245 || code == 247 || code == 249;
    g->setColorAt(0, mirrored ? ink : QColor(Qt::white));
    if (mirrored) g->setColorAt(0.5, Qt::white);
    g->setColorAt(1, ink);
    p.setBrush(*g);
    p.drawRect(box);
  });
}

QIcon LineTypeIcon(int type) {
  return Draw(48, 16, [type](QPainter& p, QRect r) {
    // Fifteen types are three widths times five dash styles. Type 7 gives width 1 + 7 / 5 = 2 and
    // style 7 % 5 = 2, a dotted line two pixels wide.
    QPen pen(Qt::black, 1 + type / 5);
    static constexpr Qt::PenStyle kStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
    pen.setStyle(kStyles[type % 5]);
    p.setPen(pen);
    p.drawLine(2, r.center().y(), r.width() - 3, r.center().y());
  });
}

QIcon PenStyleIcon(int style) {
  return Draw(48, 16, [style](QPainter& p, QRect r) {
    static constexpr Qt::PenStyle kStyles[] = {Qt::SolidLine,      Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                               Qt::DashDotDotLine, Qt::NoPen,    Qt::SolidLine, Qt::SolidLine};
    // Style 5 has no pen, so its icon stays blank. Style 6 is shown as a rectangle instead of a
    // line, and style 7 as a solid line three pixels wide.
    QPen pen(Qt::black, style == 7 ? 3 : 1, kStyles[style]);
    p.setPen(pen);
    if (style == 6) {
      p.drawRect(r.adjusted(2, 4, -3, -5));  // drawn inside the frame
      return;
    }
    p.drawLine(2, r.center().y(), r.width() - 3, r.center().y());
  });
}

QIcon ArrowIcon(int end) {
  return Draw(16, 16, [end](QPainter& p, QRect) {
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    // Each icon shares this shaft; the end shape is added at its right tip, and end 0 keeps the
    // bare line.
    p.drawLine(1, 8, 14, 8);
    switch (end) {
      case 1: p.drawPolygon(QPolygon({QPoint(14, 8), QPoint(9, 4), QPoint(9, 12)})); break;
      case 2: p.drawLine(14, 8, 9, 4); p.drawLine(14, 8, 9, 12); break;
      case 3: p.drawEllipse(QPoint(12, 8), 2, 2); break;
      case 4: p.drawRect(10, 6, 4, 4); break;
      case 5: p.drawPolygon(QPolygon({QPoint(14, 8), QPoint(11, 5), QPoint(8, 8), QPoint(11, 11)})); break;
      default: break;
    }
  });
}

// One entry per image, the text of entry i from `text`.
void FillEntries(const ImageList& images, QComboBox* combo, const std::function<QString(int)>& text) {
  // Clearing first makes a refill replace the entries. Qt selects entry 0 once items enter an
  // empty combo without placeholder text, so a caller has to restore its own selection after
  // filling.
  combo->clear();
  combo->setIconSize(QSize(images.width, images.height));
  for (size_t i = 0; i < images.images.size(); ++i) combo->addItem(images.images[i], text(int(i)));
}

QString Numbered(int i) { return QString::fromStdString(Format("%2d", i)); }

void FillNumbered(ImageList& images, QComboBox* combo, int width, int count, QIcon (*draw)(int)) {
  // Replacing the whole list drops icons from an earlier fill, which would otherwise be kept and
  // shown as extra entries.
  images = ImageList{width, 16, {}};
  for (int i = 0; i < count; ++i) images.images.push_back(draw(i));
  FillEntries(images, combo, Numbered);
}

}  // namespace

int IndexToPattern(int index) {
  // The range is checked on the signed value before the cast, as -1 would turn into a huge index.
  return index >= 0 && index < int(kPatterns.size()) ? kPatterns[size_t(index)].code : 0;
}

void ApplyShapePattern(vx::VxUnit& part, int pattern, int state) {
  // State 1 with pattern 242 sets SHAPE1.rc2.pattern to 242 and SHAPE1.rc1.pattern to 1, and makes
  // SHAPE1.ExternUnit visible.
  const std::string shape = "SHAPE" + std::to_string(state);
  parts::SetPropertyByPath(part, shape + ".rc2.pattern", int32_t{pattern});
  parts::SetPropertyByPath(part, shape + ".rc1.pattern", int32_t{pattern != 0 ? 1 : 0});
  parts::SetPropertyByPath(part, shape + ".ExternUnit.Visible", pattern != 0);
}

int PatternToIndex(int pattern) {
  for (size_t i = 0; i < kPatterns.size(); ++i)
    if (kPatterns[i].code == pattern) return int(i);
  // An unknown code looks the same to the caller as code 0, which is also entry 0.
  return 0;
}

// Combos already filled keep their own icon copies; the next FillPatternCombo draws a new list.
void ReleasePatternImages() { g_patternImages.reset(); }

void FillPatternCombo(QComboBox* combo) {
  if (!g_patternImages) {
    g_patternImages = std::make_unique<ImageList>();
    // Icons are pushed in table order, which lets the text callback below use the image index as
    // the row number.
    for (const PatternEntry& entry : kPatterns) g_patternImages->images.push_back(PatternIcon(entry.code));
  }
  FillEntries(*g_patternImages, combo, [](int i) {
    const std::string_view name = kPatterns[size_t(i)].name;
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
  });
}

void FillLineTypeCombo(ImageList& images, QComboBox* combo) { FillNumbered(images, combo, 48, kLineTypes, LineTypeIcon); }
void FillPenStyleCombo(ImageList& images, QComboBox* combo) { FillNumbered(images, combo, 48, kPenStyles, PenStyleIcon); }
void FillArrowCombo(ImageList& images, QComboBox* combo) { FillNumbered(images, combo, 16, kArrows, ArrowIcon); }

void ApplyPartStyle(vx::VxControl& preview, int32_t rc1BackColor, int32_t rc2BackColor, int32_t textColor,
                    int32_t rc2FrontColor, int pattern, int fontSize, std::string_view fontName) {
  vx::VxSheet* sheet = preview.ActiveSheet();
  vx::VxUnit* part = sheet != nullptr ? sheet->UnitAt(0) : nullptr;
  // Covers both a missing sheet and an empty one, so the writes below can dereference the part.
  if (part == nullptr) return;
  parts::SetPropertyByPath(*part, "SHAPE0.rc1.backColor", rc1BackColor);
  parts::SetPropertyByPath(*part, "SHAPE0.rc2.backColor", rc2BackColor);
  parts::SetPropertyByPath(*part, "SHAPE0.txt1.fontcolor", textColor);
  parts::SetPropertyByPath(*part, "SHAPE0.rc2.frontColor", rc2FrontColor);
  ApplyShapePattern(*part, pattern, 0);
  parts::SetPropertyByPath(*part, "SHAPE0.txt1.fontsize", int32_t{fontSize});
  parts::SetPropertyByPath(*part, "SHAPE0.txt1.fontname", Utf8ToUtf16(fontName));
}

}  // namespace kv
