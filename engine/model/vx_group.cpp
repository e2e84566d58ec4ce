// Groups of units of one sheet, the selection group and the named groups of a sheet.
#include "engine/model/vx_group.h"

#include <algorithm>

#include "engine/control/vx_errors.h"
#include "engine/control/vx_notifications.h"
#include "engine/document/vx_commit.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/script/vx_script_class.h"
#include "engine/script/vx_script_value.h"

namespace vx {

namespace {

// Handles sets of units that are moved, measured and sorted as one block while their sheet goes on
// holding them, so a group keeps plain pointers and frees none of its members. The edge getters
// and setters rest on GetBounds, and the moves end in MoveTo, which sends one offset change per
// member inside a single commit. The selection group adds flag keeping on top of the same member
// list. The group list owns the named groups and keeps their names distinct without regard to
// case. A unit's own count of group entries, raised in Add, lets ForgetUnit skip units that are in
// no named group.
bool SameNameNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    // A view need not end in a null character, while VxCompareNames is given plain pointers, so
    // both names are copied into strings first.
    std::u16string x(a), y(b);
    return VxCompareNames(x.c_str(), y.c_str()) == 0;
}

// The comma-separated items of a text.
std::vector<std::u16string_view> SplitCommas(std::u16string_view text) {
    std::vector<std::u16string_view> items;
    size_t start = 0;
    // The test is <= so that a text ending in a comma still yields its last, empty item: "a," has
    // size 2, and the second round starts at 2 and adds "". An empty text gives one empty item,
    // not none, which is why Load tests for empty texts before it splits.
    while (start <= text.size()) {
        size_t comma = text.find(u',', start);
        if (comma == std::u16string_view::npos) comma = text.size();
        items.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return items;
}

}  // namespace

VxGroup::VxGroup(VxDocument* document, VxElement* sheet, VxGroupList* owner) : VxUnit(document), owner_(owner) {
    isGroup_ = true;
    parent_ = sheet;
}

VxGroup::~VxGroup() {
    // Only the pointers go; the units belong to the sheet.
    members_.clear();
    // A group is no child of its sheet: the unit base must not ask the sheet to forget it.
    parent_ = nullptr;
}

size_t VxGroup::ForgetMember(const VxUnit* unit) {
    const size_t before = members_.size();
    members_.erase(std::remove(members_.begin(), members_.end(), unit), members_.end());
    if (members_.empty()) state_ &= static_cast<uint8_t>(~kStateSelected);
    return before - members_.size();
}

int32_t VxGroup::ScriptClassId() const { return kVxClassGroup; }

void VxGroup::Add(VxUnit* unit) {
    if (unit == nullptr) return;
    // Only groups of a list count; the selection group has no owner and leaves the counter alone.
    // The counter stops at its maximum, since a wrap to 0 would make ForgetUnit return early and
    // leave pointers to the unit behind.
    if (owner_ != nullptr && unit->groupEntries_ != UINT32_MAX) ++unit->groupEntries_;
    members_.push_back(unit);
}

// Takes out one entry, not every entry of that unit, and leaves the unit's entry counter as it is.
// The counter may therefore be too high, which costs ForgetUnit only a needless search.
void VxGroup::RemoveAt(int index) {
    if (index >= 0 && index < GetUnitCount()) members_.erase(members_.begin() + index);
}

void VxGroup::Clear() { members_.clear(); }

int VxGroup::GetUnitAt(int index, VxUnit*& unit) const {
    unit = nullptr;
    if (index < 0 || index >= GetUnitCount()) return kErrIndexOutOfRange;
    unit = members_[index];
    return 0;
}

int VxGroup::IndexOfUnit(const VxUnit* unit) const {
    auto it = std::find(members_.begin(), members_.end(), unit);
    return it == members_.end() ? -1 : static_cast<int>(it - members_.begin());
}

void VxGroup::Sort(int mode) {
    if (mode != 0 && mode != 1) return;
    const bool yUp = document_ != nullptr && document_->Coordinate() == 1;
    // Negating the bottom edge lets one ascending comparison serve both axis directions. With y
    // up, bottoms 50 and 20 become -50 and -20, so the unit at 50 comes first.
    auto upper = [yUp](const VxUnit* u) { return yUp ? -u->Bottom() : u->Top(); };
    // The sort is stable: units with equal left and upper edges keep their earlier order.
    std::stable_sort(members_.begin(), members_.end(), [&](const VxUnit* a, const VxUnit* b) {
        if (mode == 0)
            return a->Left() != b->Left() ? a->Left() < b->Left() : upper(a) < upper(b);
        return upper(a) != upper(b) ? upper(a) < upper(b) : a->Left() < b->Left();
    });
}

namespace {

// Groups are saved as attributes of their sheet named by the group: a name the sheet
// reads as one of its own attributes (or "groups") would overwrite that attribute.
bool ClaimedBySheet(std::u16string_view name) {
    if (EqualNoCase(name, u"groups")) return true;
    // The name is tried on a throwaway element without a document, so the real sheet's attributes
    // stay untouched. Any result other than kErrUnknownNode means that the name is already an
    // attribute.
    VxElement probe(nullptr);
    return probe.ReadXmlAttribute(name, u"") != kErrUnknownNode;
}

}  // namespace

bool VxGroup::SetName(std::u16string_view name) {
    if (name.empty() || name.size() > kVxMaxNameLength || ClaimedBySheet(name)) return false;
    if (owner_ != nullptr) {
        VxGroup* other = owner_->GroupByName(name);
        // Finding this group itself is no clash, so a name can be changed in letter case alone.
        if (other != nullptr && other != this) return false;
    }
    StoreName(name);
    if (document_ != nullptr) {
        document_->SetModified();
        document_->Notify(kNotifyUnitRenamed, 0, this);
    }
    return true;
}

void VxGroup::OffsetBy(double dx, double dy) {
    for (VxUnit* u : members_) u->OffsetBy(dx, dy);
    VxUnit::OffsetBy(dx, dy);
}

void VxGroup::Normalize() {
    for (VxUnit* u : members_) u->Normalize();
    VxUnit::Normalize();
}

void VxGroup::GetBounds(VxRect& bounds) const {
    bounds = VxRect{0, 0, 0, 0};
    for (size_t i = 0; i < members_.size(); ++i) {
        VxRect r;
        members_[i]->GetBounds(r);
        // The first member replaces the zero rectangle instead of being joined to it. Otherwise a
        // single member spanning 10 to 20 would be measured as 0 to 20.
        if (i == 0)
            bounds = r;
        else
            bounds.Union(r);
    }
}

void VxGroup::MoveToDocument(VxDocument* document) { document_ = document; }

// The position is the caller's cursor: it starts at 0, moves on by one with each unit returned and
// stays put once null is returned.
VxUnit* VxGroup::NextChild(int& position) const {
    if (position < 0 || position >= GetUnitCount()) return nullptr;
    return members_[position++];
}

int VxGroup::get_Left(double& value) const {
    VxRect r;
    GetBounds(r);
    value = r.left;
    return 0;
}

int VxGroup::get_Top(double& value) const {
    VxRect r;
    GetBounds(r);
    value = r.top;
    return 0;
}

int VxGroup::get_Width(double& value) const {
    VxRect r;
    GetBounds(r);
    value = r.right - r.left;
    return 0;
}

int VxGroup::get_Height(double& value) const {
    VxRect r;
    GetBounds(r);
    value = r.bottom - r.top;
    return 0;
}

// Passing the present top back to MoveTo makes dy 0, so only the horizontal position changes;
// put_Top does the reverse.
int VxGroup::put_Left(double value) {
    VxRect r;
    GetBounds(r);
    return MoveTo(value, r.top);
}

int VxGroup::put_Top(double value) {
    VxRect r;
    GetBounds(r);
    return MoveTo(r.left, value);
}

int VxGroup::MoveTo(double x, double y) {
    // An empty group has zero bounds and nothing to shift, so the call succeeds without opening a
    // commit.
    if (members_.empty()) return 0;
    VxRect r;
    GetBounds(r);
    // The shift is worked out once, before any member moves, because the bounds change as members
    // move. With the left edge at 10, MoveTo(30, r.top) gives dx 20 and dy 0 for every member.
    const double dx = x - r.left, dy = y - r.top;
    // One update: the host hears of the move once, when it is complete.
    VxCommit commit(document_, true);
    // A copy: a host callback inside the hub may change the members.
    const std::vector<VxUnit*> members = members_;
    for (VxUnit* u : members) Notify(VxChange(u, kChangeOffset, 0, dx, dy));
    commit.Push();
    return 0;
}

int VxGroup::MoveBy(double dx, double dy) {
    VxRect r;
    GetBounds(r);
    return MoveTo(r.left + dx, r.top + dy);
}

// --- selection group ---------------------------------------------------------------------

void VxSelectionGroup::Add(VxUnit* unit) {
    if (unit == nullptr) return;
    // The unit's flag and the group's own flag are both set here; RemoveAt and Clear undo them, so
    // units should enter and leave the selection through these overrides.
    unit->SetSelected(true);
    state_ |= kStateSelected;
    VxGroup::Add(unit);
}

void VxSelectionGroup::RemoveAt(int index) {
    // The range is tested here as well as in the base method, since the member is read before the
    // base method runs.
    if (index < 0 || index >= GetUnitCount()) return;
    members_[index]->SetSelected(false);
    VxGroup::RemoveAt(index);
    if (members_.empty()) state_ &= static_cast<uint8_t>(~kStateSelected);
}

void VxSelectionGroup::Clear() {
    state_ &= static_cast<uint8_t>(~kStateSelected);
    // The flags are cleared while the list still holds the units; after the base Clear they could
    // no longer be reached.
    for (VxUnit* u : members_) u->SetSelected(false);
    VxGroup::Clear();
}

int VxSelectionGroup::HitTest(VxIntPoint point) {
    // Members are tried from the last to the first, so where two overlap the later entry answers.
    for (auto it = members_.rbegin(); it != members_.rend(); ++it) {
        if (!(*it)->IsShown()) continue;
        if (int code = (*it)->HitTest(point); code != 0) return code;
    }
    return 0;
}

// --- named groups of a sheet ---------------------------------------------------------------

VxGroup* VxGroupList::At(int index) const {
    return index >= 0 && index < Count() ? groups_[index].get() : nullptr;
}

int VxGroupList::AddGroup(const std::vector<VxUnit*>& units) {
    auto group = std::make_unique<VxGroup>(document_, sheet_, this);
    // Counts up from 1 until a name is free: with "group1" and "group3" present, the new group
    // becomes "group2". Letter case is ignored, so "GROUP1" also takes the number 1.
    for (int n = 1;; ++n) {
        std::u16string name = u"group";
        for (char c : std::to_string(n)) name += static_cast<char16_t>(c);
        if (GroupByName(name) == nullptr) {
            group->StoreName(name);
            break;
        }
    }
    for (VxUnit* u : units) group->Add(u);
    groups_.push_back(std::move(group));
    if (document_ != nullptr) document_->SetModified();
    return Count() - 1;
}

VxGroup* VxGroupList::GroupByName(std::u16string_view name) const {
    for (const auto& g : groups_)
        if (SameNameNoCase(g->Name(), name)) return g.get();
    return nullptr;
}

int VxGroupList::DeleteGroup(VxGroup* group) {
    // Compares addresses only, so a null pointer or a group of another list is turned down without
    // being read.
    auto it = std::find_if(groups_.begin(), groups_.end(), [group](const auto& g) { return g.get() == group; });
    if (it == groups_.end()) return kErrNoUnitInGroup;
    auto* sheet = dynamic_cast<VxSheet*>(sheet_);
    int rc = 0;
    VxCommit commit(document_);
    // Takes the front member each time, because ForgetUnit shortens the list during the loop; an
    // index or iterator into it would not stay valid.
    while (group->GetUnitCount() > 0) {
        VxUnit* unit = group->Members().front();
        if (unit->IsBusy() || (unit->GetProtect() & kProtectNoDelete) || sheet == nullptr) {
            rc = kErrUnitBusy;
            break;
        }
        // The unit leaves every group of the list before the sheet deletes it, so no group is left
        // holding a pointer to a deleted unit.
        ForgetUnit(unit);
        if (sheet->DeleteUnit(unit) != 0) {
            rc = kErrUnitBusy;
            break;
        }
    }
    // The members removed before a busy one stay removed, as one undo step.
    commit.Push();
    if (rc != 0) return rc;
    groups_.erase(std::find_if(groups_.begin(), groups_.end(), [group](const auto& g) { return g.get() == group; }));
    if (document_ != nullptr) document_->SetModified();
    return 0;
}

void VxGroupList::MoveToDocument(VxDocument* document) {
    document_ = document;
    for (const auto& g : groups_) g->MoveToDocument(document);
}

void VxGroupList::ForgetUnit(VxUnit* unit) {
    if (unit == nullptr || unit->groupEntries_ == 0) return;
    for (const auto& g : groups_) {
        const size_t removed = g->ForgetMember(unit);
        // The subtraction is capped at the counter's value, so the unsigned counter ends at 0 at
        // the lowest and cannot wrap.
        unit->groupEntries_ -= static_cast<uint32_t>(std::min<size_t>(removed, unit->groupEntries_));
    }
}

// Unlike AddGroup, this does not mark the document as modified, which suits Load: rebuilding
// groups from a file is not an edit.
VxGroup* VxGroupList::AddNamedGroup(std::u16string_view name, const std::vector<VxUnit*>& units) {
    if (name.empty() || GroupByName(name) != nullptr) return nullptr;
    auto group = std::make_unique<VxGroup>(document_, sheet_, this);
    group->StoreName(name);
    for (VxUnit* u : units) group->Add(u);
    groups_.push_back(std::move(group));
    // The list keeps ownership. The address stays good when the vector grows, since only the
    // owning pointers are moved.
    return groups_.back().get();
}

std::u16string VxGroupList::NamesText() const {
    std::u16string text;
    for (const auto& g : groups_) {
        if (!text.empty()) text += u',';
        text += g->Name();
    }
    return text;
}

std::u16string VxGroupList::MembersText(const VxGroup& group) {
    std::u16string text;
    for (const VxUnit* u : group.Members()) {
        if (!text.empty()) text += u',';
        text += u->Name();
    }
    return text;
}

// Reads back what NamesText and MembersText write. With names "a,b", where "a" has "u1,u2" and "b"
// has "u1,u9", a sheet without u9 gets only group "a".
void VxGroupList::Load(std::u16string_view names,
                       const std::function<const std::u16string*(std::u16string_view)>& valueOf) {
    if (names.empty()) return;
    for (std::u16string_view name : SplitCommas(names)) {
        const std::u16string* value = valueOf(name);
        if (value == nullptr || name.empty()) continue;
        std::vector<VxUnit*> units;
        bool complete = true;
        // An empty value is a group without members and is kept. Splitting it would give one empty
        // name to look up.
        if (!value->empty()) {
            for (std::u16string_view member : SplitCommas(*value)) {
                VxUnit* unit = sheet_ != nullptr ? sheet_->UnitByName(member) : nullptr;
                if (unit == nullptr) {
                    complete = false;
                    break;
                }
                units.push_back(unit);
            }
        }
        // Units are collected first and the group is made last, so a dropped group never raises
        // its units' entry counters. Of two groups with the same name the first one stays, since
        // AddNamedGroup refuses the second.
        if (complete) AddNamedGroup(name, units);
    }
}

}  // namespace vx
