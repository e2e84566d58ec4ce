// VxElement: the unit that contains units (combined units, programmed parts, library
// instances), and VxSheet, an element with the sheet flag: one drawing page of a document.
// Children are kept in z-order (index 0 drawn first) and in a name index searched by
// halving; names are unique among the children, compared without regard to case.
#pragma once

#include <memory>
#include <vector>

#include "engine/api/export.h"
#include "engine/model/vx_group.h"
#include "engine/model/vx_list.h"
#include "engine/model/vx_unit.h"

VX_PUBLIC_BEGIN
namespace vx {

class VxUnitGrid;

class VX_PUBLIC VxElement : public VxUnit {
public:
    VxElement(VxDocument* document, bool isSheet = false);
    ~VxElement() override;

    bool IsSheet() const { return (state_ & kStateSheet) != 0; }

    // Children.
    int UnitCount() const { return units_.Count(); }
    // The child at a z-order index, or null.
    VxUnit* UnitAt(int index) const { return units_.At(index); }
    // The child at a z-order index: 0, or 1 (success without object) out of range.
    int GetUnit(int index, VxUnit*& result) const;
    // Makes this element the unit's parent and puts it on top. A unit that already has a
    // parent, the element itself or one of its ancestors is refused (false).
    bool AppendUnit(VxUnit* unit);
    // Takes a child out (not deleted). False when the unit is not a child.
    bool RemoveUnit(VxUnit* unit);
    // Drops every reference to a child that is being destroyed, without repainting.
    void ForgetChild(VxUnit* unit);
    void MoveUnit(int from, int to);
    VxUnit* UnitByName(std::u16string_view name) const;
    // A child's name is about to change: a child a load adopted takes its place in the name
    // index under the name it has now first (see SettleNames).
    void ChildNameChanging(const VxUnit* child) const {
        // A child that waits has a name; one being read has none yet.
        if (pendingNames_ && !child->Name().empty()) SettleNamesFor(child);
        // The first of the changes before the child is sorted in again keeps the name it
        // is sorted under.
        if (renamedChild_ != child && !child->Name().empty()) {
            renamedChild_ = child;
            renamedFrom_ = child->Name();
        }
        // The numbers the names claim are counted again when next asked for.
        if (stemNumbers_ && !namingChild_) ForgetNameNumbers();
    }
    int IndexOfUnit(const VxUnit* unit) const { return units_.IndexOf(unit); }
    // Re-sorts a child in the name index after its name changed; -1 when it is not there.
    int RenameChild(VxUnit* unit);
    // Keeps a non-empty name that no other child bears; else stem + the lowest free number.
    void EnsureUniqueName(VxUnit* unit);
    // Topmost shown child other than except whose hit test at the client point is non-zero.
    // An element of many children asks its grid which children may be there.
    VxUnit* UnitAtPoint(VxIntPoint point, const VxUnit* except) const;
    // The children whose client bounds may meet the rectangle (client pixels), in z-order:
    // every child that lies in it is among them.
    void UnitsNearRect(const VxIntRect& rect, std::vector<VxUnit*>& out) const;
    // What the children's grid hears of them (VxUnit's bounds cache).
    void GridTouched(int32_t slot) const;
    void GridPlaced(int32_t slot, const VxRect& bounds) const;
    const VxUnitList& Units() const { return units_; }
    // A plain grouping: no script members of its own.
    bool IsCombined() const;
    // Empties the element: runs "ondestroy" (not for a sheet in design mode), deletes the
    // children.
    void Clear();

    // Selection of this element's children.
    bool IsInSelection(const VxUnit* unit) const;
    void Select(VxUnit* unit);
    // Selects each of the units that is a child and not selected yet, in their order, as
    // Select does one by one, in one pass over the selection.
    void SelectUnits(const std::vector<VxUnit*>& units);
    void Deselect(VxUnit* unit);
    void ClearSelection();
    // Gives up every child at once, in z-order (bottom first), each without a parent and
    // out of the selection and the groups; the caller owns them. The element is left
    // empty as DeleteChildren leaves it.
    std::vector<VxUnit*> ReleaseChildren();
    const std::vector<VxUnit*>& Selection() const { return selection_.Members(); }
    // The selection group: its members are the selected children, flags kept in step.
    VxSelectionGroup* SelectionGroup() { return &selection_; }

    // Named groups of this element's children.
    // A new group of the units named "group" and the smallest free number; its index.
    int AddGroup(const std::vector<VxUnit*>& units);
    VxGroup* GroupByName(std::u16string_view name) const;
    int GetGroupCount() const { return groups_ ? groups_->Count() : 0; }
    VxGroup* GroupAt(int index) const { return groups_ ? groups_->At(index) : nullptr; }
    // Deletes the group's units from the sheet as one compound change, then the group
    // (the selection group stays, empty). -1138 for a group of another element; -1133 at
    // the first unit that is busy or protected against deletion (those removed before
    // stay removed and the group stays).
    int DeleteGroup(VxGroup* group);

    void FireOnShow();
    void FireOnHide();
    void FireOnMove();
    bool IsLoadedFlag() const { return loaded_; }
    // Links every child to the siblings its stored link text names, then drops the text.
    void ResolveSavedLinks();

    // Unit operations the element replaces.
    int ReadBinaryChild(VxBinaryCursor& cursor) override;
    int ReadXmlChild(const VxXmlNode& node) override;
    void WriteBinaryChildren(VxStringBuffer& buffer) const override;
    void WriteXmlChildren(VxXmlNode& node) const override;
    // The unit's attributes, then "groups" with the group names and one attribute per
    // group with its member names.
    void WriteXmlAttributes(VxXmlNode& node) const override;
    void WriteBinaryAttributes(VxStringBuffer& buffer) const override;
    void Loaded() override;
    int32_t ClassId() const override;
    const char16_t* ClassName() const override;
    int32_t ScriptClassId() const override;
    bool SetName(std::u16string_view name) override;
    // Copies the source through its written form; this element's children go first.
    int Assign(const VxUnit& source) override;
    void Scale(double factor) override;
    void Mirror(int mode, double x, double y) override;
    bool ApplyChange(VxChange& change) override;
    void OffsetBy(double dx, double dy) override;
    void Normalize() override;
    VxRect GetClientBounds() override;
    bool IntersectsRects(const VxIntRect* rects, int count) override;
    VxUnit* NextChild(int& position) const override;
    void MoveToDocument(VxDocument* document) override;
    void InvalidateBoundsCache() override;
    void RunOnLoad() override;
    bool IsBusy() const override;
    int put_Visible(int value) override;
    int Refresh() override;
    int HitTest(VxIntPoint point) override;
    // The size of the snapshot the children are scaled from, rounded (taken now when there
    // is none): a part keeps its own proportion through any resizing. A sheet has none.
    void GetNaturalSize(int32_t& width, int32_t& height) const override;
    // The children shown at the current zoom, in z-order; their shadows with this
    // element's shadow settings.
    void PaintContent(VxGraphics& dc) override;
    void PaintShadow(VxUnit* owner, VxGraphics& dc) override;
    // The frame handles; in select mode 1 the dotted outline (unless the element is a
    // two-terminal part); node handles on the last points of its node lines.
    void PaintHandles(VxGraphics& dc) override;

protected:
    void SelectionChanged();
    // What AppendUnit refuses: no unit, a unit with a parent, the element or one of its
    // ancestors, a sheet.
    bool CanAppend(const VxUnit* unit) const {
        if (unit == nullptr || unit->Parent() != nullptr || IsInside(unit)) return false;
        return (unit->StateBits() & kStateSheet) == 0 || unit->ClassId() != kClassElement;
    }
    // Takes a child that was read (rc 0) into the name index and onto the top, or deletes
    // it and passes the error on.
    int AdoptLoadedChild(VxUnit* child, int rc);
    // Deletes every child (after clearing the selection) and empties the name index.
    void DeleteChildren();
    // Empties what is kept about the children (grid, snapshot, selection, groups, name
    // index and records) before they all go.
    void DropChildRecords();
    // The union of the rotated corner boxes of the unlocked children, in this element's
    // coordinates (all zero without such children).
    VxRect ChildrenBounds() const;
    // Children follow a moved edge: "onresize" lays them out when the element has it (and
    // always for a sheet), otherwise they are scaled from the snapshot to the new bounds.
    void ResizeChildren();
    // Takes the snapshot of the children as they are; -1 (none taken) for a sheet.
    int MakeSnapshot() const;
    // Rebuilds the groups from the stored "groups" value and the values it names.
    void LoadGroups();
    VxGroupList& Groups();
    // False when the snapshot no longer matches the children (count or classes).
    bool ScaleFromSnapshot();

    // Children that a load adopted under names no sibling bears wait here, in adoption
    // order, while the name index is empty; the first use of the index sorts them in at
    // once. They are all different, so they end where adding them one by one would have
    // put them. While the element's children are read, a table by folded name finds a
    // waiting name; once the element has been read (Loaded) the table goes and the
    // children wait on without it until the index is first used.
    class PendingNames;
    // Puts the waiting children into the name index.
    void SettleNames() const;
    void SettleNamesFor(const VxUnit* child) const;
    // No more children wait by the table: they stay as they are until the index is used.
    void CloseNameClaims();
    // A hash of the name without regard to ASCII case (names EqualNoCase finds equal hash
    // alike), or kOddName for a name with a zero unit, which is matched only up to it.
    static constexpr uint64_t kOddName = 0;
    static uint64_t NameHash(std::u16string_view name);

    // The numbers the children's names claim after the stems EnsureUniqueName was asked
    // about, so that a new name costs no pass over the children: a stem's record is made by
    // one pass when first asked for and kept current as children join and leave. A name
    // that changes under the element's eyes drops the records (they are made again).
    class StemNumbers;
    // Counts (delta 1) or uncounts (-1) the numbers a child's name claims.
    void CountNameNumbers(std::u16string_view name, int delta) const;
    void ForgetNameNumbers() const;
    // What VxUnitList::MakeUniqueName gives for the stem, from the records.
    std::u16string UniqueName(std::u16string_view stem) const;

    // The children by name, in the order a sorted VxUnitNameList keeps.
    mutable VxUnitNameIndex unitsByName_;
    // The child whose name changed last and the name it bore before, under which the index
    // still holds it until RenameChild sorts it in again.
    mutable const VxUnit* renamedChild_ = nullptr;
    mutable std::u16string renamedFrom_;
    mutable std::unique_ptr<PendingNames> pendingNames_;
    // Where EnsureUniqueName found a free name for a unit about to join: AppendUnit puts
    // it there without a second search while the index and the name are as they were.
    struct FreeNamePlace {
        const VxUnit* unit = nullptr;
        std::u16string name;
        int position = 0;
        uint64_t changes = 0;
    };
    FreeNamePlace freeName_;
    mutable std::unique_ptr<StemNumbers> stemNumbers_;
    bool namingChild_ = false;
    bool loaded_ = false;
    bool movingGuard_ = false;
    bool resizingGuard_ = false;
    // The children as they were when proportional resizing started: the reference they
    // are scaled from, so that stretching back restores them exactly.
    // A cache of the children's written form: taking it changes nothing of the element.
    mutable std::unique_ptr<VxElement> snapshot_;
    bool hasTimers_ = false;
    // Set once a child that is an element joins, and kept: only an element's after-load
    // step does anything, so the step skips the children of an element that never held one.
    bool elementChildren_ = false;
    void NoteChildClass(const VxUnit* child) {
        if (child->ClassId() == kClassElement) elementChildren_ = true;
    }
    VxUnitList units_;
    // The grid over the children's bounds, made by the first question to an element of many
    // children.
    mutable std::unique_ptr<VxUnitGrid> grid_;
    VxSelectionGroup selection_;
    std::unique_ptr<VxGroupList> groups_;
};

class VX_PUBLIC VxSheet : public VxElement {
public:
    explicit VxSheet(VxDocument* document) : VxElement(document, true) {}

    // Deletes a child through one compound change. -1136 not a child; -1133 busy or
    // protected against deletion.
    int DeleteUnit(VxUnit* unit);
    // Links two children at named feet. -1136 when either is not a child.
    int SetLink(VxUnit* a, VxUnit* b, const char16_t* footA, const char16_t* footB);
    // The unit under a sheet point (converted to client pixels).
    VxUnit* UnitAtPointCom(double x, double y, const VxUnit* except) const;
};

}  // namespace vx
VX_PUBLIC_END
