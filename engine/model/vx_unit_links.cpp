// The unit's link lists (partners with this unit's foot for each link), its single link
// foot at the centre, and change 51 that links and unlinks.
#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_element_nodes.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_unit.h"

namespace vx {

VxUnit* VxUnit::LinkedUnit(int index) const {
    if (index < 0 || index >= LinkCount()) return nullptr;
    return extras_->links[static_cast<size_t>(index)].unit;
}

int VxUnit::LinkFoot(int index) const {
    if (index < 0 || index >= LinkCount()) return -1;
    return extras_->links[static_cast<size_t>(index)].foot;
}

int VxUnit::IndexOfLink(const VxUnit* partner) const {
    const int n = LinkCount();
    for (int i = 0; i < n; ++i)
        if (extras_->links[static_cast<size_t>(i)].unit == partner) return i;
    return -1;
}

void VxUnit::AddLink(VxUnit* partner, int foot) {
    if (partner == nullptr || partner == this) return;
    MakeExtras().links.push_back(Link{partner, foot});
}

void VxUnit::RemoveLinkAt(int index) {
    if (index < 0 || index >= LinkCount()) return;
    extras_->links.erase(extras_->links.begin() + index);
}

void VxUnit::ClearLinks() {
    std::vector<Link> links;
    if (extras_) links.swap(extras_->links);
    for (const Link& link : links) {
        VxUnit* partner = link.unit;
        int i = partner->IndexOfLink(this);
        if (i >= 0) {
            partner->RemoveLinkAt(i);
            partner->NotifyLinkChanged();
        }
    }
}

bool VxUnit::ApplyLinkChange(VxChange& c) {
    VxUnit* partner = c.unitArg;
    if (partner == nullptr || partner == this) return false;
    // Links join units of one sheet: a partner of another document or one that was taken
    // off the sheet (a deleted unit kept for undo) is refused.
    if (c.intArg > -2 && (partner->Document() != document_ || partner->GetSheet() != GetSheet())) return false;
    int oldFoot = -2;
    int i = IndexOfLink(partner);
    if (i >= 0) {
        oldFoot = LinkFoot(i);
        RemoveLinkAt(i);
        NotifyLinkChanged();
    }
    if (c.intArg <= -2) {
        if (i < 0) return false;
        c.intArg = oldFoot;
        return true;
    }
    AddLink(partner, c.intArg);
    NotifyLinkChanged();
    c.intArg = -2;
    return true;
}

// An element's feet are its children, then its centre (vx_element_nodes.h); a sheet and
// the other classes' base have the centre alone.
namespace {
const VxElement* AsPart(const VxUnit& unit) {
    return unit.ClassId() == kClassElement && (unit.StateBits() & kStateSheet) == 0 ? static_cast<const VxElement*>(&unit)
                                                                                     : nullptr;
}
}  // namespace

int VxUnit::LinkFootCount() const {
    const VxElement* part = AsPart(*this);
    return part != nullptr ? VxElementFootCount(*part) : 1;
}
bool VxUnit::IsLinkFootFree(int foot) const {
    const VxElement* part = AsPart(*this);
    return part != nullptr && VxElementFootFree(*part, foot);
}
bool VxUnit::IsLinkFootFixed(int foot) const {
    const VxElement* part = AsPart(*this);
    return part == nullptr || VxElementFootFixed(*part, foot);
}

bool VxUnit::GetLinkFootPoint(int foot, VxPoint& point) {
    if (const VxElement* part = AsPart(*this); part != nullptr && VxElementFootPoint(*part, foot, point)) return true;
    point = GetCenter();
    LocalToClient(&point, 1);
    return true;
}

void VxUnit::MoveLinkFootTo(int foot, VxPoint point) {
    if (AsPart(*this) != nullptr && VxElementMoveFoot(static_cast<VxElement&>(*this), foot, point)) return;
    VxPoint from;
    GetLinkFootPoint(foot, from);
    ClientToLocal(&from, 1);
    ClientToLocal(&point, 1);
    Notify(VxChange(this, kChangeOffset, 0, point.x - from.x, point.y - from.y));
}

int VxUnit::FindLinkFoot(std::u16string_view name) const {
    for (int f = 0; f < LinkFootCount(); ++f)
        if (EqualNoCase(LinkFootName(f), name)) return f;
    return -1;
}

bool VxUnit::CanMoveWithLinks() const {
    for (int i = 0; i < LinkCount(); ++i) {
        const VxUnit* partner = LinkedUnit(i);
        const int back = partner->IndexOfLink(this);
        if (back < 0 || partner->LinkFoot(back) < 0) return false;
        const int f = LinkFoot(i);
        if (f < 0) {
            if (ClassId() != kClassLine) return false;
            continue;
        }
        if (IsLinkFootFree(f) || partner->IsLinkFootFixed(partner->LinkFoot(back))) return false;
    }
    return true;
}

std::u16string VxUnit::LinkFootName(int foot) const {
    if (const VxElement* part = AsPart(*this)) return VxElementFootName(*part, foot);
    return foot == LinkFootCount() - 1 ? std::u16string(u"center") : std::u16string();
}

void VxUnit::RefreshLinks() {
    if (parent_ == nullptr || LinkCount() == 0 || refreshingLinks_) return;
    refreshingLinks_ = true;
    // Copy: refreshing a partner may change the lists.
    std::vector<Link> links = extras_->links;
    for (size_t i = 0; i < links.size(); ++i) {
        VxUnit* p = links[i].unit;
        if (IndexOfLink(p) < 0) continue;
        int j = p->IndexOfLink(this);
        if (j < 0) continue;
        int g = p->LinkFoot(j);
        int f = links[i].foot;
        if (g < 0) continue;
        if (f < 0) {
            // A link held by the line itself rather than one of its feet: the partner's
            // foot goes to the nearest point of the line.
            if (ClassId() != kClassLine) continue;
            VxPoint target;
            p->GetLinkFootPoint(g, target);
            p->MoveLinkFootTo(g, static_cast<VxLine*>(this)->NearestPathPoint(target));
            p->Refresh();
            continue;
        }
        if (IsLinkFootFixed(f) || p->IsLinkFootFree(g)) {
            VxPoint target;
            GetLinkFootPoint(f, target);
            p->MoveLinkFootTo(g, target);
            p->Refresh();
        }
    }
    refreshingLinks_ = false;
}

}  // namespace vx
