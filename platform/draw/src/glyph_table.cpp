// Each character's glyph as the painter's drawText draws that character alone, found once per
// font and character and kept for the application's thread, so that texts drawn character
// by character are not shaped again on every paint.
#include <QGlyphRun>
#include <QGuiApplication>
#include <QRawFont>
#include <QTextLayout>
#include <QThread>

#include <array>
#include <unordered_map>

#include "draw_impl.h"

namespace kv::draw {

namespace {

struct FontHash {
  size_t operator()(const QFont& f) const noexcept { return qHash(f); }
};

// Tables are dropped when this many fonts (families, sizes, styles, zoom levels) have one.
constexpr size_t kMaxTables = 64;

// The tables of the application's thread. They hold font engines, so they are dropped when
// the font database changes (fonts added or removed may resolve a family or a fallback to
// another face) and when the application goes.
struct Tables {
  std::unordered_map<QFont, std::unique_ptr<GlyphTable>, FontHash> byFont;
  const QGuiApplication* app = nullptr;  // whose signals clear the tables
};

Tables& TablesOfThread() {
  static Tables tables;
  return tables;
}

}  // namespace

GlyphTable::GlyphTable(const QFont& font) : font_(font) {}
GlyphTable::~GlyphTable() = default;

GlyphTable::Entry GlyphTable::Shape(char16_t c) {
  // The layout of the one character is what drawText shapes: the same font, the same
  // itemizing, fallback to other faces and shaping. Only the plain case is kept: one glyph,
  // at the pen position on the baseline, without decoration.
  // Controls, format characters (a soft hyphen, joiners), separators, marks without a base,
  // halves of surrogate pairs, unassigned code points and the object replacement are laid
  // out differently from drawText's line or may be, and always take drawText.
  switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph: return {kDrawText, 0};
    default: break;
  }
  if (c == u'\uFFFC') return {kDrawText, 0};
  QTextLayout layout(QString(QChar(c)), font_);
  layout.beginLayout();
  const QTextLine line = layout.createLine();
  layout.endLayout();
  if (!line.isValid()) return {kDrawText, 0};
  const QList<QGlyphRun> runs = line.glyphRuns();
  if (runs.size() != 1) return {kDrawText, 0};
  const QGlyphRun& run = runs.front();
  if (run.glyphIndexes().size() != 1 || run.positions().size() != 1 || run.overline() || run.underline() ||
      run.strikeOut() || run.isRightToLeft())
    return {kDrawText, 0};
  if (run.positions().front() != QPointF(0, line.ascent())) return {kDrawText, 0};
  const QRawFont raw = run.rawFont();
  if (!raw.isValid()) return {kDrawText, 0};
  std::int16_t face = 0;
  while (face < static_cast<std::int16_t>(faces_.size()) && !(faces_[face] == raw)) ++face;
  if (face == static_cast<std::int16_t>(faces_.size())) {
    if (faces_.size() >= 1000) return {kDrawText, 0};
    faces_.push_back(raw);
  }
  return {face, run.glyphIndexes().front()};
}

GlyphTable* GlyphTableFor(const QFont& font) {
  QGuiApplication* app = qGuiApp;
  if (app == nullptr || QThread::currentThread() != app->thread()) return nullptr;
  Tables& t = TablesOfThread();
  if (t.app != app) {
    t.byFont.clear();
    t.app = app;
    QObject::connect(app, &QGuiApplication::fontDatabaseChanged, app, [] { TablesOfThread().byFont.clear(); });
    QObject::connect(app, &QObject::destroyed, [] {
      Tables& gone = TablesOfThread();
      gone.byFont.clear();
      gone.app = nullptr;
    });
  }
  auto it = t.byFont.find(font);
  if (it == t.byFont.end()) {
    if (t.byFont.size() >= kMaxTables) t.byFont.clear();
    it = t.byFont.emplace(font, std::make_unique<GlyphTable>(font)).first;
  }
  return it->second.get();
}

}  // namespace kv::draw
