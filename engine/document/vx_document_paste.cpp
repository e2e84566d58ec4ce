// Pasting the clipboard at a place of the sheet: the engine's units with their common
// left-top on the place, else a picture as a shape of its size, else the clipboard's text
// as an auto-sized text that takes the focus. One undo step; units that would overlap
// table cells are taken back.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/control/vx_errors.h"
#include "engine/document/vx_commit.h"
#include "engine/document/vx_document.h"
#include "engine/document/vx_document_commands.h"
#include "engine/model/vx_clipboard.h"
#include "engine/model/vx_filled_unit.h"
#include "engine/model/vx_script_hooks.h"
#include "engine/model/vx_system_params.h"
#include "engine/model/vx_text.h"
#include "engine/model/vx_unit_factory.h"
#include "engine/model/vx_xml.h"
#include "platform/imaging/image_codec.h"

namespace vx {

bool VxPasteText(VxDocument& d, std::u16string_view text, VxPoint place) {
    VxSheet* sheet = d.ActiveSheet();
    if (sheet == nullptr) return false;
    // Read as a document file is: a text cut off half way, or one without any unit, is a
    // read error and pastes nothing.
    VxXmlNode top;
    bool complete = false;
    const int parsed = top.Parse(text, &complete);
    const int rc = parsed != 0 ? parsed : (!complete || top.ChildCount() == 0) ? int{kErrReadFileFail} : 0;
    if (rc != 0) {
        if (!text.empty()) ReportErrorCode(&d, rc);
        return false;
    }
    // A scratch element reads the nodes as its children, as a sheet reads its units.
    std::vector<VxUnit*> units;
    {
        VxElement scratch(&d);
        for (int i = 0; i < top.ChildCount(); ++i) {
            if (const int rc = scratch.ReadXmlChild(*top.Child(i)); rc != 0) {
                ReportErrorCode(&d, rc);
                return false;
            }
        }
        units = scratch.ReleaseChildren();
    }
    if (units.empty()) return false;
    std::vector<VxPoint> corners;
    for (VxUnit* unit : units) {
        VxPoint c[4];
        unit->GetCorners(c);
        unit->LocalToSheetN(c, 4);
        corners.insert(corners.end(), c, c + 4);
    }
    const VxRect joint = VxRect::FromPoints(corners.data(), static_cast<int>(corners.size()));
    d.BeginUpdate();
    VxCommit commit(d);
    sheet->ClearSelection();
    std::vector<VxUnit*> pasted;
    for (VxUnit* unit : units) {
        d.InsertUnit(sheet, unit);
        if (unit->Parent() != sheet) {
            delete unit;
            continue;
        }
        pasted.push_back(unit);
    }
    // Selected together (the selection is empty and each unit new to it), then moved.
    sheet->SelectUnits(pasted);
    if (place.x != joint.left || place.y != joint.top)
        for (VxUnit* unit : pasted)
            d.NotifyChange(VxChange(unit, kChangeOffset, 0, place.x - joint.left, place.y - joint.top));
    bool fits = true;
    for (const VxUnit* unit : pasted) fits = fits && d.CellFits(unit);
    if (fits) commit.Push();
    else commit.Revert();
    d.EndUpdate();
    return fits && !pasted.empty();
}

namespace {

// The picture tag of a picture file's format.
const char16_t* PictureTag(kv::imaging::ImageFormat format) {
    using kv::imaging::ImageFormat;
    switch (format) {
    case ImageFormat::Jpeg: return u"TJPEGImage";
    case ImageFormat::Gif: return u"TGif";
    case ImageFormat::Ico: return u"TIcon";
    default: return u"TBitmap";
    }
}

// A picture on the clipboard (a picture file's bytes) becomes a shape of its size in pixels
// with its left-top at the place, showing the picture stretched, the only selected unit.
// Bytes that hold no picture, or one past the picture limits, paste nothing and report the
// read error.
bool PastePicture(VxDocument& d, VxSheet& sheet, const std::string& bytes, VxPoint place) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    kv::imaging::RgbImage image;
    const kv::imaging::DecodeResult decoded = kv::imaging::DecodeImage(data, bytes.size(), image);
    if (!decoded.ok() || image.IsEmpty()) {
        ReportErrorCode(&d, kErrReadFileFail);
        return false;
    }
    d.BeginUpdate();
    VxCommit commit(d);
    VxUnit* unit = VxCreateUnit(d, &sheet, u"rect", place.x, place.y, image.width, image.height);
    auto* shape = dynamic_cast<VxFilledUnit*>(unit);
    const bool pasted = shape != nullptr && shape->SetPictureFile(PictureTag(decoded.format), {data, data + bytes.size()});
    if (pasted) {
        d.NotifyChange(VxChange(shape, kChangePattern, 254));
        shape->SetLineType(0);
        VxRect b;
        shape->GetBounds(b);
        shape->SetOrigin((b.left + b.right) / 2, (b.top + b.bottom) / 2);
        sheet.ClearSelection();
        sheet.Select(shape);
        commit.Push();
    } else {
        commit.Revert();
        if (unit != nullptr && VxUnitExists(unit) && unit->Parent() == &sheet) sheet.DeleteUnit(unit);
    }
    d.EndUpdate();
    return pasted;
}

}  // namespace

bool VxPasteAt(VxDocument& d, VxPoint place) {
    VxSheet* sheet = d.ActiveSheet();
    if (sheet == nullptr || sheet->IsLocked()) return false;
    if (std::optional<std::u16string> units = ReadClipboardUnits()) return VxPasteText(d, *units, place);
    if (std::optional<std::string> picture = ActiveClipboard().ByteData(kClipBitmap))
        return PastePicture(d, *sheet, *picture, place);
    std::optional<std::u16string> text = ReadClipboardText();
    if (!text) return false;
    d.BeginUpdate();
    VxCommit commit(d);
    auto* unit = static_cast<VxText*>(VxCreateUnit(d, sheet, u"text", place.x, place.y, 0, 0));
    if (unit != nullptr) {
        unit->SetAutoSize(1);
        unit->SetText(*text);
        sheet->ClearSelection();
        sheet->Select(unit);
        VxRect b;
        unit->GetBounds(b);
        unit->SetOrigin((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    }
    commit.Push();
    d.EndUpdate();
    if (unit != nullptr && VxUnitExists(unit)) unit->SetFocused(true);
    return unit != nullptr;
}

bool VxPasteFromClipboard(VxDocument& d) {
    VxPoint place{0, 0};
    d.ClientToSheet(place);
    if (d.IsDesign()) d.SnapPointToGrid(place);
    return VxPasteAt(d, place);
}

bool VxPasteAtClick(VxDocument& d, VxIntPoint point) {
    VxPoint place{static_cast<double>(point.x), static_cast<double>(point.y)};
    d.ClientToSheet(place);
    if (d.IsDesign()) d.SnapPointToGrid(place);
    const bool pasted = VxPasteAt(d, place);
    d.SetTool(kVxDefaultTool);
    return pasted;
}

}  // namespace vx
