// Painting of a document into a drawing device, its scaled picture for previews, and
// printing of its sheets to PDF through the drawing layer's PDF writer.
#include "engine/document/vx_document_paint.h"
#include "engine/api/paint_rect.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "common/gbk.h"
#include "engine/document/vx_document.h"
#include "engine/document/vx_document_clipboard.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_graph_driver.h"
#include "engine/model/vx_page.h"
#include "engine/model/vx_system_params.h"
#include "platform/dialog_service.h"
#include "platform/draw/image_codec_bitmap.h"
#include "platform/draw/pdf_writer.h"
#include "platform/imaging/image_codec.h"

namespace vx {
namespace {

// The stand-in for the system's print dialog: a save dialog for the PDF file, the preset
// range and one copy.
bool AskForPdfFile(const VxPrintRequest& request, VxPrintChoice& choice) {
    kv::FileDialogRequest ask;
    ask.kind = kv::FileDialogRequest::Kind::Save;
    ask.filter = "PDF(*.pdf)|*.pdf||";
    ask.defaultExtension = ".pdf";
    ask.overwritePrompt = true;
    std::string name = kv::Utf16ToUtf8(request.documentName);
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    if (!name.empty()) ask.fileName = name + ".pdf";
    const kv::FileDialogResult answer = kv::Dialogs().FileDialog(ask);
    if (!answer.accepted || answer.path().empty()) return false;
    choice.outputFile = answer.path();
    return true;
}

VxPrintDialog& InstalledDialog() {
    static VxPrintDialog dialog;
    return dialog;
}

// Shows the unit for the duration of one paint: a hidden unit paints when asked for alone.
class ShownForPaint {
public:
    explicit ShownForPaint(VxUnit* unit) : unit_(unit), hidden_(!unit->IsVisible()) {
        if (hidden_) unit_->StoreHidden(false);
    }
    ~ShownForPaint() {
        if (hidden_) unit_->StoreHidden(true);
    }
    ShownForPaint(const ShownForPaint&) = delete;
    ShownForPaint& operator=(const ShownForPaint&) = delete;

private:
    VxUnit* unit_;
    bool hidden_;
};

// Prepares a shown unit (its client geometry) and draws it.
void PaintShown(VxUnit* unit, VxGraphics& dc) {
    if (!unit->IsShown()) return;
    unit->InvalidateBoundsCache();
    unit->GetClientBounds();
    unit->Paint(dc);
}

void PaintOne(VxUnit* unit, VxGraphics& dc) {
    ShownForPaint shown(unit);
    PaintShown(unit, dc);
}

// The physical page as the printer settings give it: width and height in tenths of a
// millimetre, in the printed orientation.
struct PaperSize {
    double width = 2100;
    double height = 2970;
};

PaperSize PrintedPaper(const VxPrinter& printer) {
    PaperSize size;
    if (!printer.DevMode()) return size;
    const VxDevMode& mode = *printer.DevMode();
    bool found = false;
    if (mode.paperSize != VxDevMode::kUserPaper && printer.Device()) {
        if (auto papers = PrinterSystem().Papers(*printer.Device())) {
            for (const VxPaper& paper : *papers) {
                if (paper.number != mode.paperSize) continue;
                size = mode.orientation == VxDevMode::kLandscape ? PaperSize{double(paper.length), double(paper.width)}
                                                                 : PaperSize{double(paper.width), double(paper.length)};
                found = true;
                break;
            }
        }
    }
    if (!found && mode.paperWidth > 0 && mode.paperLength > 0) size = {double(mode.paperWidth), double(mode.paperLength)};
    return size;
}

// The dots per inch at which a page of that size fits one bitmap.
int PrintDpi(const PaperSize& paper) {
    int dpi = kVxPrintDpi;
    while (dpi > 24) {
        const double w = paper.width / 254.0 * dpi, h = paper.height / 254.0 * dpi;
        if (w <= kv::draw::kMaxBitmapSide && h <= kv::draw::kMaxBitmapSide &&
            w * h <= static_cast<double>(kv::draw::kMaxBitmapPixels))
            break;
        dpi /= 2;
    }
    return dpi;
}

}  // namespace

void SetPrintDialog(VxPrintDialog dialog) { InstalledDialog() = std::move(dialog); }

bool BlendBitmap(kv::draw::Device& dc, int x, int y, const kv::draw::Bitmap& source, int opacity,
                 int64_t transparent) {
    kv::draw::Bitmap& target = dc.Target();
    if (target.IsNull() || source.IsNull()) return false;
    const double p = std::clamp(opacity, 0, 100) / 100.0;
    const kv::draw::Point origin = dc.ViewportOrigin();
    const int64_t left = int64_t(x) + origin.x, top = int64_t(y) + origin.y;
    // Only the part of the source that lands inside the destination is visited.
    const int sx0 = static_cast<int>(std::clamp<int64_t>(-left, 0, source.Width()));
    const int sy0 = static_cast<int>(std::clamp<int64_t>(-top, 0, source.Height()));
    const int sx1 = static_cast<int>(std::clamp<int64_t>(target.Width() - left, 0, source.Width()));
    const int sy1 = static_cast<int>(std::clamp<int64_t>(target.Height() - top, 0, source.Height()));
    for (int sy = sy0; sy < sy1; ++sy) {
        const uint8_t* src = source.Bits() + static_cast<size_t>(sy) * source.Stride();
        uint8_t* dst = target.Bits() + static_cast<size_t>(top + sy) * target.Stride() + (left + sx0) * 3;
        for (int sx = sx0; sx < sx1; ++sx, dst += 3) {
            const uint8_t* s = src + sx * 3;  // blue, green, red
            if (transparent >= 0 && kv::draw::Rgb(s[2], s[1], s[0]) == static_cast<kv::draw::Color>(transparent)) continue;
            for (int k = 0; k < 3; ++k)
                dst[k] = p >= 1 ? s[k] : static_cast<uint8_t>(std::clamp(RoundToInt(p * s[k] + (1 - p) * dst[k]), 0, 255));
        }
    }
    return true;
}

void VxDocument::PaintTo(VxGraphics& dc, VxUnit* unit) {
    if (unit) {
        if (unit->IsGroup()) {
            int position = 0;
            while (VxUnit* member = unit->NextChild(position)) PaintShown(member, dc);
        } else {
            PaintOne(unit, dc);
        }
        return;
    }
    VxPage* page = Page();
    if (page->IsVisible()) page->Paint(dc);
    for (int i = 0; i < sheets_.Count(); ++i) {
        auto* sheet = static_cast<VxSheet*>(sheets_.At(i));
        if (sheet != activeSheet_ && !sheet->IsShown()) continue;
        for (int k = 0; k < sheet->UnitCount(); ++k) PaintShown(sheet->UnitAt(k), dc);
    }
}

void VxPaintUnitRect(VxDocument& document, VxGraphics& dc, VxUnit* sheet, const VxIntRect& rect,
                     const std::function<void(const VxIntRect&)>& prepare) {
    if (sheet == nullptr || rect.right <= rect.left || rect.bottom <= rect.top) return;
    auto* element = sheet->ClassId() == kClassElement ? static_cast<VxElement*>(sheet) : nullptr;
    // What only a painting of the whole unit gives: its own shadow, a selection outline.
    if (element == nullptr || ShadowOwnerOf(sheet) == sheet || (!document.IsDesign() && document.ShowSelection() && sheet->IsSelected())) {
        if (prepare) prepare({INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2});
        document.PaintTo(dc, sheet);
        return;
    }
    ShownForPaint shown(sheet);
    // The children's bounds are kept from the last painting: a change through the document
    // drops the changed unit's (see NotifyChange), a change of the view every unit's, and
    // the grid works out again those of the children it heard were dropped.
    // The children are painted as the unit paints them, whole (a clip would change how
    // some of them rasterise their edges), over the area they cover. A child paints within
    // its bounds and the pixels rounding takes beside them: of the children near the
    // rectangle, only those reaching into it are painted.
    std::vector<VxUnit*> near;
    element->UnitsNearRect(rect, near);
    VxIntRect area = rect;
    size_t kept = 0;
    for (VxUnit* child : near) {
        if (!child->IsShown()) continue;
        VxRect bounds = child->GetClientBounds();
        bounds.Normalize();
        if (bounds.IsFinite() && (bounds.left - 2 >= rect.right || bounds.right + 2 < rect.left ||
                                  bounds.top - 2 >= rect.bottom || bounds.bottom + 2 < rect.top))
            continue;
        near[kept++] = child;
        const VxIntRect box = bounds.ToIntRect();
        area.left = std::min(area.left, box.left - 2), area.top = std::min(area.top, box.top - 2);
        area.right = std::max(area.right, box.right + 2), area.bottom = std::max(area.bottom, box.bottom + 2);
    }
    near.resize(kept);
    if (prepare) prepare(area);
    for (VxUnit* child : near) child->Paint(dc);
}

void VxDocument::PaintIn(VxGraphics& dc, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return;
    // The range in client pixels; in y-up mode its bottom is the upper edge.
    VxPoint a{range_.left, coordinate_ != 0 ? range_.bottom : range_.top};
    VxPoint b{range_.right, coordinate_ != 0 ? range_.top : range_.bottom};
    SheetToClient(a);
    SheetToClient(b);
    const double rw = std::fabs(b.x - a.x), rh = std::fabs(b.y - a.y);
    if (!std::isfinite(rw) || !std::isfinite(rh)) return;
    // Extents beyond any bitmap are only compared, never converted.
    auto extent = [](double v) { return v < 1e12 ? static_cast<int64_t>(std::llround(v)) + 1 : int64_t(INT32_MAX); };
    const int64_t W = extent(rw), H = extent(rh);
    // The picture keeps the range's aspect, centred in the target.
    kv::draw::Rect target{0, 0, width, height};
    if (rw > 0 && rh > 0) {
        if (rh / height > rw / width) {
            const int w = RoundToInt(height * rw / rh);
            target.left = (width - w) / 2;
            target.right = target.left + w;
        } else {
            const int h = RoundToInt(width * rh / rw);
            target.top = (height - h) / 2;
            target.bottom = target.top + h;
        }
    }
    const kv::draw::Color back = ResolveColor(fileFields_.backColor, false);
    kv::draw::Bitmap picture;
    const bool made = W <= kv::draw::kMaxBitmapSide && H <= kv::draw::kMaxBitmapSide &&
                      picture.Create(static_cast<int>(W), static_cast<int>(H), back);
    if (!made) {
        dc.FillRect({0, 0, static_cast<int>(std::min<int64_t>(W, INT32_MAX)), static_cast<int>(std::min<int64_t>(H, INT32_MAX))},
                    kv::draw::Brush::Solid(back));
        return;
    }
    {
        VxGraphics pictureDc(picture);
        pictureDc.SetPrinting(printing_);
        pictureDc.SetViewportOrigin({-RoundToInt(std::min(a.x, b.x)), -RoundToInt(std::min(a.y, b.y))});
        PaintTo(pictureDc, nullptr);
    }
    if (target.IsEmpty()) return;
    kv::draw::StretchMode old = dc.SetStretchMode(kv::draw::StretchMode::Halftone);
    dc.StretchBlt(target, &picture, {0, 0, picture.Width(), picture.Height()});
    dc.SetStretchMode(old);
}

bool VxPaintUnitPng(VxDocument& d, VxUnit* unit, std::string& png) {
    png.clear();
    if (unit == nullptr) return false;
    VxRect r;
    unit->GetBounds(r);
    d.SheetRectToClient(r);
    const double left = std::floor(std::min(r.left, r.right)), top = std::floor(std::min(r.top, r.bottom));
    const double right = std::ceil(std::max(r.left, r.right)), bottom = std::ceil(std::max(r.top, r.bottom));
    const double w = right - left, h = bottom - top;
    if (!(w >= 1 && h >= 1) || w > kv::draw::kMaxBitmapSide || h > kv::draw::kMaxBitmapSide ||
        std::fabs(left) > INT32_MAX / 2 || std::fabs(top) > INT32_MAX / 2)
        return false;
    kv::draw::Bitmap picture;
    if (!picture.Create(static_cast<int>(w), static_cast<int>(h), ResolveColor(d.FileFields().backColor, false)))
        return false;
    {
        VxGraphics dc(picture);
        dc.SetViewportOrigin({-static_cast<int>(left), -static_cast<int>(top)});
        d.PaintTo(dc, unit);
    }
    std::vector<uint8_t> bytes;
    if (!kv::imaging::EncodePng(kv::draw::BitmapToImage(picture), bytes)) return false;
    png.assign(bytes.begin(), bytes.end());
    return true;
}

int VxDocument::Print() {
    VxPage* page = Page();
    const int sheetCount = sheets_.Count();
    // The printer settings fitted to the page.
    VxPrinter printer;
    const bool portrait = page->Orientation() == 1;
    const int32_t paperW = RoundToInt(page->PaperWidth() * 10), paperH = RoundToInt(page->PaperHeight() * 10);
    printer.SetPaper(page->Orientation(), portrait ? paperW : paperH, portrait ? paperH : paperW);
    printer.SetColor(SystemParams().printColor);

    VxPrintRequest request;
    request.device = printer.Device();
    request.driver = printer.Driver();
    request.port = printer.Port();
    request.devMode = printer.DevMode();
    request.devNames = printer.GetDevNames();
    request.minPage = 1;
    request.maxPage = std::max(sheetCount, 1);
    request.fromPage = 1;
    request.toPage = std::max(sheetCount, 1);
    request.documentName = fileName_;
    VxPrintChoice choice;
    choice.device = request.device;
    choice.driver = request.driver;
    choice.port = request.port;
    choice.devMode = request.devMode;
    choice.fromPage = request.fromPage;
    choice.toPage = request.toPage;
    const bool accepted = InstalledDialog() ? InstalledDialog()(request, choice) : AskForPdfFile(request, choice);
    if (!accepted) return 0;
    printer.Set(choice.device, choice.driver, choice.port, choice.devMode);
    const int from = std::clamp(choice.fromPage, 1, std::max(sheetCount, 1));
    const int to = std::clamp(choice.toPage, from, std::max(sheetCount, 1));
    const int copies = std::clamp(choice.copies, 1, kVxMaxCopies);

    const double pageWidth = page->Right() - page->Left();
    if (!(pageWidth > 0) || choice.outputFile.empty() || sheetCount == 0) return 0;

    // The printed pages, each a range of sheets: one page for all of them when a sheet is
    // visible (drawing those that are active or shown), otherwise one per sheet.
    struct PrintedPage {
        int first, last;
        bool needShown;
    };
    auto printable = [](VxUnit* sheet) {
        bool value = true;
        sheet->get_Printable(value);
        return value;
    };
    bool anyVisible = false;
    for (int i = 0; i < sheetCount; ++i) anyVisible = anyVisible || sheets_.At(i)->IsVisible();
    std::vector<PrintedPage> job;
    for (int copy = 0; copy < copies; ++copy) {
        if (anyVisible) {
            job.push_back({from, to, true});
        } else {
            for (int i = from; i <= to; ++i)
                if (printable(sheets_.At(i - 1))) job.push_back({i, i, false});
        }
    }
    if (job.empty()) return 0;

    // The physical page in device pixels and the clip of the margins.
    const PaperSize paper = PrintedPaper(printer);
    const int dpi = PrintDpi(paper);
    const int pw = std::max(1, RoundToInt(paper.width / 254.0 * dpi));
    const int ph = std::max(1, RoundToInt(paper.height / 254.0 * dpi));
    // A paper too large for a page image even at the lowest resolution is not printed.
    if (pw > kv::draw::kMaxBitmapSide || ph > kv::draw::kMaxBitmapSide ||
        int64_t(pw) * ph > kv::draw::kMaxBitmapPixels)
        return 0;
    const double wp = page->PaperWidth(), hp = page->PaperHeight();
    const VxRect& m = page->Margins();
    const kv::draw::Rect clipRect{RoundToInt(pw * m.left / wp), RoundToInt(ph * m.top / hp),
                                  RoundToInt((wp - m.right) * pw / wp), RoundToInt((hp - m.bottom) * ph / hp)};

    kv::draw::PdfWriter writer;
    if (!writer.Open(choice.outputFile, fileName_, paper.width / 10, paper.height / 10, dpi)) return 0;

    // The view is set to the page for the job and restored after it.
    const double savedZoom = zoom_;
    const VxPoint savedScroll = ScrollPosition();
    GreyPrint().on = !SystemParams().printColor;
    GreyPrint().paper = ResolveColor(fileFields_.backColor, false);
    printing_ = true;
    zoom_ = pw / pageWidth;
    SetScrollPosition({});
    RecalcUnits();
    VxPoint offset{page->Left(), page->Top()};
    SheetToClient(offset);
    const kv::draw::Point origin{-RoundToInt(offset.x), -RoundToInt(offset.y)};

    int pages = 0;
    kv::draw::Bitmap image;
    for (const PrintedPage& printed : job) {
        if (!image.Create(pw, ph, kv::draw::Rgb(255, 255, 255))) break;
        {
            VxGraphics dc(image);
            dc.SetPrinting(true);
            dc.SetViewportOrigin(origin);
            kv::draw::Region clip = kv::draw::Region::FromRect(clipRect);
            dc.SelectClipRegion(&clip);
            for (int i = printed.first; i <= printed.last; ++i) {
                auto* sheet = static_cast<VxSheet*>(sheets_.At(i - 1));
                if (!printable(sheet)) continue;
                if (printed.needShown && sheet != activeSheet_ && !sheet->IsShown()) continue;
                PaintOne(sheet, dc);
            }
            dc.SelectClipRegion(nullptr);
        }
        writer.AddPage(image);
        ++pages;
    }
    writer.Close();

    zoom_ = savedZoom;
    SetScrollPosition(savedScroll);
    RecalcUnits();
    printing_ = false;
    GreyPrint().on = false;
    return pages;
}

}  // namespace vx
