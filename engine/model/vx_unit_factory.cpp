// Creating units by class name, merging a sheet's selection into an element and splitting
// combined elements again.
#include "engine/model/vx_unit_factory.h"

#include <vector>

#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_filled_unit.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_shape.h"
#include "engine/model/vx_text.h"
#include "engine/model/vx_xml.h"

namespace vx {

namespace {

// Sets a class field of a unit that is not in any sheet yet: not recorded for undo.
void ApplyDirect(VxUnit* unit, int32_t code, int32_t value) {
    VxChange c(unit, code, value);
    unit->ApplyChange(c);
}

// The compound change of one command.
class CompoundChange {
public:
    explicit CompoundChange(VxDocument& document) : document_(document) {
        document_.BeginUpdate();
        document_.NotifyChange(VxChange(nullptr, kChangeGroupBegin));
    }
    ~CompoundChange() {
        document_.NotifyChange(VxChange(nullptr, kChangeGroupEnd));
        document_.EndUpdate();
    }
    CompoundChange(const CompoundChange&) = delete;
    CompoundChange& operator=(const CompoundChange&) = delete;

private:
    VxDocument& document_;
};

}  // namespace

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
        // The attributes were read before the children existed.
        copy->SetRect(source.Left(), source.Top(), source.Right(), source.Bottom());
    }
    return copy;
}

VxUnit* VxCreateUnit(VxDocument& document, VxSheet* sheet, std::u16string_view className, double left,
                     double top, double width, double height) {
    if (sheet == nullptr) return nullptr;
    const double right = left + width, bottom = top + height;
    VxUnit* unit = nullptr;
    if (VxAttributeNameIs(className, u"text")) {
        auto* text = new VxText(&document);
        ApplyDirect(text, kChangeBorder, 0);
        unit = text;
    } else if (VxAttributeNameIs(className, u"shape") || VxAttributeNameIs(className, u"rect") ||
               VxAttributeNameIs(className, u"circle")) {
        auto* shape = new VxShape(&document);
        if (!VxAttributeNameIs(className, u"shape")) shape->SetType(className);
        ApplyDirect(shape, kChangePattern, 1);
        unit = shape;
    } else if (VxAttributeNameIs(className, u"line")) {
        auto* line = new VxLine(&document);
        line->SetType(className);
        line->AssignPoints({{left, top}, {right, bottom}}, {kPointMoveTo, kPointLineTo});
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
            line->SetLinkMode(1);
        } else {
            line->AssignPoints({{left, top}, {width == 0 ? left : right, width == 0 ? bottom : top}},
                               {kPointMoveTo, kPointLineTo});
        }
        unit = line;
    } else if (VxAttributeNameIs(className, u"element")) {
        unit = new VxElement(&document);
    } else {
        return nullptr;
    }
    if (unit->ClassId() != kClassLine) unit->SetRect(left, top, right, bottom);
    unit->SetOrigin(left + width / 2, top + height / 2);
    unit->Loaded();
    CompoundChange change(document);
    document.InsertUnit(sheet, unit);
    if (unit->Parent() != sheet) {  // refused by the sheet
        delete unit;
        return nullptr;
    }
    return unit;
}

VxElement* VxMergeElement(VxDocument& document, VxSheet* sheet) {
    if (sheet == nullptr) return nullptr;
    const std::vector<VxUnit*> selected = sheet->Selection();
    if (selected.size() < 2) return nullptr;
    for (const VxUnit* u : selected)
        if (u->IsBusy() || (u->GetProtect() & kProtectNoDelete) != 0) return nullptr;
    // Copies in z-order, made before anything changes.
    std::vector<VxUnit*> copies;
    for (int i = 0; i < sheet->UnitCount(); ++i) {
        VxUnit* u = sheet->UnitAt(i);
        if (!sheet->IsInSelection(u)) continue;
        VxUnit* copy = VxCopyUnit(&document, *u);
        if (copy == nullptr) {
            for (VxUnit* c : copies) delete c;
            return nullptr;
        }
        copies.push_back(copy);
    }
    auto* element = new VxElement(&document);
    for (VxUnit* c : copies) element->AppendUnit(c);
    CompoundChange change(document);
    sheet->ClearSelection();
    for (VxUnit* u : selected) sheet->DeleteUnit(u);
    document.InsertUnit(sheet, element);
    element->Refresh();
    VxPoint centre = element->GetCenter();
    element->SetOrigin(centre.x, centre.y);
    sheet->Select(element);
    return element;
}

void VxSplitElement(VxDocument& document, VxSheet* sheet) {
    if (sheet == nullptr) return;
    const std::vector<VxUnit*> selected = sheet->Selection();
    sheet->ClearSelection();
    CompoundChange change(document);
    for (VxUnit* u : selected) {
        if (u->ClassId() != kClassElement || !static_cast<VxElement*>(u)->IsCombined()) continue;
        if (u->IsBusy() || (u->GetProtect() & kProtectNoDelete) != 0) continue;
        auto* element = static_cast<VxElement*>(u);
        std::vector<VxUnit*> copies;
        for (int i = 0; i < element->UnitCount(); ++i)
            if (VxUnit* copy = VxCopyUnit(&document, *element->UnitAt(i))) copies.push_back(copy);
        if (copies.size() != static_cast<size_t>(element->UnitCount()) || sheet->DeleteUnit(element) != 0) {
            for (VxUnit* c : copies) delete c;
            continue;
        }
        for (VxUnit* c : copies) {
            document.InsertUnit(sheet, c);
            if (c->Parent() == sheet)
                sheet->Select(c);
            else
                delete c;
        }
    }
}

}  // namespace vx
