// The selection as document text and on the clipboard: the units' text in the engine's
// unit format beside a PNG of the selection as the window shows it; whether anything on
// the clipboard can be pasted.
#include <string>
#include <unordered_set>

#include "engine/document/vx_document.h"
#include "engine/document/vx_document_clipboard.h"
#include "engine/document/vx_document_paint.h"
#include "engine/model/vx_clipboard.h"
#include "engine/model/vx_filled_unit.h"
#include "engine/model/vx_group.h"
#include "engine/model/vx_string_buffer.h"
#include "engine/model/vx_xml.h"

namespace vx {

namespace {

void AddUnitNode(VxXmlNode& top, const VxUnit& unit) {
    VxXmlNode* node =
        top.AddChild(unit.Type().empty() ? std::u16string_view(unit.ClassName()) : std::u16string_view(unit.Type()));
    unit.WriteXml(*node);
}

}  // namespace

std::u16string VxSaveUnitToString(const VxUnit& unit) {
    // The text may be read into another document: its pictures keep their full names.
    VxFullPictureNames fullNames;
    VxXmlNode top;
    if (unit.ClassId() != kClassUnit) {
        AddUnitNode(top, unit);
    } else if (const auto* group = dynamic_cast<const VxGroup*>(&unit); group != nullptr && group->GetUnitCount() > 0) {
        // The members in their sheet's z-order, whatever order they were selected in.
        const std::unordered_set<const VxUnit*> members(group->Members().begin(), group->Members().end());
        if (const VxElement* sheet = group->Members().front()->Parent()) {
            for (int i = 0; i < sheet->UnitCount(); ++i)
                if (members.count(sheet->UnitAt(i)) != 0) AddUnitNode(top, *sheet->UnitAt(i));
        }
    }
    VxStringBuffer buffer(10240);
    for (int i = 0; i < top.ChildCount(); ++i) top.Child(i)->Write(buffer);
    return buffer.Text();
}

void VxCopyToClipboard(VxDocument& d) {
    VxElement* sheet = d.ActiveSheet();
    if (sheet == nullptr) return;
    VxUnit* selection = sheet->SelectionGroup();
    std::u16string units = VxSaveUnitToString(*selection);
    VxClipboard& clipboard = ActiveClipboard();
    clipboard.Empty();
    clipboard.SetWideData(kClipUnits, std::move(units));
    std::string png;
    if (VxPaintUnitPng(d, selection, png)) clipboard.SetByteData(kClipBitmap, std::move(png));
}

bool VxCanPaste() {
    for (int format : {kClipUnits, kClipMetafile, kClipBitmap, kClipUnicodeText, kClipText, kClipOemText})
        if (ClipboardHasFormat(format)) return true;
    return false;
}

}  // namespace vx
