// Repaint of an 800 x 480 panel screen beside plain QPainter drawing the same scene. Two
// screens: 100 parts on one sheet, and 1,000 parts on ten sheets (layers) of 100. Parts
// are rectangles and ellipses with plain, hatched and gradient fills and a one-pixel
// outline, texts with their border, polylines of one and two pixels, and a few pictures.
//
// The engine side is a full repaint as the view and previews make it: the document painted
// into a bitmap of the screen's size. The reference side draws the same shapes with the
// same fills through one QPainter into a QImage of the same size and format: gradients as
// one QLinearGradient or QRadialGradient brush, hatches as the same 8 x 8 texture, texts as
// one drawText, pictures as one scaled drawImage. The two sides alternate; printed per
// screen are the median milliseconds of each side and their ratio. Last, one step of a drag
// of all 100 parts of the first screen, beside that screen's full repaint. With
// KV_REPAINT_SAVE set to a folder, both pictures of each screen are written there as PNG
// files to compare.
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/document/vx_commit.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_graph_driver.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_shape.h"
#include "engine/model/vx_text.h"
#include "platform/draw/qt_access.h"

namespace {

using namespace vx;

constexpr int kWidth = 800, kHeight = 480;
constexpr char16_t kFontFamily[] = u"WenQuanYi Micro Hei";

// One part of the scene, as both sides draw it.
struct Part {
    enum Kind { Rect, Ellipse, Text, Line, Picture } kind;
    double x, y, w, h;
    int pattern;           // 0 none, 1 solid, 2..7 hatches, 241..253 gradients
    std::int32_t front, back;  // 0x00BBGGRR
    int lineWidth;
    std::u16string text;
};

std::vector<Part> BuildScene(int layers) {
    std::vector<Part> parts;
    const int gradients[] = {242, 243, 244, 245, 246, 247, 248, 249, 250, 251, 252, 253, 241};
    int g = 0;
    for (int layer = 0; layer < layers; ++layer) {
        const double dx = (layer * 7) % 40, dy = (layer * 5) % 24;
        for (int i = 0; i < 100; ++i) {
            Part p{};
            p.x = (i % 10) * 80 + 4 + dx * 0.5;
            p.y = (i / 10) * 48 + 4 + dy * 0.5;
            p.w = 70;
            p.h = 40;
            p.front = 0x804000 + layer * 0x000810;
            p.back = 0x00C0FF - layer * 0x000C00;
            p.lineWidth = 1;
            switch ((i + layer) % 10) {
            case 0: p.kind = Part::Rect, p.pattern = 1; break;
            case 1: p.kind = Part::Rect, p.pattern = gradients[g++ % 13]; break;
            case 2: p.kind = Part::Ellipse, p.pattern = 241; break;
            case 3: p.kind = Part::Text, p.text = u"Part " + std::u16string(1, char16_t(u'0' + i % 10)); break;
            case 4: p.kind = Part::Line, p.lineWidth = 1 + i % 2; break;
            case 5: p.kind = Part::Rect, p.pattern = 2 + i % 6; break;
            case 6: p.kind = Part::Ellipse, p.pattern = 1; break;
            case 7: p.kind = Part::Rect, p.pattern = gradients[g++ % 13]; break;
            case 8: p.kind = (i % 20 == 8) ? Part::Picture : Part::Ellipse, p.pattern = i % 20 == 8 ? 0 : 242; break;
            default: p.kind = Part::Text, p.pattern = 1, p.text = u"Value 1234"; break;
            }
            parts.push_back(p);
        }
    }
    return parts;
}

// The line's points: a zigzag across the part's box.
std::vector<VxPoint> LinePoints(const Part& p) {
    return {{p.x, p.y + p.h}, {p.x + p.w / 3, p.y}, {p.x + 2 * p.w / 3, p.y + p.h}, {p.x + p.w, p.y}};
}

// The picture the picture parts show: a 32 x 32 colour ramp.
kv::draw::Bitmap PictureBitmap() {
    kv::draw::Bitmap b;
    b.Create(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) b.SetPixel(x, y, kv::draw::Rgb(x * 8, y * 8, 128));
    return b;
}

void BuildDocument(VxDocument& doc, const std::vector<Part>& parts) {
    doc.FileFields().paperVisible = false;
    doc.SetRange({0, 0, kWidth, kHeight});
    const kv::draw::Bitmap picture = PictureBitmap();
    VxSheet* sheet = nullptr;
    for (std::size_t n = 0; n < parts.size(); ++n) {
        if (n % 100 == 0) {
            sheet = doc.AddSheet(nullptr);
            if (n == 0) doc.SetActiveSheet(sheet);
            sheet->SetVisibleState(true);  // every layer shows
        }
        const Part& p = parts[n];
        switch (p.kind) {
        case Part::Rect:
        case Part::Ellipse:
        case Part::Picture: {
            auto* shape = new VxShape(&doc);
            shape->SetType(p.kind == Part::Ellipse ? u"circle" : u"rect");
            shape->SetRect(p.x, p.y, p.x + p.w, p.y + p.h);
            sheet->AppendUnit(shape);
            shape->SetPattern(p.pattern);
            shape->SetFrontColor(p.front);
            shape->SetBackColor(p.back);
            if (p.kind == Part::Picture) shape->SetPictureBitmap(&picture);
            break;
        }
        case Part::Text: {
            auto* text = new VxText(&doc);
            text->SetRect(p.x, p.y, p.x + p.w, p.y + p.h);
            sheet->AppendUnit(text);
            text->SetFontName(kFontFamily);
            text->SetFontSize(16);
            text->SetPattern(p.pattern);
            text->SetBackColor(p.back);
            text->SetText(p.text);
            break;
        }
        case Part::Line: {
            auto* line = new VxLine(&doc);
            line->SetType(u"line");
            line->AssignPoints(LinePoints(p), {kPointMoveTo, kPointLineTo, kPointLineTo, kPointLineTo});
            sheet->AppendUnit(line);
            line->SetLineWidth(p.lineWidth);
            line->SetLineColor(p.front);
            break;
        }
        }
    }
}

QColor Colour(std::int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

QBrush HatchBrush(const Part& p) {
    const std::uint8_t rows[8][8] = {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
                                     {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
                                     {0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F},
                                     {0xFE, 0xFD, 0xFB, 0xF7, 0xEF, 0xDF, 0xBF, 0x7F},
                                     {0x7F, 0xBF, 0xDF, 0xEF, 0xF7, 0xFB, 0xFD, 0xFE},
                                     {0x00, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F},
                                     {0x7E, 0xBD, 0xDB, 0xE7, 0xE7, 0xDB, 0xBD, 0x7E}};
    QImage tex(8, 8, QImage::Format_RGB32);
    const int k = std::clamp(p.pattern - 1, 0, 6);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            tex.setPixel(x, y, ((rows[k][y] >> (7 - x)) & 1 ? Colour(p.back) : Colour(p.front)).rgb());
    return QBrush(tex);
}

QBrush GradientBrush(const Part& p, const QRectF& r) {
    const QColor f = Colour(p.front), b = Colour(p.back);
    if (p.pattern == 241) {
        QRadialGradient g(r.center(), std::max(r.width(), r.height()) / 2);
        g.setColorAt(0, b);
        g.setColorAt(1, f);
        return QBrush(g);
    }
    QLinearGradient g;
    switch (p.pattern) {
    case 242: case 243: g = QLinearGradient(r.topLeft(), r.topRight()); break;
    case 244: case 245: g = QLinearGradient(r.topLeft(), r.bottomLeft()); break;
    case 246: case 247: case 250: g = QLinearGradient(r.topLeft(), r.bottomRight()); break;
    default: g = QLinearGradient(r.topRight(), r.bottomLeft()); break;
    }
    g.setColorAt(0, f);
    if (p.pattern % 2 == 1 && p.pattern < 250) g.setColorAt(0.5, b), g.setColorAt(1, f);
    else g.setColorAt(1, b);
    return QBrush(g);
}

void PaintReference(QImage& image, const std::vector<Part>& parts, const QImage& picture, const QFont& font) {
    QPainter p(&image);
    p.fillRect(image.rect(), Qt::white);
    const QPen outline(Qt::black, 0);
    for (const Part& part : parts) {
        const QRectF r(part.x, part.y, part.w, part.h);
        QBrush fill = part.pattern == 0                               ? QBrush(Qt::NoBrush)
                      : part.pattern == 1                             ? QBrush(Colour(part.back))
                      : part.pattern >= 241                           ? GradientBrush(part, r)
                                                                      : HatchBrush(part);
        switch (part.kind) {
        case Part::Rect:
            p.setPen(outline);
            p.setBrush(fill);
            p.drawRect(r);
            break;
        case Part::Ellipse:
            p.setPen(outline);
            p.setBrush(fill);
            p.drawEllipse(r);
            break;
        case Part::Picture:
            p.drawImage(r, picture);
            p.setPen(outline);
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
            break;
        case Part::Text:
            p.setPen(outline);
            p.setBrush(fill);
            p.drawRect(r);
            p.setFont(font);
            p.drawText(r, Qt::AlignCenter, QString::fromStdU16String(part.text));
            break;
        case Part::Line: {
            const std::vector<VxPoint> pts = LinePoints(part);
            QPointF q[4];
            for (int i = 0; i < 4; ++i) q[i] = {pts[i].x, pts[i].y};
            p.setPen(QPen(Colour(part.front), part.lineWidth));
            p.drawPolyline(q, 4);
            break;
        }
        }
    }
}

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs the two sides in turn, each first in every other round, and keeps their times.
template <typename A, typename B>
void Alternate(int rounds, A& a, B& b, std::vector<double>& aMs, std::vector<double>& bMs) {
    for (int i = 0; i < rounds; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        if (i % 2 == 0) a(); else b();
        auto t1 = std::chrono::steady_clock::now();
        if (i % 2 == 0) b(); else a();
        auto t2 = std::chrono::steady_clock::now();
        (i % 2 == 0 ? aMs : bMs).push_back(Milliseconds(t1 - t0));
        (i % 2 == 0 ? bMs : aMs).push_back(Milliseconds(t2 - t1));
    }
}

void RunScreen(int layers, int rounds) {
    const std::vector<Part> parts = BuildScene(layers);
    VxDocument doc(false);
    BuildDocument(doc, parts);
    kv::draw::Bitmap screen;
    screen.Create(kWidth, kHeight);
    QImage reference(kWidth, kHeight, QImage::Format_RGB32);
    const kv::draw::Bitmap pictureBitmap = PictureBitmap();
    QImage picture(32, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) picture.setPixel(x, y, qRgb(x * 8, y * 8, 128));
    QFont font(QString::fromStdU16String(kFontFamily));
    font.setPixelSize(16);

    auto engine = [&] {
        VxGraphics dc(screen);
        dc.FillRect({0, 0, kWidth, kHeight}, kv::draw::Brush::Solid(0xFFFFFF));
        doc.PaintTo(dc, nullptr);
    };
    auto plain = [&] { PaintReference(reference, parts, picture, font); };
    engine();  // warm caches (fonts, pictures) on both sides
    plain();
    std::vector<double> engineMs, plainMs;
    Alternate(rounds, engine, plain, engineMs, plainMs);
    if (const char* dir = std::getenv("KV_REPAINT_SAVE")) {
        // The two pictures of the last round, to look at side by side.
        const QString base = QString::fromUtf8(dir) + QStringLiteral("/repaint_%1_").arg(layers);
        screen.Create(kWidth, kHeight);
        engine();
        kv::draw::QtImage(screen).save(base + QStringLiteral("engine.png"));
        reference.save(base + QStringLiteral("qpainter.png"));
    }
    const double e = Median(engineMs), q = Median(plainMs);
    std::printf("%5zu parts %2d layer%s  engine %8.3f ms  QPainter %8.3f ms  ratio %5.2f\n", parts.size(), layers,
                layers == 1 ? " " : "s", e, q, e / q);
}

// One step of dragging the whole selection of the 100-part screen: every selected part moves
// by one pixel through the change hub in the drag's compound change, its links follow, and
// the screen is painted again; beside the full repaint of the same screen alone. The drag
// goes right and back, so the scene stays where it was.
void RunDragStep(int rounds) {
    const std::vector<Part> parts = BuildScene(1);
    VxDocument doc(true);
    BuildDocument(doc, parts);
    VxSheet* sheet = doc.ActiveSheet();
    std::vector<VxUnit*> units;
    for (int i = 0; i < sheet->UnitCount(); ++i) {
        sheet->Select(sheet->UnitAt(i));
        units.push_back(sheet->UnitAt(i));
    }
    kv::draw::Bitmap screen;
    screen.Create(kWidth, kHeight);
    auto repaint = [&] {
        VxGraphics dc(screen);
        dc.FillRect({0, 0, kWidth, kHeight}, kv::draw::Brush::Solid(0xFFFFFF));
        doc.PaintTo(dc, nullptr);
    };
    double dx = 1;
    auto step = [&] {
        for (VxUnit* u : units) doc.NotifyChange(VxChange(u, kChangeOffset, 0, dx, 0));
        for (VxUnit* u : units) u->RefreshLinks();
        repaint();
        dx = -dx;
    };
    repaint();
    std::vector<double> stepMs, repaintMs;
    {
        VxCommit drag(doc, true);
        step();
        Alternate(rounds, step, repaint, stepMs, repaintMs);
        drag.Revert();
    }
    const double s = Median(stepMs), r = Median(repaintMs);
    std::printf("  100 parts selected    drag step %8.3f ms  repaint  %8.3f ms  ratio %5.2f\n", s, r, s / r);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    const int id = QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
    if (id < 0) std::fprintf(stderr, "the font file of the scene is missing; texts use the default font\n");
    VxUseFontCacheForTexts();
    const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 40;
    std::printf("Repaint of an %d x %d screen, median of %d rounds per side\n", kWidth, kHeight, rounds);
    RunScreen(1, rounds);
    RunScreen(10, rounds);
    RunDragStep(rounds);
    return 0;
}
