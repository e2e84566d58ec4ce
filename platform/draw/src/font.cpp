// Fonts: height, weight, italic, escapement and character widths over Qt fonts.
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainterPath>
#include <QThread>

#include <cstdlib>

#include "draw_impl.h"

namespace kv::draw {

Font::Font() : d_(std::make_unique<Impl>()) {}
Font::~Font() = default;
Font::Font(const Font& o) : d_(std::make_unique<Impl>(*o.d_)) {}
Font& Font::operator=(const Font& o) {
  *d_ = *o.d_;
  return *this;
}

Font::Font(const FontDesc& desc) : d_(std::make_unique<Impl>()) {
  d_->desc = desc;
  // Qt fonts need the application object; without it the font stays null.
  if (qGuiApp == nullptr) return;
  QFont f(desc.face.empty() ? QGuiApplication::font().family() : QString::fromStdString(desc.face));
  f.setHintingPreference(QFont::PreferNoHinting);
  int h = desc.height == 0 ? 12 : std::abs(desc.height);
  if (h > 2000) h = 2000;
  f.setPixelSize(h);
  if (desc.height > 0) {
    // A positive height is the whole cell: scale the character size to fit it.
    const int cell = QFontMetrics(f).height();
    if (cell > 0) f.setPixelSize(std::max(1, (h * h + cell / 2) / cell));
  }
  int w = desc.weight == 0 ? 400 : desc.weight;
  w = std::clamp(w, 100, 900);
  f.setWeight(static_cast<QFont::Weight>(w));
  f.setItalic(desc.italic);
  f.setUnderline(desc.underline);
  f.setStrikeOut(desc.strikeOut);
  d_->font = f;
  d_->valid = true;
  const QFontMetrics m(f);
  d_->ascent = m.ascent();
  d_->height = m.height();
}

bool Font::IsNull() const { return !d_->valid; }
const FontDesc& Font::Desc() const { return d_->desc; }
int Font::Ascent() const { return d_->valid ? d_->ascent : 0; }
int Font::CellHeight() const { return d_->valid ? d_->height : 0; }

std::vector<int> Font::CharWidths(char16_t first, char16_t last) const {
  std::vector<int> out;
  if (!d_->valid || last < first) return out;
  QFontMetrics m(d_->font);
  for (int c = first; c <= last; ++c) out.push_back(m.horizontalAdvance(QChar(char16_t(c))));
  return out;
}

Size Font::TextExtent(const std::u16string& text) const {
  if (!d_->valid) return {};
  // The extent is the sum of the whole-pixel character widths, as callers that lay out
  // text character by character with CharWidths expect.
  QFontMetrics m(d_->font);
  int width = 0;
  ForEachCharacter(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())),
                   [&](const QString& c) { width += m.horizontalAdvance(c); });
  return {width, m.height()};
}

std::vector<Font::OutlinePoint> Font::GlyphOutline(char16_t ch) const {
  std::vector<OutlinePoint> out;
  if (!d_->valid) return out;
  QPainterPath path;
  path.addText(0, QFontMetricsF(d_->font).ascent(), d_->font, QString(QChar(ch)));
  if (path.boundingRect().isEmpty()) return out;  // a blank: moves without ink
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    const uint8_t kind = e.isMoveTo() ? 6 : e.isLineTo() ? 2 : 4;  // curve points in threes
    out.push_back({e.x, e.y, kind});
  }
  return out;
}

uint64_t FontDatabaseGeneration() {
  static uint64_t generation = 0;
  static const QGuiApplication* watched = nullptr;
  QGuiApplication* app = qGuiApp;
  if (app != nullptr && app != watched && QThread::currentThread() == app->thread()) {
    watched = app;
    ++generation;
    QObject::connect(app, &QGuiApplication::fontDatabaseChanged, app, [] { ++generation; });
    QObject::connect(app, &QObject::destroyed, [] {
      watched = nullptr;
      ++generation;
    });
  }
  return generation;
}

}  // namespace kv::draw
