// Reading an element's children from XML nodes (the child's class follows the node name)
// and writing them back, and what an element does once it has been read.
#include "engine/control/vx_errors.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_script_hooks.h"
#include "engine/model/vx_shape.h"
#include "engine/model/vx_text.h"
#include "engine/model/vx_xml.h"
#include "engine/script/vx_script_value.h"

namespace vx {

namespace {

// The unit a child node creates, by the node's name.
VxUnit* CreateChildFor(std::u16string_view name, VxDocument* document) {
    int32_t version = document ? document->Version() : kVxEngineVersion;
    if (EqualNoCase(name, u"text")) return new VxText(document);
    if (EqualNoCase(name, u"rect") || EqualNoCase(name, u"circle") ||
        (EqualNoCase(name, u"shape") && version < 460)) {
        auto* shape = new VxShape(document);
        shape->SetType(name);
        return shape;
    }
    if (EqualNoCase(name, u"line")) return new VxLine(document);
    if (EqualNoCase(name, u"linkline")) {
        auto* line = new VxLine(document);
        line->SetType(u"linkline");
        return line;
    }
    auto* element = new VxElement(document);
    element->SetType(name);
    return element;
}

}  // namespace

int VxElement::ReadXmlChild(const VxXmlNode& node) {
    const std::u16string& name = node.Name();
    if (EqualNoCase(name, u"programe")) return VxUnit::ReadXmlChild(node);
    int32_t version = document_ ? document_->Version() : kVxEngineVersion;
    // Old files declared groups as child nodes; groups are rebuilt from attributes now.
    if (EqualNoCase(name, u"group") && version < 723) return 0;
    VxUnit* child = CreateChildFor(name, document_);
    child->SetParent(this);
    int rc = child->LoadFromXml(node);
    child->SetParent(nullptr);
    if (rc != 0) {
        delete child;
        return rc;
    }
    // A file with two children of one name keeps the names unique.
    EnsureUniqueName(child);
    AppendUnit(child);
    return 0;
}

void VxElement::WriteXmlChildren(VxXmlNode& node) const {
    for (int i = 0; i < units_.Count(); ++i) {
        const VxUnit* child = units_.At(i);
        std::u16string_view type = child->Type().empty() ? std::u16string_view(child->ClassName()) : child->Type();
        child->WriteXml(*node.AddChild(type));
    }
    VxUnit::WriteXmlChildren(node);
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
            int foot = -1;
            for (int f = 0; f < child->LinkFootCount(); ++f)
                if (EqualNoCase(child->LinkFootName(f), items[k + 1])) foot = f;
            child->AddLink(partner, foot);
            child->NotifyLinkChanged();
        }
    }
}

void VxElement::Loaded() {
    bool events = !(IsSheet() && document_ && document_->IsDesign());
    if (events) RunUnitEvent(this, u"initialize");
    VxUnit::Loaded();
    ResolveSavedLinks();
    if (events) RunUnitEvent(this, u"oncreate");
}

}  // namespace vx
