// The toolbox's part pictures, painted from the part templates by the engine.
#include "view/part_icons.h"

#include <QPainter>

#include <cmath>
#include <memory>

#include "common/gbk.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "platform/draw/qt_access.h"

namespace kv::view {

namespace {

// Largest side of a part the icon painter paints; a template's part is far smaller.
constexpr double kLargestIconPart = 4096;

// `picture` scaled into a transparent size x size square, centred, proportions kept.
QImage IconOfPicture(const QImage& picture, int size) {
  QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
  icon.fill(Qt::transparent);
  // A 200 x 100 picture in a 32 square becomes 32 x 16 and is drawn 8 pixels down, leaving
  // transparent bands above and below.
  const QImage scaled = picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  QPainter painter(&icon);
  painter.drawImage((size - scaled.width()) / 2, (size - scaled.height()) / 2, scaled);
  return icon;
}

}  // namespace

// Paints the template's first unit on a white bitmap and scales that into the icon. On failure it
// returns false with the path and reason in error, and leaves icon untouched.
bool RenderPartTemplateIcon(const std::string& templatePath, int size, QImage& icon, std::string& error) {
  auto fail = [&](const char* what) {
    error = templatePath + ": " + what;
    return false;
  };
  vx::VxDocument doc(true);
  if (vx::VxLoadDocumentFile(doc, Utf8ToUtf16(templatePath), false) != 0) return fail("does not load");
  // Without an active sheet the first one is used.
  vx::VxSheet* sheet = doc.ActiveSheet() != nullptr ? doc.ActiveSheet() : doc.GetSheet(0);
  vx::VxUnit* part = sheet != nullptr ? sheet->UnitAt(0) : nullptr;
  if (part == nullptr) return fail("holds no part");
  double left = 0, top = 0, width = 0, height = 0;
  part->get_Left(left);
  part->get_Top(top);
  part->get_Width(width);
  part->get_Height(height);
  // The size test is written as a negated whole so that NaN, which fails every comparison, is
  // rejected too. It must precede the conversions to int below.
  if (!(width >= 1 && height >= 1 && width <= kLargestIconPart && height <= kLargestIconPart) ||
      !std::isfinite(left) || !std::isfinite(top))
    return fail("its part has no size");
  kv::draw::Bitmap painted;
  const kv::draw::Color blank = kv::draw::Rgb(255, 255, 255);
  if (!painted.Create(int(std::ceil(width)), int(std::ceil(height)), blank)) return fail("its part has no size");
  vx::VxGraphics dc(painted);
  // Shifts the part's corner to the bitmap's origin: a left of 12.5 gives an offset of -12.
  dc.SetViewportOrigin({-int(std::floor(left)), -int(std::floor(top))});
  doc.PaintTo(dc, part);
  bool drawn = false;
  // Stops at the first pixel that is not white, so a part painted purely white counts as painting
  // nothing.
  for (int y = 0; y < painted.Height() && !drawn; ++y)
    for (int x = 0; x < painted.Width() && !drawn; ++x) drawn = painted.GetPixel(x, y) != blank;
  if (!drawn) return fail("its part paints nothing");
  icon = IconOfPicture(kv::draw::QtImage(painted), size);
  return true;
}

// Follows the same result and error rules as RenderPartTemplateIcon, but keeps the picture's own
// transparency.
bool RenderPictureIcon(const std::string& picturePath, int size, QImage& icon, std::string& error) {
  QImage picture;
  if (!picture.load(QString::fromStdString(picturePath)) || picture.isNull()) {
    error = picturePath + ": does not load";
    return false;
  }
  icon = IconOfPicture(picture, size);
  return true;
}

}  // namespace kv::view
