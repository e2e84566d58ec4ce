// Creating units by class name, merging a sheet's selection into an element and splitting
// combined elements again.
#include "engine/model/vx_unit_factory.h"

#include <algorithm>
#include <vector>

#include "engine/document/vx_commit.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_filled_unit.h"
#include "engine/model/vx_library_instance.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_shape.h"
#include "engine/model/vx_text.h"
#include "engine/model/vx_system_params.h"
#include "engine/model/vx_xml.h"
#include "engine/script/vx_script_value.h"

namespace vx {

namespace {

// Sets a class field of a unit that is not in any sheet yet: not recorded for undo.
void ApplyDirect(VxUnit* unit, int32_t code, int32_t value) {
    VxChange c(unit, code, value);
    unit->ApplyChange(c);
}

// The colours that new units take from the system parameters.
void ApplyDefaultColors(VxFilledUnit* unit) {
    ApplyDirect(unit, kChangeBackColor, SystemParams().defaultBackColor);
    ApplyDirect(unit, kChangeFrontColor, SystemParams().defaultFrontColor);
    ApplyDirect(unit, kChangeLineColor, SystemParams().defaultLineColor);
}

// Drops the link text a copy read from its source: links are made between copies below.
void DropSavedLink(VxUnit* unit) {
    VxOwnedList* store = unit->PropertyStore();
    if (store == nullptr) return;
    if (int i = store->Find(u"SavedLink"); i >= 0) store->Delete(i);
}

}  // namespace

std::vector<VxUnit*> VxCopyUnits(VxDocument* document, const std::vector<VxUnit*>& sources) {
    std::vector<VxUnit*> copies;
    for (const VxUnit* source : sources) {
        VxUnit* copy = source != nullptr ? VxCopyUnit(document, *source) : nullptr;
        if (copy == nullptr) {
            for (VxUnit* c : copies) delete c;
            return {};
        }
        DropSavedLink(copy);
        copies.push_back(copy);
    }
    // A link between two copied units joins their copies at the same feet; links to units
    // that were not copied are not carried over.
    for (size_t i = 0; i < sources.size(); ++i)
        for (int k = 0; k < sources[i]->LinkCount(); ++k) {
            auto it = std::find(sources.begin(), sources.end(), sources[i]->LinkedUnit(k));
            if (it != sources.end()) copies[i]->AddLink(copies[it - sources.begin()], sources[i]->LinkFoot(k));
        }
    return copies;
}

VxUnit* VxNewUnitOfClass(VxDocument* document, std::u16string_view className) {
    if (VxAttributeNameIs(className, u"text")) return new VxText(document);
    if (VxAttributeNameIs(className, u"shape")) return new VxShape(document);
    if (VxAttributeNameIs(className, u"line")) return new VxLine(document);
    if (VxAttributeNameIs(className, u"element")) return new VxElement(document);
    return nullptr;
}

VxUnit* VxCopyUnit(VxDocument* document, const VxUnit& source) {
    const bool isElement = source.ClassId() == kClassElement;
    VxUnit* copy = VxNewUnitOfClass(document, isElement ? u"element" : source.ClassName());
    if (copy == nullptr) return nullptr;
    // The type string travels with the node's name in documents, not among the attributes.
    copy->SetType(source.Type());
    VxXmlNode node;
    source.WriteXmlAttributes(node);
    if (!isElement) source.WriteXmlChildren(node);
    if (copy->LoadFromXml(node) != 0) {
        delete copy;
        return nullptr;
    }
    if (isElement) {
        const auto& element = static_cast<const VxElement&>(source);
        auto* target = static_cast<VxElement*>(copy);
        for (int i = 0; i < element.UnitCount(); ++i) {
            VxUnit* child = VxCopyUnit(document, *element.UnitAt(i));
            if (child == nullptr || !target->AppendUnit(child)) {
                delete child;
                delete copy;
                return nullptr;
            }
        }
        // The attributes were read before the children existed; the children keep their
        // names inside the copy, so their link texts find the copied partners.
        copy->SetRect(source.Left(), source.Top(), source.Right(), source.Bottom());
        target->ResolveSavedLinks();
        if (element.IsSheet()) copy->SetType(u"element");
    }
    return copy;
}

namespace {

// A shape of a library figure: added, then placed and sized through the hub so that the
// library's outline follows the final bounds; its origin goes to its centre.
VxUnit* CreateLibraryShape(VxDocument& document, VxSheet* sheet, std::u16string_view className, double left,
                           double top, double width, double height) {
    auto* shape = new VxShape(&document);
    shape->SetType(className);
    ApplyDirect(shape, kChangePattern, 1);
    ApplyDefaultColors(shape);
    shape->Loaded();
    if (className.size() < kVxMaxNameLength) shape->StoreName(std::u16string(className) + u"1");
    VxCommit commit(document, true);
    document.InsertUnit(sheet, shape);
    if (shape->Parent() != sheet) {
        delete shape;
        return nullptr;
    }
    document.NotifyChange(VxChange(shape, kChangeMoveInFrame, 0, left - shape->Left(), top - shape->Top()));
    if (width != 0 || height != 0) {
        document.NotifyChange(VxChange(shape, kChangeRight, 0, left + width - shape->Right()));
        document.NotifyChange(VxChange(shape, kChangeBottom, 0, top + height - shape->Bottom()));
    }
    const VxPoint centre = shape->GetCenter();
    document.NotifyChange(VxChange(shape, kChangeOrigin, 0, centre.x, centre.y));
    commit.Push();
    return shape;
}

// A copy of a sheet of the unit library: the sheet's only unit, or the sheet as an element
// named after it; added, placed with its left-top on (left, top), sized, and shown, as one
// compound change.
VxUnit* CreateLibraryUnit(VxDocument& document, VxSheet* sheet, const VxSheet& item, double left, double top,
                          double width, double height) {
    VxUnit* unit = nullptr;
    if (item.UnitCount() == 1) {
        unit = VxCopyUnit(&document, *item.UnitAt(0));
    } else {
        unit = VxCopyUnit(&document, item);
        if (unit != nullptr) {
            unit->SetType(item.Name());
            if (item.Name().size() < kVxMaxNameLength) unit->StoreName(item.Name() + u"1");
            // Without embedding, the copy stands for the library's sheet: its file keeps
            // only the reference.
            if (!SystemParams().elementEmbed && item.Document() != nullptr && !item.Document()->FileName().empty())
                VxSetLibraryFile(static_cast<VxElement&>(*unit), item.Document());
        }
    }
    if (unit == nullptr) return nullptr;
    VxCommit commit(document, true);
    document.InsertUnit(sheet, unit);
    if (unit->Parent() != sheet) {
        delete unit;
        return nullptr;
    }
    document.NotifyChange(VxChange(unit, kChangeOffset, 0, left - unit->Left(), top - unit->Top()));
    if (width != 0 || height != 0) {
        document.NotifyChange(VxChange(unit, kChangeRight, 0, left + width - unit->Right()));
        document.NotifyChange(VxChange(unit, kChangeBottom, 0, top + height - unit->Bottom()));
    }
    document.NotifyChange(VxChange(unit, kChangeVisible, 1));
    commit.Push();
    return unit;
}

}  // namespace

VxUnit* VxCreateUnit(VxDocument& document, VxSheet* sheet, std::u16string_view className, double left,
                     double top, double width, double height, const VxDocument* unitLibrary) {
    if (sheet == nullptr) return nullptr;
    const double right = left + width, bottom = top + height;
    VxUnit* unit = nullptr;
    if (VxAttributeNameIs(className, u"text")) {
        auto* text = new VxText(&document);
        ApplyDefaultColors(text);
        ApplyDirect(text, kChangeFontColor, SystemParams().defaultFontColor);
        ApplyDirect(text, kChangeBorder, 0);
        unit = text;
    } else if (VxAttributeNameIs(className, u"shape") || VxAttributeNameIs(className, u"rect") ||
               VxAttributeNameIs(className, u"circle")) {
        auto* shape = new VxShape(&document);
        if (!VxAttributeNameIs(className, u"shape")) shape->SetType(className);
        ApplyDirect(shape, kChangePattern, 1);
        ApplyDefaultColors(shape);
        unit = shape;
    } else if (VxAttributeNameIs(className, u"line")) {
        auto* line = new VxLine(&document);
        line->SetType(className);
        line->AssignPoints({{left, top}, {right, bottom}}, {kPointMoveTo, kPointLineTo});
        ApplyDefaultColors(line);
        unit = line;
    } else if (VxAttributeNameIs(className, u"linkline")) {
        auto* line = new VxLine(&document);
        line->SetType(className);
        if (width != 0 && height != 0) {
            std::vector<VxPoint> points;
            if (width >= height)
                points = {{left, top}, {left + width / 2, top}, {left + width / 2, bottom}, {right, bottom}};
            else
                points = {{left, top}, {left, top + height / 2}, {right, top + height / 2}, {right, bottom}};
            line->AssignPoints(points, {kPointMoveTo, kPointLineTo, kPointLineTo, kPointLineTo});
            ApplyDefaultColors(line);
            line->SetLinkMode(1);
        } else {
            line->AssignPoints({{left, top}, {width == 0 ? left : right, width == 0 ? bottom : top}},
                               {kPointMoveTo, kPointLineTo});
        }
        unit = line;
    } else if (VxAttributeNameIs(className, u"element")) {
        unit = new VxElement(&document);
    } else if (VxFindLibraryShape(className) != nullptr) {
        return CreateLibraryShape(document, sheet, className, left, top, width, height);
    } else if (const VxSheet* item = unitLibrary != nullptr ? unitLibrary->SheetByName(className) : nullptr) {
        return CreateLibraryUnit(document, sheet, *item, left, top, width, height);
    } else {
        return nullptr;
    }
    if (unit->ClassId() != kClassLine) unit->SetRect(left, top, right, bottom);
    unit->SetOrigin(left + width / 2, top + height / 2);
    unit->Loaded();
    VxCommit commit(document, true);
    document.InsertUnit(sheet, unit);
    if (unit->Parent() != sheet) {  // refused by the sheet
        delete unit;
        return nullptr;
    }
    commit.Push();
    return unit;
}

namespace {

// Adds the copies to the sheet and selects them; a copy the sheet refuses is deleted.
void PasteCopies(VxDocument& document, VxSheet* sheet, const std::vector<VxUnit*>& copies) {
    for (VxUnit* c : copies) {
        document.InsertUnit(sheet, c);
        if (c->Parent() == sheet)
            sheet->Select(c);
        else
            delete c;
    }
}

}  // namespace

VxElement* VxMergeElement(VxDocument& document, VxSheet* sheet) {
    if (sheet == nullptr) return nullptr;
    const std::vector<VxUnit*> selected = sheet->Selection();
    if (selected.size() < 2) return nullptr;
    for (const VxUnit* u : selected)
        if (u->IsBusy() || (u->GetProtect() & kProtectNoDelete) != 0) return nullptr;
    // Copies in z-order, made before anything changes; links among them are kept.
    std::vector<VxUnit*> sources;
    for (int i = 0; i < sheet->UnitCount(); ++i)
        if (sheet->IsInSelection(sheet->UnitAt(i))) sources.push_back(sheet->UnitAt(i));
    std::vector<VxUnit*> copies = VxCopyUnits(&document, sources);
    if (copies.empty()) return nullptr;
    auto* element = new VxElement(&document);
    for (VxUnit* c : copies) element->AppendUnit(c);
    VxCommit commit(document, true);
    sheet->ClearSelection();
    for (VxUnit* u : selected) sheet->DeleteUnit(u);
    document.InsertUnit(sheet, element);
    element->Refresh();
    VxPoint centre = element->GetCenter();
    element->SetOrigin(centre.x, centre.y);
    sheet->Select(element);
    commit.Push();
    return element;
}

void VxSplitElement(VxDocument& document, VxSheet* sheet) {
    if (sheet == nullptr) return;
    const std::vector<VxUnit*> selected = sheet->Selection();
    sheet->ClearSelection();
    VxCommit commit(document, true);
    for (VxUnit* u : selected) {
        if (u->ClassId() != kClassElement || !static_cast<VxElement*>(u)->IsCombined()) continue;
        if (u->IsBusy() || (u->GetProtect() & kProtectNoDelete) != 0) continue;
        auto* element = static_cast<VxElement*>(u);
        std::vector<VxUnit*> children;
        for (int i = 0; i < element->UnitCount(); ++i) children.push_back(element->UnitAt(i));
        std::vector<VxUnit*> copies = VxCopyUnits(&document, children);
        if (copies.size() != children.size() || sheet->DeleteUnit(element) != 0) {
            for (VxUnit* c : copies) delete c;
            continue;
        }
        PasteCopies(document, sheet, copies);
    }
    commit.Push();
}

VxGroup* VxCopyGroup(VxDocument& document, VxSheet* sheet, VxGroup* group) {
    if (sheet == nullptr || group == nullptr) return nullptr;
    // The members in the z-order of their sheet.
    std::vector<VxUnit*> sources;
    if (VxElement* from = group->Parent()) {
        for (int i = 0; i < from->UnitCount(); ++i)
            if (group->IndexOfUnit(from->UnitAt(i)) >= 0) sources.push_back(from->UnitAt(i));
    }
    sheet->ClearSelection();
    std::vector<VxUnit*> copies = VxCopyUnits(&document, sources);
    VxCommit commit(document, true);
    PasteCopies(document, sheet, copies);
    commit.Push();
    return sheet->SelectionGroup();
}

VxUnit* VxDocument::CreateUnit(VxSheet* sheet, std::u16string_view className, double left, double top,
                               double width, double height) {
    return sheet != nullptr && sheet->Document() == this ? VxCreateUnit(*this, sheet, className, left, top, width, height)
                                                         : nullptr;
}

VxElement* VxDocument::MergeElement() { return VxMergeElement(*this, activeSheet_); }

void VxDocument::SplitElement() { VxSplitElement(*this, activeSheet_); }

VxGroup* VxDocument::CopyGroup(VxSheet* sheet, VxGroup* group) {
    return sheet != nullptr && sheet->Document() == this ? VxCopyGroup(*this, sheet, group) : nullptr;
}

}  // namespace vx
