// Reading an element's children from XML nodes (the child's class follows the node name)
// and writing them back, and what an element does once it has been read.
#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/control/vx_errors.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_library_instance.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_script_hooks.h"
#include "engine/model/vx_shape.h"
#include "engine/model/vx_text.h"
#include "engine/model/vx_binary_cursor.h"
#include "engine/model/vx_string_buffer.h"
#include "engine/model/vx_xml.h"
#include "engine/model/vx_xml_text.h"
#include "engine/script/vx_script_value.h"

namespace vx {

namespace {

// The name a child is written under.
std::u16string_view TypeOf(const VxUnit& child) {
    return child.Type().empty() ? std::u16string_view(child.ClassName()) : std::u16string_view(child.Type());
}

// Binary child records start with this tag, then the child's type string.
constexpr uint16_t kTagChildUnit = 255;

// The unit a child node or child record creates, by its name. Only XML nodes of old
// documents know "shape" as a shape.
// Whether the name is the kind, a word of small ASCII letters, without regard to ASCII
// case: a unit with the bit set that tells a small letter from its capital must be the
// kind's letter, which only the letter and its capital are.
template <size_t N>
bool IsKind(std::u16string_view name, const char16_t (&kind)[N]) {
    for (size_t i = 0; i + 1 < N; ++i)
        if ((name[i] | 0x20) != kind[i]) return false;
    return true;
}

// The kind names are matched as IsKind matches; the length picks which to compare.
VxUnit* CreateChildFor(std::u16string_view name, VxDocument* document, bool fromXml) {
    bool shape = false;
    switch (name.size()) {
    case 4:
        if (IsKind(name, u"text")) return new VxText(document);
        if (IsKind(name, u"line")) return new VxLine(document);
        shape = IsKind(name, u"rect");
        break;
    case 5:
        shape = fromXml && IsKind(name, u"shape") &&
                (document ? document->Version() : kVxEngineVersion) < kVxVersionPicturesNotRead;
        break;
    case 6: shape = IsKind(name, u"circle"); break;
    case 8:
        if (IsKind(name, u"linkline")) {
            auto* line = new VxLine(document);
            line->SetType(u"linkline");
            return line;
        }
        break;
    default: break;
    }
    VxUnit* unit = shape ? static_cast<VxUnit*>(new VxShape(document)) : new VxElement(document);
    unit->SetType(name);
    return unit;
}

// Old documents declared groups as child nodes: one attribute "name" with a value, and
// the member names, children read before, as the node's text. The members found; an
// error for a malformed node or a name that is no child.
int ReadGroupNode(const VxElement& element, const VxXmlNode& node, std::vector<VxUnit*>& units) {
    if (node.AttributeCount() != 1) return kErrGroupDeclare;
    const VxXmlNode* name = node.Attribute(0);
    if (!EqualNoCase(name->Name(), u"name") || name->TextView().empty()) return kErrGroupDeclare;
    std::u16string_view members = node.TextView();
    if (members.empty()) return 0;
    size_t start = 0;
    for (size_t p = 0; p <= members.size(); ++p) {
        if (p < members.size() && members[p] != u',') continue;
        VxUnit* unit = element.UnitByName(members.substr(start, p - start));
        if (unit == nullptr) return kErrUnitName;
        units.push_back(unit);
        start = p + 1;
    }
    return 0;
}

// A named string field of the binary form: the tag, the name, the value.
constexpr uint16_t kTagNamedField = 255;

void AppendField(VxStringBuffer& buffer, std::u16string_view name, std::u16string_view value) {
    buffer.AppendWord(kTagNamedField);
    for (std::u16string_view text : {name, value}) {
        buffer.AppendInt(static_cast<int32_t>(text.size()));
        buffer.Append(text);
    }
}

}  // namespace

int VxElement::ReadXmlChild(const VxXmlNode& node) {
    const std::u16string& name = node.Name();
    if (EqualNoCase(name, u"programe")) return VxUnit::ReadXmlChild(node);
    int32_t version = document_ ? document_->Version() : kVxEngineVersion;
    // Groups are rebuilt from the element's attributes; old group nodes are only checked.
    if (EqualNoCase(name, u"group") && version < kVxVersionSheetPages) {
        std::vector<VxUnit*> units;
        if (int rc = ReadGroupNode(*this, node, units); rc != 0) return rc;
        Groups().AddNamedGroup(node.Attribute(0)->TextView(), units);
        return 0;
    }
    // The node's children are the most the z-order list takes: it makes room for them all
    // at its first child instead of growing step by step.
    if (units_.Count() == 0 && node.Parent() != nullptr) units_.Reserve(node.Parent()->ChildCount());
    VxUnit* child = CreateChildFor(name, document_, true);
    child->SetParent(this);
    return AdoptLoadedChild(child, child->LoadFromXml(node));
}

int VxElement::ReadBinaryChild(VxBinaryCursor& cursor) {
    if (cursor.Peek() != kTagChildUnit) return VxUnit::ReadBinaryChild(cursor);
    VxBinaryCursor probe = cursor;
    probe.Skip();
    std::u16string_view type;
    if (!probe.ReadText(type) || type.empty()) return kErrReadFileFail;
    VxUnit* child = CreateChildFor(type, document_, false);
    child->SetParent(this);
    int rc = AdoptLoadedChild(child, child->ReadBinary(probe));
    if (rc == 0) cursor = probe;
    return rc;
}

void VxElement::WriteBinaryChildren(VxStringBuffer& buffer) const {
    // An instance's content comes from its library; its own script keeps its published
    // functions.
    if (VxLibraryFileOf(*this) != nullptr) {
        VxPublishedScriptOnly published;
        VxUnit::WriteBinaryChildren(buffer);
        return;
    }
    for (int i = 0; i < units_.Count(); ++i) {
        const VxUnit* child = units_.At(i);
        buffer.AppendWord(kTagChildUnit);
        std::u16string_view type = TypeOf(*child);
        buffer.AppendInt(static_cast<int32_t>(type.size()));
        buffer.Append(type);
        child->WriteBinary(buffer);
    }
    VxUnit::WriteBinaryChildren(buffer);
}

void VxElement::WriteXmlChildren(VxXmlNode& node) const {
    if (VxLibraryFileOf(*this) != nullptr) {
        VxPublishedScriptOnly published;
        VxUnit::WriteXmlChildren(node);
        return;
    }
    for (int i = 0; i < units_.Count(); ++i) {
        const VxUnit* child = units_.At(i);
        child->WriteXml(*node.AddChild(TypeOf(*child)));
    }
    VxUnit::WriteXmlChildren(node);
}

void VxElement::WriteXmlAttributes(VxXmlNode& node) const {
    VxUnit::WriteXmlAttributes(node);
    if (GetGroupCount() == 0 || VxLibraryFileOf(*this) != nullptr) return;
    node.AddStringAttr(u"groups", VxXmlEscape(groups_->NamesText()));
    for (int i = 0; i < groups_->Count(); ++i)
        node.AddStringAttr(groups_->At(i)->Name(), VxXmlEscape(VxGroupList::MembersText(*groups_->At(i))));
}

void VxElement::WriteBinaryAttributes(VxStringBuffer& buffer) const {
    VxUnit::WriteBinaryAttributes(buffer);
    if (GetGroupCount() == 0 || VxLibraryFileOf(*this) != nullptr) return;
    AppendField(buffer, u"groups", groups_->NamesText());
    for (int i = 0; i < groups_->Count(); ++i)
        AppendField(buffer, groups_->At(i)->Name(), VxGroupList::MembersText(*groups_->At(i)));
}

void VxElement::ResolveSavedLinks() {
    for (int i = 0; i < units_.Count(); ++i) {
        VxUnit* child = units_.At(i);
        VxOwnedList* store = child->PropertyStore();
        if (store == nullptr) continue;
        int index = store->Find(u"SavedLink");
        if (index < 0) continue;
        std::u16string text = store->At(index)->Text();
        store->Delete(index);
        // Pairs of a sibling's name and this child's foot name, separated by commas.
        std::vector<std::u16string> items;
        size_t start = 0;
        for (size_t p = 0; p <= text.size(); ++p)
            if (p == text.size() || text[p] == u',') {
                items.push_back(text.substr(start, p - start));
                start = p + 1;
            }
        for (size_t k = 0; k + 1 < items.size(); k += 2) {
            VxUnit* partner = UnitByName(items[k]);
            if (partner == nullptr || partner == child || child->IndexOfLink(partner) >= 0) continue;
            child->AddLink(partner, child->FindLinkFoot(items[k + 1]));
            child->NotifyLinkChanged();
        }
    }
}

// Fits a library instance's rebuilt content into the placement it was saved with: the
// element takes its library sheet's bounds at origin 0 and angle 0, then moves, stretches
// and mirrors into the saved bounds and turns back to the saved origin and angle. Saved
// bounds with left and right (top and bottom) exchanged stand for a mirrored instance.
// The changes go to the element directly, unrecorded.
static void RefitLibraryInstance(VxElement& e, std::unique_ptr<VxElement>& snapshot, VxOwnedList*& store) {
    const double ox = e.XOrigin(), oy = e.YOrigin(), angle = e.Angle();
    const double l = e.Left(), t = e.Top(), r = e.Right(), b = e.Bottom();
    auto apply = [&e](int32_t code, double x, double y = 0) {
        VxChange c(&e, code, 0, x, y);
        e.ApplyChange(c);
    };
    if (VxLibrarySource(e) != nullptr) {
        apply(kChangeAngle, 0);
        e.SetOrigin(0, 0);
        e.Refresh();
    }
    snapshot.reset();
    apply(kChangeOffset, ox, oy);
    // The children move with the frame; the origin goes back to its place at the end.
    apply(kChangeOffset, std::min(l, r) - e.Left(), std::min(t, b) - e.Top());
    if (const double d = e.Left() + std::fabs(r - l) - e.Right(); d != 0) apply(kChangeRight, d);
    if (const double d = e.Top() + std::fabs(b - t) - e.Bottom(); d != 0) apply(kChangeBottom, d);
    // The bounds tell the mirror state; the stored bits follow the mirror made here.
    VxClearMirrorBits(store);
    if (const int mode = (r < l ? 1 : 0) | (b < t ? 2 : 0); mode != 0) {
        const VxPoint centre = e.GetCenter();
        snapshot.reset();
        for (int i = e.UnitCount() - 1; i >= 0; --i) {
            VxChange c(e.UnitAt(i), kChangeMirror, mode, centre.x, centre.y);
            e.UnitAt(i)->ApplyChange(c);
        }
        e.VxUnit::Mirror(mode, centre.x, centre.y);
        VxToggleMirrorBits(store, mode);
    }
    apply(kChangeOrigin, ox, oy);
    apply(kChangeAngle, angle);
}

void VxElement::Loaded() {
    // An element being filled from its library sheet is finished by the reader.
    if (VxLibraryFilling(*this)) return;
    // The children read wait for the name index until it is first used.
    CloseNameClaims();
    bool events = !(IsSheet() && document_ && document_->IsDesign());
    if (events) RunUnitEvent(this, u"initialize");
    // Before the unit base applies the stored values: the groups are not script values.
    LoadGroups();
    VxUnit::Loaded();
    if (VxLibraryFileOf(*this) != nullptr) RefitLibraryInstance(*this, snapshot_, propertyStore_);
    ResolveSavedLinks();
    if (events) RunUnitEvent(this, u"oncreate");
}

}  // namespace vx
