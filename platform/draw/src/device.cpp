// The drawing device: state, strokes, fills, text and blits into a bitmap.
#include <QFontMetrics>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "draw_impl.h"

namespace kv::draw {

namespace {

// Liang-Barsky: the parameter range [t0, t1] of segment a-b inside the box; false if none.
bool ClipToBox(QPointF a, QPointF b, const QRectF& box, double& t0, double& t1) {
  const double dx = b.x() - a.x(), dy = b.y() - a.y();
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x() - box.left(), box.right() - a.x(), a.y() - box.top(),
                       box.bottom() - a.y()};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, r);
    else
      t1 = std::min(t1, r);
  }
  return t0 <= t1;
}

// Whether pixels lie in a region, for tests of pixel after pixel that mostly stay on a row:
// the region's spans on the row last asked about are kept. The region's rectangles are
// banded (rows of rectangles sorted by top, then left), so a row's spans are found by one
// halving search.
class ClipRows {
 public:
  explicit ClipRows(const QRegion* region) {
    if (region != nullptr) first_ = region->begin(), last_ = region->end();
  }
  bool Contains(int x, int y) {
    if (y != row_) Load(y);
    for (const auto& [from, to] : spans_) {
      if (x < from) return false;
      if (x <= to) return true;
    }
    return false;
  }

 private:
  void Load(int y) {
    row_ = y;
    spans_.clear();
    const QRect* r = std::partition_point(first_, last_, [y](const QRect& q) { return q.bottom() < y; });
    for (; r != last_ && r->top() <= y; ++r)
      if (r->bottom() >= y) spans_.emplace_back(r->left(), r->right());
  }

  const QRect* first_ = nullptr;
  const QRect* last_ = nullptr;
  int row_ = std::numeric_limits<int>::min();
  std::vector<std::pair<int, int>> spans_;  // [from, to] of the row, left to right
};

}  // namespace

struct Device::Impl {
  Bitmap* target = nullptr;
  Pen pen;
  Brush brush = Brush::Solid(Rgb(255, 255, 255));
  Font font;
  Color text = 0;
  Color bk = Rgb(255, 255, 255);
  BackgroundMode bkMode = BackgroundMode::Opaque;
  FillMode fill = FillMode::Alternate;
  Point brushOrg;
  Point viewport;
  Point pos;
  bool aa = false;
  StretchMode stretch = StretchMode::ColorOnColor;
  LineRop rop = LineRop::CopyPen;
  std::optional<QRegion> clip;

  QImage& img() { return target->impl()->img; }
  bool valid() const { return target != nullptr && !target->IsNull(); }

  // What the bitmap's open painter holds of this device's state, so that a call sets only
  // what changed since the last one.
  struct Applied {
    bool aa = false;
    std::uint64_t clipSerial = 0;
    BackgroundMode bkMode = BackgroundMode::Opaque;
    Color bk = 0;
    Point brushOrg;
  } applied;
  std::uint64_t clipSerial = 1;  // moves on with every SelectClipRegion

  // The bitmap's painter with this device's clip, anti-aliasing, background and brush
  // origin, opened on first use; null for a null bitmap. Geometry is moved by the viewport
  // origin by the callers so that pattern brushes stay anchored to pixels. A call that
  // changes more of the painter's state (transform, composition, hints) puts it back.
  QPainter* Painter() {
    if (!valid()) return nullptr;
    Bitmap::Impl& b = *target->impl();
    if (!b.painter) {
      auto opened = std::make_unique<QPainter>();
      if (!opened->begin(&b.img)) return nullptr;
      b.painter = std::move(opened);
      b.painterOwner = nullptr;
    }
    QPainter& p = *b.painter;
    const bool fresh = b.painterOwner != this;
    b.painterOwner = this;
    if (fresh || applied.aa != aa) p.setRenderHint(QPainter::Antialiasing, aa);
    if (fresh || applied.clipSerial != clipSerial) {
      if (clip)
        p.setClipRegion(*clip);
      else
        p.setClipping(false);
    }
    if (fresh || applied.bkMode != bkMode)
      p.setBackgroundMode(bkMode == BackgroundMode::Opaque ? Qt::OpaqueMode : Qt::TransparentMode);
    if (fresh || applied.bk != bk) p.setBackground(QBrush(ToQColor(bk)));
    if (fresh || applied.brushOrg.x != brushOrg.x || applied.brushOrg.y != brushOrg.y)
      p.setBrushOrigin(brushOrg.x, brushOrg.y);
    applied = {aa, clipSerial, bkMode, bk, brushOrg};
    return &p;
  }

  // Closes the bitmap's painter, as the device goes.
  void EndPainting() {
    if (target != nullptr) target->impl()->EndPainting();
  }

  QPen MakePen() const {
    if (pen.style == PenStyle::Null) return QPen(Qt::NoPen);
    QPen q(ToQColor(pen.color));
    std::vector<int> dashes;
    switch (pen.style) {
      case PenStyle::Dash: dashes = {18, 6}; break;
      case PenStyle::Dot: dashes = {3, 3}; break;
      case PenStyle::DashDot: dashes = {9, 6, 3, 6}; break;
      case PenStyle::DashDotDot: dashes = {9, 3, 3, 3, 3, 3}; break;
      case PenStyle::User: dashes = pen.dashes; break;
      default: break;
    }
    int width = pen.width < 1 ? 1 : pen.width;
    if (!pen.geometric) {
      if (width == 1) {
        // One pixel; a flat cap leaves the last point out.
        q.setWidth(1);
        q.setCapStyle(Qt::FlatCap);
        q.setJoinStyle(Qt::MiterJoin);
      } else {
        // A wide cosmetic pen is solid with round ends.
        q.setWidth(width);
        q.setCapStyle(Qt::RoundCap);
        q.setJoinStyle(Qt::RoundJoin);
        dashes.clear();
      }
    } else {
      q.setWidth(width);
      q.setCapStyle(pen.cap == LineCap::Round ? Qt::RoundCap
                    : pen.cap == LineCap::Square ? Qt::SquareCap
                                                 : Qt::FlatCap);
      q.setJoinStyle(pen.join == LineJoin::Round ? Qt::RoundJoin
                     : pen.join == LineJoin::Bevel ? Qt::BevelJoin
                                                   : Qt::SvgMiterJoin);
    }
    long sum = 0;
    for (int& v : dashes) {
      v = std::abs(v);
      sum += v;
    }
    if (!dashes.empty() && sum > 0) {
      // Dashes are in pixels; Qt counts them in pen widths. An odd list repeats once so
      // that on and off swap on the second pass.
      if (dashes.size() % 2 == 1) dashes.insert(dashes.end(), dashes.begin(), dashes.end());
      QList<qreal> pattern;
      for (int v : dashes) pattern.append(std::max(v, 0) / double(width));
      q.setDashPattern(pattern);
    }
    return q;
  }

  QBrush MakeBrush(const Brush& b) const {
    switch (b.kind) {
      case Brush::Kind::Solid: return QBrush(ToQColor(b.color));
      case Brush::Kind::Pattern: {
        QImage tex(8, 8, QImage::Format_RGB32);
        const QRgb zero = ToQColor(text).rgb(), one = ToQColor(bk).rgb();
        for (int y = 0; y < 8; ++y)
          for (int x = 0; x < 8; ++x) tex.setPixel(x, y, (b.rows[y] >> (7 - x)) & 1 ? one : zero);
        return QBrush(tex);
      }
      default: return QBrush(Qt::NoBrush);
    }
  }

  QPointF Map(Point p) const { return QPointF(p.x + viewport.x, p.y + viewport.y); }

  bool OnePixelPen() const {
    return !aa && !pen.geometric && pen.width <= 1 && pen.style != PenStyle::Null;
  }

  // A one-pixel line walked pixel by pixel so that the last point of every segment is left
  // out whichever way the segment runs, and the dash style continues from segment to
  // segment; in opaque mode the gaps take the background colour.
  void StrokeOnePixel(const QPainterPath& qp) {
    const QPen q = MakePen();
    std::vector<int> dashes;
    const QList<qreal> pattern = q.dashPattern();
    if (q.style() == Qt::CustomDashLine)
      for (qreal v : pattern) dashes.push_back(static_cast<int>(std::lround(v)));
    size_t dash = 0;
    int left = dashes.empty() ? 0 : dashes[0];
    long period = 0;
    for (int v : dashes) period += v;
    const bool dashed = !dashes.empty();
    auto step = [&]() {
      bool on = true;
      if (dashed) {
        while (left <= 0) {
          dash = (dash + 1) % dashes.size();
          left = dashes[dash];
        }
        on = dash % 2 == 0;
        --left;
      }
      return on;
    };
    QImage& image = img();
    const int width = image.width(), height = image.height();
    const qsizetype stride = image.bytesPerLine();
    std::uint8_t* const bits = image.bits();
    const std::uint8_t on[3] = {std::uint8_t(BlueOf(pen.color)), std::uint8_t(GreenOf(pen.color)),
                                std::uint8_t(RedOf(pen.color))};
    const std::uint8_t off[3] = {std::uint8_t(BlueOf(bk)), std::uint8_t(GreenOf(bk)), std::uint8_t(RedOf(bk))};
    const bool gapsShow = bkMode == BackgroundMode::Opaque, invert = rop == LineRop::Not;
    const bool clipped = clip.has_value();
    ClipRows clipRows(clipped ? &*clip : nullptr);
    // The constants are copies: the pixel writes could otherwise change them for all the
    // compiler knows, and it would read them again for every pixel.
    auto plot = [&, width, height, stride, bits, gapsShow, invert, clipped, on, off](int x, int y) {
      const bool dashOn = step();
      if (!dashOn && !gapsShow) return;
      if (x < 0 || y < 0 || x >= width || y >= height) return;
      if (clipped && !clipRows.Contains(x, y)) return;
      std::uint8_t* px = bits + y * stride + 3 * x;
      if (invert) {
        px[0] = static_cast<std::uint8_t>(~px[0]);
        px[1] = static_cast<std::uint8_t>(~px[1]);
        px[2] = static_cast<std::uint8_t>(~px[2]);
        return;
      }
      const std::uint8_t* c = dashOn ? on : off;
      px[0] = c[0];
      px[1] = c[1];
      px[2] = c[2];
    };
    const QRectF near(-2, -2, width + 4, height + 4);
    auto segment = [&](QPointF a, QPointF b) {
      // Only the part of the segment near the bitmap is walked; the dash style moves on by
      // the pixels left out, so far-away coordinates cost no time.
      const double total = std::max(std::fabs(b.x() - a.x()), std::fabs(b.y() - a.y()));
      double t0 = 0, t1 = 1;
      if (!ClipToBox(a, b, near, t0, t1)) {
        if (period > 0) for (long n = std::lround(total) % period; n > 0; --n) step();
        return;
      }
      if (period > 0) for (long n = std::lround(t0 * total) % period; n > 0; --n) step();
      const QPointF d = b - a;
      b = a + d * t1;
      a = a + d * t0;
      int x0 = static_cast<int>(std::lround(a.x()));
      int y0 = static_cast<int>(std::lround(a.y()));
      const int x1 = static_cast<int>(std::lround(b.x()));
      const int y1 = static_cast<int>(std::lround(b.y()));
      const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
      const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
      int err = dx + dy;
      while (x0 != x1 || y0 != y1) {
        plot(x0, y0);
        const int e2 = 2 * err;
        if (e2 >= dy) {
          err += dy;
          x0 += sx;
        }
        if (e2 <= dx) {
          err += dx;
          y0 += sy;
        }
      }
    };
    // A path of straight segments is walked as it stands; curves are flattened into the
    // polygons of its figures first.
    bool curved = false;
    for (int i = 0; i < qp.elementCount() && !curved; ++i) curved = qp.elementAt(i).isCurveTo();
    if (!curved) {
      // Figures of one point draw nothing, as a polygon of one point has no segment.
      for (int i = 1; i < qp.elementCount(); ++i) {
        const QPainterPath::Element& e = qp.elementAt(i);
        if (e.isLineTo()) segment(qp.elementAt(i - 1), e);
      }
      return;
    }
    for (const QPolygonF& poly : qp.toSubpathPolygons())
      for (qsizetype i = 1; i < poly.size(); ++i) segment(poly[i - 1], poly[i]);
  }

  bool DrawQPath(const QPainterPath& qp, bool stroke, bool fillIt) {
    QPainter* p = Painter();
    if (p == nullptr) return false;
    if (fillIt) p->fillPath(qp, MakeBrush(brush));
    if (stroke && OnePixelPen()) {
      StrokeOnePixel(qp);
    } else if (stroke) {
      if (rop == LineRop::Not) {
        QPen q = MakePen();
        q.setColor(Qt::white);
        p->setCompositionMode(QPainter::RasterOp_NotDestination);
        p->strokePath(qp, q);
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
      } else {
        p->strokePath(qp, MakePen());
      }
    }
    return true;
  }

  // The painter for text and the font it draws with: the selected one, or the default font
  // for none (made in standIn); null without the application or a painter.
  QPainter* TextPainter(std::optional<Font>& standIn, const Font*& with);
  // Draws the text with its cell's top-left corner at p as TextOut describes.
  void DrawTextAt(QPainter& painter, const Font& f, Point p, const QString& s);

  // Destination pixels of a blit: the rectangle within the bitmap and the clip.
  QRegion BlitArea(const QRect& dst) const {
    QRegion area(dst.intersected(target->impl()->img.rect()));
    if (clip) area = area.intersected(*clip);
    return area;
  }
};

Device::Device(Bitmap& target) : d_(std::make_unique<Impl>()) { d_->target = &target; }
Device::~Device() { d_->EndPainting(); }
bool Device::IsValid() const { return d_->valid(); }
Bitmap& Device::Target() { return *d_->target; }

Pen Device::SelectPen(const Pen& pen) { return std::exchange(d_->pen, pen); }
Brush Device::SelectBrush(const Brush& brush) { return std::exchange(d_->brush, brush); }
Font Device::SelectFont(const Font& font) { return std::exchange(d_->font, font); }
Color Device::SetTextColor(Color c) { return std::exchange(d_->text, c); }
Color Device::SetBkColor(Color c) { return std::exchange(d_->bk, c); }
BackgroundMode Device::SetBkMode(BackgroundMode m) { return std::exchange(d_->bkMode, m); }
FillMode Device::SetPolyFillMode(FillMode m) { return std::exchange(d_->fill, m); }
Point Device::SetBrushOrigin(Point p) { return std::exchange(d_->brushOrg, p); }
Point Device::SetViewportOrigin(Point p) { return std::exchange(d_->viewport, p); }
StretchMode Device::SetStretchMode(StretchMode m) { return std::exchange(d_->stretch, m); }
LineRop Device::SetLineRop(LineRop r) { return std::exchange(d_->rop, r); }
Point Device::ViewportOrigin() const { return d_->viewport; }
bool Device::SetAntiAlias(bool on) { return std::exchange(d_->aa, on); }

void Device::SelectClipRegion(const Region* region) {
  ++d_->clipSerial;
  if (region == nullptr)
    d_->clip.reset();
  else
    d_->clip = region->impl()->rgn;
}

bool Device::ClipRegion(Region& out) const {
  if (!d_->clip) return false;
  out.impl()->rgn = *d_->clip;
  return true;
}

bool Device::MoveTo(Point p) {
  d_->pos = p;
  return IsValid();
}

bool Device::LineTo(Point p) {
  const Point from = std::exchange(d_->pos, p);
  QPainterPath qp(d_->Map(from));
  qp.lineTo(d_->Map(p));
  return d_->DrawQPath(qp, true, false);
}

bool Device::Polyline(const Point* points, int count) {
  if (points == nullptr || count < 2) return false;
  QPainterPath qp(d_->Map(points[0]));
  for (int i = 1; i < count; ++i) qp.lineTo(d_->Map(points[i]));
  return d_->DrawQPath(qp, true, false);
}

bool Device::Polygon(const Point* points, int count) {
  if (points == nullptr || count < 2) return false;
  QPainterPath qp(d_->Map(points[0]));
  qp.setFillRule(d_->fill == FillMode::Winding ? Qt::WindingFill : Qt::OddEvenFill);
  for (int i = 1; i < count; ++i) qp.lineTo(d_->Map(points[i]));
  qp.closeSubpath();
  return d_->DrawQPath(qp, true, true);
}

bool Device::PolyDraw(const Point* points, const std::uint8_t* kinds, int count) {
  Path path;
  if (!path.Append(points, kinds, count)) return false;
  return StrokePath(path);
}

bool Device::FillRect(const Rect& r, const Brush& brush) {
  if (r.IsEmpty()) return IsValid();
  if (!d_->aa && (brush.kind == Brush::Kind::Solid || brush.kind == Brush::Kind::Pattern)) {
    // Whole pixels of one or two colours: written straight into the rows.
    if (!IsValid()) return false;
    const std::int64_t dx = d_->viewport.x, dy = d_->viewport.y;
    return FillRectInto(d_->img(), d_->clip, r.left + dx, r.top + dy, r.right + dx, r.bottom + dy, brush, d_->text,
                        d_->bk, d_->brushOrg);
  }
  QPainter* p = d_->Painter();
  if (p == nullptr) return false;
  p->fillRect(ToQRect(r).translated(d_->viewport.x, d_->viewport.y), d_->MakeBrush(brush));
  return true;
}

bool Device::PatBlt(const Rect& r) { return FillRect(r, d_->brush); }

bool Device::FillRegion(const Region& region, const Brush& brush) {
  QPainter* p = d_->Painter();
  if (p == nullptr) return false;
  QPainterPath qp;
  qp.addRegion(region.impl()->rgn.translated(d_->viewport.x, d_->viewport.y));
  p->setRenderHint(QPainter::Antialiasing, false);
  p->fillPath(qp, d_->MakeBrush(brush));
  p->setRenderHint(QPainter::Antialiasing, d_->aa);
  return true;
}

bool Device::FillFigures(const ColoredFigures& figures) {
  if (!IsValid()) return false;
  return FillFiguresInto(d_->img(), d_->clip, d_->viewport, d_->fill, figures);
}

bool Device::KeepFigures(const ColoredFigures& figures, const Region* within, KeptFigures& kept,
                         std::int64_t maxPixels) const {
  if (!d_->valid()) return false;
  const QImage& img = d_->target->impl()->img;
  std::optional<QRegion> clip;
  if (within != nullptr) clip = within->impl()->rgn;
  return KeepFiguresFor(img.width(), img.height(), clip, d_->viewport, d_->fill, figures, kept, maxPixels);
}

bool Device::PaintKept(const KeptFigures& kept) {
  if (!IsValid()) return false;
  return PaintKeptInto(d_->img(), d_->clip, d_->viewport, d_->fill, kept);
}

bool Device::StrokePath(const Path& path) {
  return d_->DrawQPath(ToPainterPath(path, d_->fill, d_->viewport.x, d_->viewport.y), true, false);
}
bool Device::FillPath(const Path& path) {
  return d_->DrawQPath(ToPainterPath(path, d_->fill, d_->viewport.x, d_->viewport.y), false, true);
}
bool Device::StrokeAndFillPath(const Path& path) {
  return d_->DrawQPath(ToPainterPath(path, d_->fill, d_->viewport.x, d_->viewport.y), true, true);
}

bool Device::SetPixel(Point p, Color c) {
  if (!IsValid()) return false;
  const int x = p.x + d_->viewport.x, y = p.y + d_->viewport.y;
  if (d_->clip && !d_->clip->contains(QPoint(x, y))) return false;
  d_->target->SetPixel(x, y, c);
  return true;
}

Color Device::GetPixel(Point p) const {
  if (!IsValid()) return 0xFFFFFFFFu;
  return d_->target->GetPixel(p.x + d_->viewport.x, p.y + d_->viewport.y);
}

namespace {

QTransform TextTransform(Point at, const FontDesc& desc) {
  QTransform t;
  t.translate(at.x, at.y);
  t.rotate(-desc.escapement / 10.0);
  return t;
}

}  // namespace

QPainter* Device::Impl::TextPainter(std::optional<Font>& standIn, const Font*& with) {
  if (qGuiApp == nullptr) return nullptr;
  with = &font;
  if (font.IsNull()) with = &standIn.emplace(FontDesc{});
  if (with->IsNull()) return nullptr;
  return Painter();
}

void Device::Impl::DrawTextAt(QPainter& painter, const Font& f, Point p, const QString& s) {
  painter.setTransform(TextTransform({p.x + viewport.x, p.y + viewport.y}, f.Desc()));
  if (bkMode == BackgroundMode::Opaque) {
    const Size ext = f.TextExtent(s.toStdU16String());
    painter.fillRect(QRect(0, 0, ext.cx, ext.cy), ToQColor(bk));
  }
  const QFont& qf = f.impl()->font;
  if (painter.font() != qf) painter.setFont(qf);
  painter.setPen(ToQColor(text));
  painter.setBackgroundMode(Qt::TransparentMode);
  applied.bkMode = BackgroundMode::Transparent;
  // Characters are placed at whole-pixel advances, the widths CharWidths reports.
  const int ascent = f.Ascent();
  if (s.size() == 1) {
    painter.drawText(QPointF(0, ascent), s);
  } else {
    QFontMetrics m(qf);
    int x = 0;
    ForEachCharacter(s, [&](const QString& c) {
      painter.drawText(QPointF(x, ascent), c);
      x += m.horizontalAdvance(c);
    });
  }
  painter.resetTransform();
}

bool Device::TextOut(Point p, const std::u16string& text) {
  std::optional<Font> standIn;
  const Font* font = nullptr;
  QPainter* painter = d_->TextPainter(standIn, font);
  if (painter == nullptr) return false;
  d_->DrawTextAt(*painter, *font, p, QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
  return true;
}

bool Device::CharactersOut(const Point* at, std::u16string_view chars) {
  std::optional<Font> standIn;
  const Font* with = nullptr;
  QPainter* painter = d_->TextPainter(standIn, with);
  if (painter == nullptr) return false;
  const Font& font = *with;
  if (chars.empty()) return true;
  if (at == nullptr) return false;
  const FontDesc& desc = font.Desc();
  // Underlined and struck-out texts, and cells filled first, take TextOut's way.
  GlyphTable* table = d_->bkMode == BackgroundMode::Transparent && !desc.underline && !desc.strikeOut
                          ? GlyphTableFor(font.impl()->font)
                          : nullptr;
  if (table == nullptr) {
    for (size_t i = 0; i < chars.size(); ++i) d_->DrawTextAt(*painter, font, at[i], QString(QChar(chars[i])));
    return true;
  }
  painter->setPen(ToQColor(d_->text));
  const double ascent = font.Ascent();
  const double dx = d_->viewport.x, dy = d_->viewport.y;
  QGlyphRun run;
  QList<quint32> glyphs;
  QList<QPointF> positions;
  if (desc.escapement == 0) {
    // Level text: the glyphs of one face in a row go in one run, each at the whole pixel
    // drawText puts it at.
    const QRawFont* face = nullptr;
    auto flush = [&] {
      if (glyphs.isEmpty()) return;
      run.setRawFont(*face);
      run.setGlyphIndexes(glyphs);
      run.setPositions(positions);
      painter->drawGlyphRun(QPointF(0, 0), run);
      glyphs.clear();
      positions.clear();
    };
    for (size_t i = 0; i < chars.size(); ++i) {
      std::uint32_t index = 0;
      const QRawFont* f = table->Find(chars[i], index);
      if (f != face) flush();
      face = f;
      if (f == nullptr) {
        d_->DrawTextAt(*painter, font, at[i], QString(QChar(chars[i])));
        continue;
      }
      glyphs.append(index);
      positions.append(QPointF(at[i].x + dx, at[i].y + dy + ascent));
    }
    flush();
    return true;
  }
  // Turned text: each character under its own turned transform, as TextOut sets it.
  glyphs.resize(1);
  positions = {QPointF(0, 0)};
  for (size_t i = 0; i < chars.size(); ++i) {
    std::uint32_t index = 0;
    const QRawFont* f = table->Find(chars[i], index);
    if (f == nullptr) {
      d_->DrawTextAt(*painter, font, at[i], QString(QChar(chars[i])));
      continue;
    }
    painter->setTransform(TextTransform({at[i].x + d_->viewport.x, at[i].y + d_->viewport.y}, desc));
    glyphs[0] = index;
    run.setRawFont(*f);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    painter->drawGlyphRun(QPointF(0, ascent), run);
  }
  painter->resetTransform();
  return true;
}

Rect Device::TextBounds(Point p, const std::u16string& text) const {
  Font font = d_->font.IsNull() ? Font(FontDesc{}) : d_->font;
  if (font.IsNull()) return {};
  const Size ext = font.TextExtent(text);
  const QRect b = TextTransform(p, font.Desc()).mapRect(QRectF(0, 0, ext.cx, ext.cy)).toAlignedRect();
  return {b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
}

namespace {

// Destinations beyond this distance from the origin (after the viewport offset) lie far
// outside any bitmap; refusing them keeps the per-pixel arithmetic inside int.
constexpr std::int64_t kMaxBlitCoordinate = std::int64_t{1} << 28;

bool InBlitRange(const Rect& r, Point viewport) {
  auto ok = [](std::int64_t v) { return v >= -kMaxBlitCoordinate && v <= kMaxBlitCoordinate; };
  return ok(std::int64_t{r.left} + viewport.x) && ok(std::int64_t{r.right} + viewport.x) &&
         ok(std::int64_t{r.top} + viewport.y) && ok(std::int64_t{r.bottom} + viewport.y);
}

bool ValidBlit(const Rect& dst, const Bitmap* src, const Rect& s) {
  return src != nullptr && !src->IsNull() && dst.Width() > 0 && dst.Height() > 0 &&
         s.Width() > 0 && s.Height() > 0 && s.left >= 0 && s.top >= 0 &&
         s.right <= src->Width() && s.bottom <= src->Height();
}

// The mean of the source pixels [x0, x1) x [y0, y1), at least one pixel each way.
void Average(const Bitmap& src, std::int64_t x0, std::int64_t x1, std::int64_t y0,
             std::int64_t y1, std::uint8_t out[3]) {
  x1 = std::max(x1, x0 + 1);
  y1 = std::max(y1, y0 + 1);
  std::uint64_t sum[3] = {0, 0, 0};
  for (std::int64_t y = y0; y < y1; ++y) {
    const std::uint8_t* row = src.Bits() + y * src.Stride();
    for (std::int64_t x = x0; x < x1; ++x)
      for (int i = 0; i < 3; ++i) sum[i] += row[3 * x + i];
  }
  const std::uint64_t n = static_cast<std::uint64_t>((x1 - x0) * (y1 - y0));
  for (int i = 0; i < 3; ++i) out[i] = static_cast<std::uint8_t>((sum[i] + n / 2) / n);
}

// Calls fn(dstBytes, srcBytes) for every destination pixel, picking the nearest source.
template <typename Fn>
bool Blit(Device::Impl& d, const Rect& dst, const Bitmap* src, const Rect& s, Fn fn) {
  if (!d.valid() || !ValidBlit(dst, src, s) || !InBlitRange(dst, d.viewport)) return false;
  const Bitmap source = (src == d.target) ? Bitmap(*src) : Bitmap();
  const Bitmap& from = (src == d.target) ? source : *src;
  const QRect q = ToQRect(dst).translated(d.viewport.x, d.viewport.y);
  const std::int64_t dw = dst.Width(), dh = dst.Height(), sw = s.Width(), sh = s.Height();
  QImage& img = d.img();
  for (const QRect& r : d.BlitArea(q)) {
    for (int y = r.top(); y <= r.bottom(); ++y) {
      const int sy = s.top + static_cast<int>((y - q.top()) * sh / dh);
      const std::uint8_t* srow = from.Bits() + static_cast<std::ptrdiff_t>(sy) * from.Stride();
      std::uint8_t* drow = img.scanLine(y);
      for (int x = r.left(); x <= r.right(); ++x) {
        const int sx = s.left + static_cast<int>((x - q.left()) * sw / dw);
        if (d.stretch == StretchMode::Halftone && (sw > dw || sh > dh)) {
          std::uint8_t avg[3];
          Average(from, s.left + (x - q.left()) * sw / dw, s.left + ((x - q.left() + 1) * sw + dw - 1) / dw,
                  sy, s.top + ((y - q.top() + 1) * sh + dh - 1) / dh, avg);
          fn(drow + 3 * x, avg);
        } else {
          fn(drow + 3 * x, srow + 3 * sx);
        }
      }
    }
  }
  return true;
}

}  // namespace

bool Device::StretchBlt(const Rect& dst, const Bitmap* src, const Rect& s, RasterOp op) {
  return Blit(*d_, dst, src, s, [op](std::uint8_t* t, const std::uint8_t* f) {
    for (int i = 0; i < 3; ++i) {
      switch (op) {
        case RasterOp::SrcCopy: t[i] = f[i]; break;
        case RasterOp::SrcAnd: t[i] &= f[i]; break;
        case RasterOp::SrcPaint: t[i] |= f[i]; break;
        case RasterOp::SrcInvert: t[i] ^= f[i]; break;
      }
    }
  });
}

bool Device::BitBlt(Point dst, const Bitmap* src, const Rect& s, RasterOp op) {
  return StretchBlt({dst.x, dst.y, dst.x + s.Width(), dst.y + s.Height()}, src, s, op);
}

bool Device::TransparentStretch(const Rect& dst, const Bitmap* src, const Rect& s, Color key) {
  const std::uint8_t kb = BlueOf(key), kg = GreenOf(key), kr = RedOf(key);
  return Blit(*d_, dst, src, s, [=](std::uint8_t* t, const std::uint8_t* f) {
    if (f[0] == kb && f[1] == kg && f[2] == kr) return;
    t[0] = f[0];
    t[1] = f[1];
    t[2] = f[2];
  });
}

bool Device::AlphaBlend(const Rect& dst, const Bitmap* src, const Rect& s, int alpha) {
  if (alpha < 0 || alpha > 255) return false;
  return Blit(*d_, dst, src, s, [alpha](std::uint8_t* t, const std::uint8_t* f) {
    for (int i = 0; i < 3; ++i)
      t[i] = static_cast<std::uint8_t>((f[i] * alpha + t[i] * (255 - alpha) + 127) / 255);
  });
}

}  // namespace kv::draw
