// VxUnit: the base of everything placed on a sheet (texts, shapes, lines, elements,
// sheets, groups, the page). Holds bounds, rotation, name, state and protect bits, the
// common attributes, links, the script tables and the owning document and parent.
//
// Coordinates: bounds, origin and points are doubles in sheet coordinates. A unit is drawn
// rotated by its angle about its origin; a child keeps sheet coordinates too and the
// rotations of all its ancestors apply on top of its own. "Local" coordinates are sheet
// coordinates before the rotations of the unit and its ancestors.
//
// The virtual operations keep one order for every unit class (reading and writing,
// painting, hit testing, change application, then the automation members).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "engine/api/export.h"
#include "engine/model/vx_change.h"
#include "engine/model/vx_geometry.h"
#include "engine/model/vx_sparse_text.h"

VX_PUBLIC_BEGIN
namespace vx {

enum class VxAttr : uint8_t;  // vx_name_index.h

class VxDocument;
class VxElement;
class VxOwnedList;
class VxStringBuffer;
class VxXmlNode;       // XML node tree
class VxBinaryCursor;  // reading position in the binary document form
class VxGraphics;      // drawing device
class VxScriptValue;   // named script value

inline constexpr size_t kVxMaxNameLength = 32;

// Class ids.
enum VxClassId : int32_t {
    kClassPage = -1,
    kClassUnit = 0,  // also the selection group
    kClassText = 1,
    kClassShape = 3,
    kClassLine = 6,
    kClassElement = 99,  // elements and sheets
};

// State bits.
enum VxStateBits : uint8_t {
    kStateDisabled = 0x01,
    kStateSelected = 0x02,
    kStateHidden = 0x04,
    kStateLocked = 0x08,
    kStateSheet = 0x10,
};

// Protect bits (0..1023).
enum VxProtectBits : uint16_t {
    kProtectNoMoveX = 0x001,
    kProtectNoMoveY = 0x002,
    kProtectFixedWidth = 0x004,
    kProtectFixedHeight = 0x008,
    kProtectNoDelete = 0x010,
    kProtectNoMirror = 0x020,
    kProtectNoRotate = 0x040,
    kProtectKeepRatio = 0x080,
    kProtectLinkedMove = 0x100,
    kProtectFixedSize = 0x200,
};

class VxUnit;

// The steps that take a unit's local points to client pixels (its rotations and its
// containers', a fixed-size container's shift, the document's view), gathered once so that
// many points can be moved without walking the containers again for each. A point moved
// here gets exactly the value LocalToClient gives it. Valid while the units' geometry and
// the view stay as they were.
class VX_PUBLIC VxClientTransform {
public:
    explicit VxClientTransform(const VxUnit& unit);

    void Apply(VxPoint* points, int n) const;
    VxPoint Apply(VxPoint p) const {
        Apply(&p, 1);
        return p;
    }
    // Appends what the steps compute with (their kinds, the rotations' angles, origins and
    // sines, the view's zoom, range, scroll and y direction, a fixed unit's shift): two
    // transforms that append the same values move every point alike.
    void AppendKey(std::vector<double>& key) const;

    // One operation on a point, in the order LocalToClient applies them.
    struct Step {
        enum class Kind : uint8_t { Rotate, RotateBack, ToClient, FixedShift };
        Kind kind = Kind::Rotate;
        bool up = false;                  // FixedShift: the document's y axis points up
        const VxUnit* unit = nullptr;     // Rotate, RotateBack
        const VxDocument* doc = nullptr;  // ToClient
        VxPoint sheet, client;            // FixedShift: the fixed unit's origin on the sheet and in pixels
    };

private:
    std::vector<Step> steps_;
};

class VX_PUBLIC VxUnit {
public:
    explicit VxUnit(VxDocument* document);
    VxUnit(const VxUnit&) = delete;
    VxUnit& operator=(const VxUnit&) = delete;

    // Units of one size share blocks (vx_unit_memory.cpp): a unit takes a room its size
    // freed or the next one of its size's newest block, and a block goes back to the heap
    // with its last unit. A unit starts on 16 bytes, as a heap block does; a unit class
    // aligned further takes a heap block of its own. Under AddressSanitizer every unit is a
    // heap block of its own.
    static void* operator new(std::size_t size);
    static void operator delete(void* unit, std::size_t size) noexcept;
    static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
    static void operator delete(void* unit, std::size_t, std::align_val_t align) noexcept {
        ::operator delete(unit, align);
    }
    // A unit made in memory of the caller's, which ends it by calling its destructor.
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void*, void*) noexcept {}

    // --- reading and writing (files) ---------------------------------------------------
    // One field of the binary attribute run, its tag already read and the cursor at its
    // payload: 0, kErrUnknownNode for a tag that no class of the unit reads, or
    // kErrReadFileFail for a payload cut short (the cursor then stands inside the field).
    // A class reads its own tags and hands the others to its base: one virtual call per
    // field, the tag read once.
    virtual int ReadBinaryField(uint16_t tag, VxBinaryCursor& cursor);
    // The record's attribute run: its fields up to the zero unit that ends it (the cursor
    // left on that zero) or the end of the data; 0 or the first field's failing code. The
    // base reads field by field through ReadBinaryField; a class whose field reader is
    // final reads the run in one loop, every field's case inline.
    virtual int ReadBinaryFields(VxBinaryCursor& cursor);
    // One whole field, tag included; the cursor is unchanged when it fails.
    int ReadBinaryAttribute(VxBinaryCursor& cursor);
    // One attribute of the unit's XML node: its name is looked up once (VxAttributeByName)
    // and the attribute handed down the class chain. kErrUnknownNode for a name no class
    // of the unit reads.
    int ReadXmlAttribute(std::u16string_view name, std::u16string_view value);
    // Each class reads the attributes it knows and hands the others to its base.
    virtual int ReadXmlAttribute(VxAttr attr, std::u16string_view value);
    virtual void WriteBinaryAttributes(VxStringBuffer& buffer) const;
    virtual void WriteXmlAttributes(VxXmlNode& node) const;
    virtual int ReadBinaryChild(VxBinaryCursor& cursor);
    virtual int ReadXmlChild(const VxXmlNode& node);
    virtual void WriteBinaryChildren(VxStringBuffer& buffer) const;
    virtual void WriteXmlChildren(VxXmlNode& node) const;
    virtual bool HasHandles() const;
    virtual void PaintContent(VxGraphics& dc);
    virtual ~VxUnit();
    virtual void Loaded();
    virtual int32_t ClassId() const;
    virtual const char16_t* ClassName() const;
    virtual int32_t ScriptClassId() const;
    // Renames unless a sibling (this unit included) bears the name without regard to case.
    // Returns true when the name was taken.
    virtual bool SetName(std::u16string_view name);
    // Copies a unit of the same class. 0 or -1133 for a busy unit.
    virtual int Assign(const VxUnit& source);
    virtual void PaintHandles(VxGraphics& dc);
    // The cursor number for the client point (0 off the unit); sets the edit tool. hit is
    // the HitTest code, -1 to have it computed (and written back).
    virtual int GetHandleCursor(int flags, VxIntPoint point, int& tool, int& hit);
    // Part code under a client point: 0 none, 1 the body, 10..17 frame handles.
    virtual int HitTest(VxIntPoint point);
    // Scales the bounds about the origin; no notification, no cache reset.
    virtual void Scale(double factor);
    virtual void Mirror(int mode, double x, double y);
    // Applies one change and rewrites the record into its inverse. False: nothing changed.
    virtual bool ApplyChange(VxChange& change);
    virtual bool IsNormalized() const;
    virtual void RefreshLinks();
    virtual void PaintShadow(VxUnit* owner, VxGraphics& dc);
    virtual void Paint(VxGraphics& dc);
    virtual void SetEnabledState(bool enabled);
    virtual bool SetSelected(bool selected);
    virtual bool SetVisibleState(bool visible);
    virtual bool SetLockedState(bool locked);
    // Translates bounds and origin in sheet coordinates.
    virtual void OffsetBy(double dx, double dy);
    // direction 1 horizontal, 2 vertical, other: true.
    virtual bool CanResize(int direction) const;
    virtual void Normalize();
    virtual VxRect GetClientBounds();
    virtual int Touches(double left, double top, double right, double bottom, bool& result);
    virtual bool IntersectsRects(const VxIntRect* rects, int count);
    // The top ancestor: an element starts from itself, other units from their parent.
    virtual VxElement* GetSheet() const;
    virtual VxUnit* NextChild(int& position) const;
    // The unit and everything it owns (children, labels, groups, line icons) belong to
    // another document from now on: a load that read them into a trial document hands
    // them to the document it loads.
    virtual void MoveToDocument(VxDocument* document);
    virtual void InvalidateBoundsCache();
    virtual int LinkFootCount() const;
    virtual bool IsLinkFootFree(int foot) const;
    virtual bool IsLinkFootFixed(int foot) const;
    virtual bool GetLinkFootPoint(int foot, VxPoint& point);
    virtual void MoveLinkFootTo(int foot, VxPoint point);
    virtual std::u16string LinkFootName(int foot) const;
    virtual void GetNaturalSize(int32_t& width, int32_t& height) const;
    virtual void RunOnLoad();
    virtual bool IsBusy() const;
    virtual uint16_t GetProtect() const;
    virtual bool IsSelected() const;
    virtual bool IsVisible() const;
    virtual bool IsLocked() const;
    virtual void GetBounds(VxRect& bounds) const;

    // --- automation members of IUnit: 0 or a negative engine error code --------------
    virtual int get_Angle(double& value) const;
    virtual int put_Angle(double value);
    virtual int get_XOrigin(double& value) const;
    virtual int get_YOrigin(double& value) const;
    // Automation SetOrigin: sends change 58.
    virtual int put_Origin(double x, double y);
    virtual int get_Left(double& value) const;
    virtual int put_Left(double value);
    virtual int get_Top(double& value) const;
    virtual int put_Top(double value);
    virtual int get_Width(double& value) const;
    virtual int put_Width(double value);
    virtual int get_Height(double& value) const;
    virtual int put_Height(double value);
    virtual int get_Right(double& value) const;
    virtual int get_Bottom(double& value) const;
    virtual int get_Visible(bool& value) const;
    virtual int put_Visible(int value);
    virtual int get_Enabled(bool& value) const;
    virtual int put_Enabled(int value);
    virtual int get_Id(int32_t& value) const;
    virtual int put_Id(int32_t value);
    virtual int get_Tag(int32_t& value) const;
    virtual int put_Tag(int32_t value);
    virtual int get_Cursor(int16_t& value) const;
    virtual int put_Cursor(int16_t value);
    virtual int get_Locked(bool& value) const;
    virtual int put_Locked(int value);
    virtual int get_ClassId(int32_t& value) const;
    virtual int get_ShowHint(bool& value) const;
    virtual int put_ShowHint(int value);
    virtual int get_Protect(int32_t& value) const;
    virtual int put_Protect(int32_t value);
    virtual int BringToFront(bool toTop);
    virtual int SendToBack(bool toBottom);
    virtual int ClientToLocalPoint(VxPoint& point);
    virtual int LocalToClientPoint(VxPoint& point);
    virtual int HasProperty(std::u16string_view name, bool& result) const;
    virtual int MoveTo(double x, double y);
    virtual int MoveBy(double dx, double dy);
    virtual int PaintTo(VxGraphics& dc);
    virtual int PaintIn(VxGraphics& dc, int32_t width, int32_t height);
    virtual int Refresh();
    virtual int get_Printable(bool& value) const;
    virtual int put_Printable(int value);
    virtual int get_SelectMode(int32_t& value) const;
    virtual int put_SelectMode(int32_t value);
    virtual int get_Alpha(int32_t& value) const;
    virtual int put_Alpha(int32_t value);
    virtual int SaveToBuffer(std::u16string& result);
    virtual int get_ZoomMin(double& value) const;
    virtual int put_ZoomMin(double value);
    virtual int get_ZoomMax(double& value) const;
    virtual int put_ZoomMax(double value);
    virtual int get_ShadowVisible(bool& value) const;
    virtual int put_ShadowVisible(int value);
    virtual int get_ShadowOffsetX(double& value) const;
    virtual int put_ShadowOffsetX(double value);
    virtual int get_ShadowOffsetY(double& value) const;
    virtual int put_ShadowOffsetY(double value);
    virtual int get_ShadowAlpha(int32_t& value) const;
    virtual int put_ShadowAlpha(int32_t value);
    virtual int get_ShadowColor(int32_t& value) const;
    virtual int put_ShadowColor(int32_t value);
    virtual int get_Links(int index, VxUnit*& result) const;
    virtual int get_LinkFoots(int index, std::u16string& result) const;
    virtual int Contains(double x, double y, bool& result);

    // --- non-virtual operations -------------------------------------------------------
    // The unit's automation object (its wrapper for hosts), made on first use by the
    // control layer and handed to VxSetAutomationRelease's routine when the unit goes.
    void* AutomationObject() const { return extras_ ? extras_->automation : nullptr; }
    void SetAutomationObject(void* object) {
        if (object != nullptr || extras_) MakeExtras().automation = object;
    }
    VxDocument* Document() const { return document_; }
    VxElement* Parent() const { return parent_; }
    // Set by the element that takes the unit in or lets it go.
    void SetParent(VxElement* parent) { parent_ = parent; }
    // A label text belongs to the filled unit that shows it rather than to an element:
    // the owner's rotation applies to it and its sheet is the owner's.
    VxUnit* LabelOwner() const { return extras_ ? extras_->labelOwner : nullptr; }
    void SetLabelOwner(VxUnit* owner) {
        if (owner != nullptr || extras_) MakeExtras().labelOwner = owner;
    }
    // The unit this one lies in: the parent element, else the label's owner.
    VxUnit* Container() const;
    const std::u16string& Name() const { return name_; }
    const std::u16string& Type() const { return type_.str(); }
    void SetType(std::u16string_view type);
    // Stores the name without the sibling check (readers, the element's naming rule);
    // longer names are cut to 32 characters.
    void StoreName(std::u16string_view name);
    // The unit is the container or lies somewhere below it.
    bool IsInside(const VxUnit* container) const;

    double Left() const { return left_; }
    double Top() const { return top_; }
    double Right() const { return right_; }
    double Bottom() const { return bottom_; }
    double XOrigin() const { return xOrigin_; }
    double YOrigin() const { return yOrigin_; }
    double Angle() const { return angle_; }
    uint8_t StateBits() const { return state_; }
    uint8_t Alpha() const { return alpha_; }
    const std::u16string& Description() const { return description_.str(); }
    const std::u16string& Hint() const { return hint_.str(); }

    void LocalToSheet(VxPoint& point) const;
    void LocalToSheetN(VxPoint* points, int n) const;
    void SheetToLocal(VxPoint& point) const;
    void LocalToClient(VxPoint* points, int n) const;
    void ClientToLocal(VxPoint* points, int n) const;
    // One point, by value.
    VxPoint ClientToLocal(VxPoint point) const;
    double ZoomLength(double length) const;
    double UnzoomLength(double length) const;
    // Stores the bounds without notification. Non-finite values are refused (false).
    bool SetRect(double left, double top, double right, double bottom);
    // Left-top, right-top, right-bottom, left-bottom. Returns 4.
    int GetCorners(VxPoint* points) const;
    void UpdateAngleCache();
    // Shown at the current zoom (and visibility rules of the active sheet).
    bool IsShown() const;
    // Sets or clears the hidden bit alone, without repainting: painting shows a hidden unit
    // for the duration of one paint this way.
    void StoreHidden(bool hidden) {
        state_ = hidden ? static_cast<uint8_t>(state_ | kStateHidden) : static_cast<uint8_t>(state_ & ~kStateHidden);
    }
    // The selection handle under a local point, t the tolerance in local units (see HitTest).
    int HandleAt(VxPoint point, double t) const;
    void Invalidate(bool erase);
    // Moves the rotation origin while the rotated unit stays in place.
    void SetOrigin(double x, double y);
    // One change group: move of the top-left corner, then width and height.
    int SetBounds(double left, double top, double width, double height);
    void SetDescription(std::u16string_view text);
    void SetHint(std::u16string_view text);
    void NotifyLinkChanged();
    void SetBusy(bool raise);
    VxPoint GetCenter() const;
    // Painting helpers: the bounding box of the rectangle's corners after LocalToSheet;
    // where the segment from a client point to the unit's centre meets the unit's region
    // (false when the point lies inside or the unit has no region).
    void RotateRect(VxRect& rect) const;
    bool OutlinePointToward(VxIntPoint point, VxPoint& out);

    // Links (units this unit is linked to, with this unit's foot for each link).
    int LinkCount() const { return extras_ ? static_cast<int>(extras_->links.size()) : 0; }
    VxUnit* LinkedUnit(int index) const;
    int LinkFoot(int index) const;
    int IndexOfLink(const VxUnit* partner) const;
    void AddLink(VxUnit* partner, int foot);
    void RemoveLinkAt(int index);
    void ClearLinks();
    // Removes every link on both sides without change records (same as ClearLinks).
    void UnlinkAll() { ClearLinks(); }
    // The first foot whose name equals the name without regard to case, or -1.
    int FindLinkFoot(std::u16string_view name) const;
    // Whether the edit tools may drag the unit away from the units it is linked to.
    bool CanMoveWithLinks() const;

    // Files (unit attributes in XML and binary form).
    void WriteXml(VxXmlNode& node) const;
    int LoadFromXml(const VxXmlNode& node);
    void WriteBinary(VxStringBuffer& buffer) const;
    int ReadBinary(VxBinaryCursor& cursor);
    int LoadFromBuffer(std::u16string_view text);

    // A group (the selection of a sheet among them): changes sent to it go to its members,
    // which NextChild enumerates.
    bool IsGroup() const { return isGroup_; }

    VxOwnedList* MemberTable() const { return memberTable_; }
    VxOwnedList* PropertyStore() const { return propertyStore_; }

    // Script text and property values (functions, properties and stored variables of the
    // unit's member table; see vx_unit_script.cpp).
    // The script text built from the member table; wrapped puts it between "<!--" CR LF
    // and "-->" CR LF. Empty without a member table.
    std::u16string GetProgram(bool wrapped) const;
    // Parses script text into the member table: 0, -1133 for a busy unit, -1140 for a
    // property line with a missing value, -1176 for a bad function header or a function
    // without "end function", -1144 for an unknown scope word. decode: a text without the
    // "<!--" wrapper is XML-escaped (the "programe" node); the binary record is plain.
    int SetProgram(std::u16string_view text, bool decode = true);
    // The member of the unit's own table with that name (no case), or null.
    VxScriptValue* FindMember(std::u16string_view name) const;
    VxOwnedList* EnsureMemberTable();
    // The path evaluated as a script expression with the unit as context: a new value the
    // caller deletes, or null when it does not evaluate.
    VxScriptValue* GetPropertyValue(std::u16string_view path);
    // Sets a property through its setter, a stored variable to the value's text, or adds a
    // stored variable for a name nothing knows; marks the document modified.
    void SetPropertyValue(std::u16string_view name, VxScriptValue& value);
    // Stored variables and readable and writable properties as attributes or tag 255 fields.
    void WritePropertyValues(VxXmlNode& node) const;
    void WritePropertyValuesBinary(VxStringBuffer& buffer) const;

protected:
    // The fields every unit has, as ReadBinaryField reads them, for the readers of the
    // classes below, which read them inline after their own (vx_unit_binary_fields.h).
    inline int ReadUnitField(uint16_t tag, VxBinaryCursor& cursor);
    // Sends a change through the document's hub, or applies it directly for a unit without
    // document. Returns the hub's answer.
    bool Notify(VxChange change);
    void MarkModified();
    // Base handling of edge changes (codes 3..6) and of link changes (code 51).
    bool ApplyEdgeChange(VxChange& change);
    bool ApplyLinkChange(VxChange& change);
    // Frees the member table and the property store.
    void FreeScriptTables();

    // The members stand in order of size, so that the small ones share words instead of
    // each padding one; a document keeps one of these per unit.
    struct Link {
        VxUnit* unit;
        int foot;  // this unit's foot for the link
    };
    // What few units have (links, the owner of a label, an automation object), made when
    // first set and kept until the unit goes.
    struct Extras {
        std::vector<Link> links;
        VxUnit* labelOwner = nullptr;
        void* automation = nullptr;
    };
    Extras& MakeExtras() {
        if (!extras_) extras_ = std::make_unique<Extras>();
        return *extras_;
    }
    // The client bounds GetClientBounds worked out last, valid while cacheValid_ holds. A
    // unit that was never drawn or hit keeps no block for them.
    const VxRect& CachedClientBounds() const { return *clientBounds_; }
    // What VxUnit::InvalidateBoundsCache does, without the call, for a unit known to keep no
    // cache but its own.
    static void DropOwnBoundsCache(VxUnit* unit) { unit->cacheValid_ = false; }
    // Keeps the bounds as the cached ones and returns them.
    const VxRect& CacheClientBounds(const VxRect& bounds) {
        if (clientBounds_) *clientBounds_ = bounds;
        else clientBounds_ = std::make_unique<VxRect>(bounds);
        cacheValid_ = true;
        if (gridSlot_ >= 0) NotePlaced();
        return *clientBounds_;
    }
    double cos_ = 1.0;
    double sin_ = 0.0;
    double left_ = 0;
    double top_ = 0;
    double right_ = 0;
    double bottom_ = 0;
    double xOrigin_ = 0;
    double yOrigin_ = 0;
    double angle_ = 0;
    double shadowOffsetX_ = 0;
    double shadowOffsetY_ = 0;
    double zoomMin_ = 0;
    double zoomMax_ = 0;
    VxDocument* document_;
    VxElement* parent_ = nullptr;
    VxOwnedList* memberTable_ = nullptr;
    VxOwnedList* propertyStore_ = nullptr;
    std::u16string name_;
    // Most units bear one of a few type names, which they share (see SetType).
    VxSparseText type_;
    std::unique_ptr<Extras> extras_;
    std::unique_ptr<VxRect> clientBounds_;
    VxSparseText description_;
    VxSparseText hint_;
    int32_t shadowColor_ = 0;
    int32_t id_ = 0;
    int32_t tag_ = 0;
    int16_t busy_ = 0;
    int16_t cursor_ = 0;
    uint16_t protect_ = 0;
    uint8_t alpha_ = 100;
    uint8_t state_ = 0;
    uint8_t shadowAlpha_ = 100;
    uint8_t selectMode_ = 0;
    bool isGroup_ = false;
    bool cacheValid_ = false;
    bool shadowVisible_ = false;
    bool showHint_ = true;
    bool printable_ = true;

private:
    // The unit's entry in its parent's grid of children (VxUnitGrid), -1 when it has none;
    // the grids above hear of the unit's bounds through these.
    int32_t gridSlot_ = -1;
    void NoteBoundsDropped();
    void NotePlaced();
    friend class VxUnitGrid;
    bool refreshingLinks_ = false;
    // Entries that named groups made for the unit since it last left them all: never fewer
    // than the groups hold, so at zero no named group lists it and forgetting the unit
    // need not search the groups.
    uint32_t groupEntries_ = 0;
    void RotatePoint(VxPoint& p, bool inverse) const;
    friend void ApplyClientStep(const VxClientTransform::Step& step, VxPoint* points, int n);
    friend class VxGroup;
    friend class VxGroupList;
    friend void AppendClientStepKey(const VxClientTransform::Step& step, std::vector<double>& key);
};

// Client pixels around a point within which clicks, handles and link feet are hit.
inline constexpr int kVxHitTolerance = 5;
// The unit highlighted under the mouse in design mode (engine-wide input state); null
// when none. Only compared with units, never followed, so a stale value is harmless.
VxUnit* CurrentUnit();
void SetCurrentUnit(VxUnit* unit);
// The highlighted point of CurrentUnit when that is a line (the edited point of the point
// tools), -1 for none.
int CurrentPointIndex();
void SetCurrentPointIndex(int index);
// The highest unit with a visible shadow on the path from the unit up to, not including,
// its top ancestor: the unit whose shadow settings apply; null when none.
VxUnit* ShadowOwnerOf(VxUnit* unit);
// The owner's shadow offset expressed in the unit's local coordinates (through client
// coordinates, so that each one's rotation and zoom apply).
VxPoint ShadowOffsetIn(const VxUnit& owner, const VxUnit& unit);
// The sizing cursor for a direction in degrees: 119, 118, 107 or 112.
int CursorForAngle(double degrees);
// Brings an angle into [0, 360) by whole turns; a non-finite angle gives 0.
double NormalizeAngle(double angle);

// The routine that lets go of a destroyed unit's automation object (set by the control
// layer before it makes the first one).
void VxSetAutomationRelease(void (*release)(VxUnit* unit, void* object));

}  // namespace vx
VX_PUBLIC_END
