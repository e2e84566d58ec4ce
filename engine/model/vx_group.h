// VxGroup: a named set of units of one sheet that moves, measures and orders as one while
// its members stay children of their sheet; VxSelectionGroup: the unnamed group of a
// sheet's selected units, which keeps their selected flags in step; VxGroupList: the named
// groups of one sheet, with their naming rule and their form in files.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/api/export.h"
#include "engine/control/vx_errors.h"
#include "engine/model/vx_unit.h"

VX_PUBLIC_BEGIN
namespace vx {

class VxGroupList;

class VX_PUBLIC VxGroup : public VxUnit {
public:
    // owner: the list that keeps group names unique (null for the selection group).
    VxGroup(VxDocument* document, VxElement* sheet, VxGroupList* owner = nullptr);
    ~VxGroup() override;

    const std::vector<VxUnit*>& Members() const { return members_; }
    virtual void Add(VxUnit* unit);
    virtual void RemoveAt(int index);
    virtual void Clear();
    int GetUnitCount() const { return static_cast<int>(members_.size()); }
    // -1111 and null outside the members.
    int GetUnitAt(int index, VxUnit*& unit) const;
    int IndexOfUnit(const VxUnit* unit) const;
    // Drops a unit that leaves the sheet (or is destroyed) without touching its flags; a
    // group left empty clears its own selected flag. Every entry of the unit goes; the
    // number of entries taken out is returned.
    size_t ForgetMember(const VxUnit* unit);
    // Mode 0: by left edge, then upper edge; mode 1: upper edge, then left edge. The upper
    // edge is the bottom, descending, when the document's y axis points up. Other modes do
    // nothing.
    void Sort(int mode);

    const char16_t* ClassName() const override { return u"group"; }
    int32_t ScriptClassId() const override;
    // Ignored when the sheet has another group of that name; true when the name was taken.
    bool SetName(std::u16string_view name) override;
    void OffsetBy(double dx, double dy) override;
    void Normalize() override;
    // The union of the members' bounds; all zero without members.
    void GetBounds(VxRect& bounds) const override;
    VxUnit* NextChild(int& position) const override;
    // The group alone: its members move as children of their sheet.
    void MoveToDocument(VxDocument* document) override;
    int get_Left(double& value) const override;
    int get_Top(double& value) const override;
    int get_Width(double& value) const override;
    int get_Height(double& value) const override;
    int put_Left(double value) override;
    int put_Top(double value) override;
    // One compound change: every member moves by (x - left, y - top).
    int MoveTo(double x, double y) override;
    int MoveBy(double dx, double dy) override;

protected:
    std::vector<VxUnit*> members_;
    VxGroupList* owner_;
};

class VxSelectionGroup : public VxGroup {
public:
    VxSelectionGroup(VxDocument* document, VxElement* sheet) : VxGroup(document, sheet) {}
    void Add(VxUnit* unit) override;
    void RemoveAt(int index) override;
    void Clear() override;
    // The hit code of the topmost shown member hit at the point, else 0.
    int HitTest(VxIntPoint point) override;
};

class VX_PUBLIC VxGroupList {
public:
    VxGroupList(VxDocument* document, VxElement* sheet) : document_(document), sheet_(sheet) {}

    int Count() const { return static_cast<int>(groups_.size()); }
    VxGroup* At(int index) const;
    // A new group of the units, named "group" and the smallest free number; its index.
    int AddGroup(const std::vector<VxUnit*>& units);
    VxGroup* GroupByName(std::u16string_view name) const;
    // Deletes the group's member units from the sheet as one compound change, then the
    // group. -1138 for a group of another list; -1133 at the first member that is busy
    // or protected against deletion (the group then stays, without the removed members).
    int DeleteGroup(VxGroup* group);
    // A unit leaving the sheet leaves every group.
    void ForgetUnit(VxUnit* unit);
    // A group of that name holding the units, appended; null when the name is empty or
    // taken (nothing is added then).
    VxGroup* AddNamedGroup(std::u16string_view name, const std::vector<VxUnit*>& units);
    void Clear() { groups_.clear(); }

    // Files: "groups" holds the group names joined by ","; each group then has a value
    // of its member names joined by ",".
    std::u16string NamesText() const;
    static std::u16string MembersText(const VxGroup& group);
    // Rebuilds the groups from those texts. A listed group without a value is skipped; a
    // group naming a unit the sheet does not hold is dropped.
    void Load(std::u16string_view names, const std::function<const std::u16string*(std::u16string_view)>& valueOf);
    // The list and its groups belong to another document (VxUnit::MoveToDocument).
    void MoveToDocument(VxDocument* document);

private:
    VxDocument* document_;
    VxElement* sheet_;
    std::vector<std::unique_ptr<VxGroup>> groups_;
};

}  // namespace vx
VX_PUBLIC_END
