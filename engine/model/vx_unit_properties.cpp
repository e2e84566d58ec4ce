// The automation properties of every unit and the application of the unit base's change
// codes. Undoable properties build a change record and send it through the document's
// change hub; the hub calls ApplyChange, which performs the change and rewrites the
// record into its inverse.
#include <cmath>

#include "engine/control/vx_errors.h"
#include "engine/document/vx_commit.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_unit.h"

namespace vx {

namespace {
// Guards the values callers set on a unit and carries out the changes that result. Setters refuse
// non-finite or out-of-range input with an error code, but drop a request that protection forbids
// with a plain 0. Moves and edges travel as differences, undone by negating them, while most other
// values trade places with the old one in the record. Id, tag, cursor, hint, print, select mode
// and zoom limits bypass the records and are written directly with MarkModified. ApplyChange and
// ApplyEdgeChange return false when they changed nothing, and otherwise leave the record ready to
// be applied again as the inverse.
bool Finite(double a, double b = 0) { return IsFiniteValue(a) && IsFiniteValue(b); }
}  // namespace

int VxUnit::get_Angle(double& value) const { value = angle_; return 0; }

// The raw angle is sent on; ApplyChange normalises it and refuses it if the unit already stands at
// that angle.
int VxUnit::put_Angle(double value) {
    if (!Finite(value)) return kErrInvalidNumber;
    if ((protect_ & kProtectNoRotate) != 0) return 0;
    Notify(VxChange(this, kChangeAngle, 0, value));
    return 0;
}

int VxUnit::get_XOrigin(double& value) const { value = xOrigin_; return 0; }
int VxUnit::get_YOrigin(double& value) const { value = yOrigin_; return 0; }

int VxUnit::put_Origin(double x, double y) {
    if (!Finite(x, y)) return kErrInvalidNumber;
    Notify(VxChange(this, kChangeOrigin, 0, x, y));
    return 0;
}

int VxUnit::get_Left(double& value) const { value = left_; return 0; }

int VxUnit::put_Left(double value) {
    if (!Finite(value)) return kErrInvalidNumber;
    if ((protect_ & kProtectNoMoveX) != 0) return 0;
    // Sent as a move, not as an edge change, so the width stays: a unit from 10 to 50 set to 25
    // moves by 15 and ends at 25 to 65.
    Notify(VxChange(this, kChangeMoveInFrame, 0, value - left_, 0));
    return 0;
}

int VxUnit::get_Top(double& value) const { value = top_; return 0; }

int VxUnit::put_Top(double value) {
    if (!Finite(value)) return kErrInvalidNumber;
    if ((protect_ & kProtectNoMoveY) != 0) return 0;
    Notify(VxChange(this, kChangeMoveInFrame, 0, 0, value - top_));
    return 0;
}

int VxUnit::get_Width(double& value) const { value = right_ - left_; return 0; }

int VxUnit::put_Width(double w) {
    if (!Finite(w)) return kErrInvalidNumber;
    if (w < 0 || !CanResize(1)) return 0;
    double oldWidth = right_ - left_;
    // The old width is read before the first Notify, which moves right_. Zero is excluded because
    // it would be the divisor below and a unit without width has no ratio to keep; then only the
    // width changes.
    if ((protect_ & kProtectKeepRatio) != 0 && oldWidth != 0) {
        VxCommit commit(document_);
        Notify(VxChange(this, kChangeRight, 0, w + left_ - right_));
        // Left and top stay put. For a unit from 10 to 50 across and 0 to 20 down, a width of 80
        // moves the right edge by 80 + 10 - 50 = 40 and the bottom by 0 + 80 * 20 / 40 - 20 = 20,
        // so 40 by 20 becomes 80 by 40.
        Notify(VxChange(this, kChangeBottom, 0, top_ + w * (bottom_ - top_) / oldWidth - bottom_));
        commit.Push();
    } else {
        Notify(VxChange(this, kChangeRight, 0, w + left_ - right_));
    }
    return 0;
}

int VxUnit::get_Height(double& value) const { value = bottom_ - top_; return 0; }

int VxUnit::put_Height(double h) {
    if (!Finite(h)) return kErrInvalidNumber;
    if (h < 0 || !CanResize(2)) return 0;
    double oldHeight = bottom_ - top_;
    // The mirror of put_Width, with the height leading: 40 by 20 set to a height of 10 moves the
    // bottom by -10 and the right edge by -20, giving 20 by 10.
    if ((protect_ & kProtectKeepRatio) != 0 && oldHeight != 0) {
        VxCommit commit(document_);
        Notify(VxChange(this, kChangeBottom, 0, h + top_ - bottom_));
        Notify(VxChange(this, kChangeRight, 0, left_ + h * (right_ - left_) / oldHeight - right_));
        commit.Push();
    } else {
        Notify(VxChange(this, kChangeBottom, 0, h + top_ - bottom_));
    }
    return 0;
}

int VxUnit::get_Right(double& value) const { value = right_; return 0; }
int VxUnit::get_Bottom(double& value) const { value = bottom_; return 0; }

int VxUnit::get_Visible(bool& value) const { value = IsVisible(); return 0; }

int VxUnit::put_Visible(int value) {
    // Both sides are compared as booleans, so any non-zero value, -1 as well as 1, means shown,
    // and a repeated value makes no record.
    if ((value != 0) != IsVisible()) Notify(VxChange(this, kChangeVisible, value != 0 ? 1 : 0));
    return 0;
}

int VxUnit::get_Enabled(bool& value) const { value = (state_ & kStateDisabled) == 0; return 0; }

int VxUnit::put_Enabled(int value) {
    if ((value != 0) != ((state_ & kStateDisabled) == 0))
        Notify(VxChange(this, kChangeEnabled, value != 0 ? 1 : 0));
    return 0;
}

int VxUnit::get_Id(int32_t& value) const { value = id_; return 0; }

int VxUnit::put_Id(int32_t value) {
    // Stored at once with no change record, so undo does not bring the former id back.
    if (value != id_) {
        id_ = value;
        MarkModified();
    }
    return 0;
}

int VxUnit::get_Tag(int32_t& value) const { value = tag_; return 0; }

int VxUnit::put_Tag(int32_t value) {
    if (value != tag_) {
        tag_ = value;
        MarkModified();
    }
    return 0;
}

int VxUnit::get_Cursor(int16_t& value) const { value = cursor_; return 0; }

int VxUnit::put_Cursor(int16_t value) {
    // The document window picks the new cursor up on its next cursor update.
    if (value != cursor_) {
        cursor_ = value;
        MarkModified();
    }
    return 0;
}

int VxUnit::get_Locked(bool& value) const { value = IsLocked(); return 0; }

int VxUnit::put_Locked(int value) {
    if ((value != 0) != IsLocked()) Notify(VxChange(this, kChangeLocked, value != 0 ? 1 : 0));
    return 0;
}

int VxUnit::get_ClassId(int32_t& value) const { value = ClassId(); return 0; }

int VxUnit::get_ShowHint(bool& value) const { value = showHint_; return 0; }

int VxUnit::put_ShowHint(int value) {
    if ((value != 0) != showHint_) {
        showHint_ = value != 0;
        MarkModified();
    }
    return 0;
}

int VxUnit::get_Protect(int32_t& value) const { value = protect_; return 0; }

int VxUnit::put_Protect(int32_t value) {
    // Only the 16-bit mask travels in the record; bits above 1023 have no meaning.
    if (value < 0 || value > 1023) return kErrProtectValue;
    // An unchanged value is sent too; ApplyChange turns it down.
    Notify(VxChange(this, kChangeProtect, value));
    return 0;
}

int VxUnit::BringToFront(bool toTop) { return document_ ? document_->BringToFront(this, toTop) : 0; }
int VxUnit::SendToBack(bool toBottom) { return document_ ? document_->SendToBack(this, toBottom) : 0; }

int VxUnit::ClientToLocalPoint(VxPoint& point) { ClientToLocal(&point, 1); return 0; }
int VxUnit::LocalToClientPoint(VxPoint& point) { LocalToClient(&point, 1); return 0; }

// The target is the left-top of the box around the unit as it stands in its parent, turned corners
// included, not left_ and top_. For units other than elements that box is found by taking the
// corners through client coordinates into the parent's frame.
int VxUnit::MoveTo(double x, double y) {
    if (!Finite(x, y)) return kErrInvalidNumber;
    VxRect box;
    if (ClassId() == kClassElement && parent_ != nullptr) {
        GetBounds(box);
    } else {
        VxPoint corners[4];
        GetCorners(corners);
        LocalToClient(corners, 4);
        if (parent_ != nullptr) parent_->ClientToLocal(corners, 4);
        box = VxRect::FromPoints(corners, 4);
    }
    // A protected axis contributes 0 while the other still moves. With the box at 40, x = 100
    // gives dx = 60.
    double dx = (protect_ & kProtectNoMoveX) != 0 ? 0 : x - box.left;
    double dy = (protect_ & kProtectNoMoveY) != 0 ? 0 : y - box.top;
    Notify(VxChange(this, kChangeOffset, 0, dx, dy));
    return 0;
}

// When protection or the caller makes both distances 0, the record is still sent and ApplyChange
// refuses it.
int VxUnit::MoveBy(double dx, double dy) {
    if (!Finite(dx, dy)) return kErrInvalidNumber;
    if ((protect_ & kProtectNoMoveX) != 0) dx = 0;
    if ((protect_ & kProtectNoMoveY) != 0) dy = 0;
    Notify(VxChange(this, kChangeOffset, 0, dx, dy));
    return 0;
}

int VxUnit::Refresh() {
    Invalidate(false);
    // Pulls the feet of linked partners after this unit, and each moved partner is refreshed in
    // turn. The refreshingLinks_ flag ends the round trip when a partner's refresh comes back
    // here.
    RefreshLinks();
    return 0;
}

int VxUnit::get_Printable(bool& value) const { value = printable_; return 0; }

int VxUnit::put_Printable(int value) {
    if ((value != 0) != printable_) {
        MarkModified();
        printable_ = value != 0;
    }
    return 0;
}

int VxUnit::get_SelectMode(int32_t& value) const { value = selectMode_; return 0; }

int VxUnit::put_SelectMode(int32_t value) {
    if (value == selectMode_) return 0;
    // Checked before the cast to uint8_t below, which would turn 256 into 0.
    if (value != 0 && value != 1) return kErrSelectModeValue;
    MarkModified();
    selectMode_ = static_cast<uint8_t>(value);
    Invalidate(true);
    return 0;
}

int VxUnit::get_Alpha(int32_t& value) const { value = alpha_; return 0; }

int VxUnit::put_Alpha(int32_t value) {
    if (value < 0 || value > 100) return kErrAlphaValue;
    Notify(VxChange(this, kChangeAlpha, value));
    return 0;
}

int VxUnit::get_ZoomMin(double& value) const { value = zoomMin_; return 0; }

int VxUnit::put_ZoomMin(double value) {
    if (!Finite(value)) return kErrInvalidNumber;
    if (value != zoomMin_) {
        MarkModified();
        // Called on both sides of the store, so that the first call still sees the old limit and
        // the second the new one.
        Invalidate(true);
        zoomMin_ = value;
        Invalidate(false);
    }
    return 0;
}

int VxUnit::get_ZoomMax(double& value) const { value = zoomMax_; return 0; }

int VxUnit::put_ZoomMax(double value) {
    if (!Finite(value)) return kErrInvalidNumber;
    if (value != zoomMax_) {
        MarkModified();
        Invalidate(true);
        zoomMax_ = value;
        Invalidate(false);
    }
    return 0;
}

int VxUnit::get_ShadowVisible(bool& value) const { value = shadowVisible_; return 0; }

int VxUnit::put_ShadowVisible(int value) {
    Notify(VxChange(this, kChangeShadowVisible, value != 0 ? 1 : 0));
    return 0;
}

int VxUnit::get_ShadowOffsetX(double& value) const { value = shadowOffsetX_; return 0; }

int VxUnit::put_ShadowOffsetX(double value) {
    if (!Finite(value)) return kErrInvalidNumber;
    Notify(VxChange(this, kChangeShadowOffsetX, 0, value));
    return 0;
}

int VxUnit::get_ShadowOffsetY(double& value) const { value = shadowOffsetY_; return 0; }

int VxUnit::put_ShadowOffsetY(double value) {
    if (!Finite(value)) return kErrInvalidNumber;
    Notify(VxChange(this, kChangeShadowOffsetY, 0, value));
    return 0;
}

int VxUnit::get_ShadowAlpha(int32_t& value) const { value = shadowAlpha_; return 0; }

int VxUnit::put_ShadowAlpha(int32_t value) {
    if (value < 0 || value > 100) return kErrShadowAlphaValue;
    Notify(VxChange(this, kChangeShadowAlpha, value));
    return 0;
}

int VxUnit::get_ShadowColor(int32_t& value) const { value = shadowColor_; return 0; }

int VxUnit::put_ShadowColor(int32_t value) {
    Notify(VxChange(this, kChangeShadowColor, value));
    return 0;
}

int VxUnit::get_Links(int index, VxUnit*& result) const {
    // Cleared first, so a bad index leaves a null result beside the error code.
    result = nullptr;
    if (index < 0 || index >= LinkCount()) return kErrIndexOutOfRange;
    result = LinkedUnit(index);
    return 0;
}

int VxUnit::get_LinkFoots(int index, std::u16string& result) const {
    result.clear();
    if (index < 0 || index >= LinkCount()) return kErrIndexOutOfRange;
    // A link held by a line itself has a negative foot, for which LinkFootName gives an empty
    // string rather than an error.
    result = LinkFootName(LinkFoot(index));
    return 0;
}

int VxUnit::Contains(double x, double y, bool& result) {
    result = false;
    if (!Finite(x, y)) return kErrInvalidNumber;
    VxPoint p{x, y};
    if (document_) document_->SheetToClient(p);
    // HitTest works on whole client pixels, hence the rounding. Its tolerance counts, so a point
    // up to 3 pixels outside the frame is still contained, and so does any handle code above 0.
    result = HitTest(VxIntPoint{RoundToInt(p.x), RoundToInt(p.y)}) > 0;
    return 0;
}

int VxUnit::SetBounds(double left, double top, double width, double height) {
    // VxRect only serves to test four numbers at once; width and height sit in its right and
    // bottom.
    if (!VxRect{left, top, width, height}.IsFinite()) return kErrInvalidNumber;
    VxCommit commit(document_);
    Notify(VxChange(this, kChangeMoveInFrame, 0, left - left_, top - top_));
    // Each difference is worked out after the changes before it were sent, and the move leaves the
    // size alone. A unit from 10 to 50 set to left 20 and width 60 first moves to 20 to 60, then
    // its right edge goes by 60 - 40 = 20 to 80.
    Notify(VxChange(this, kChangeRight, 0, width - (right_ - left_)));
    Notify(VxChange(this, kChangeBottom, 0, height - (bottom_ - top_)));
    commit.Push();
    return 0;
}

// --- change application ----------------------------------------------------------------

bool VxUnit::ApplyEdgeChange(VxChange& c) {
    double d = c.x;
    if (d == 0 || !IsFiniteValue(d)) return false;
    Invalidate(true);
    int code = c.code;
    // An edge dragged past its opposite swaps roles with it, so the inverse must name the other
    // edge. From 10 to 50, moving left by 60 gives 70, beyond 50: the code becomes right and the
    // edges are ordered as 50 to 70. Undo moves right by -60 to 10, crosses again, turns the code
    // back to left and restores 10 to 50. The test against old makes sure that it was this change
    // that crossed them.
    switch (code) {
    case kChangeLeft: {
        double old = left_;
        left_ += d;
        if (right_ < left_ && right_ >= old) code = kChangeRight;
        break;
    }
    case kChangeTop: {
        double old = top_;
        top_ += d;
        if (bottom_ < top_ && bottom_ >= old) code = kChangeBottom;
        break;
    }
    case kChangeRight: {
        double old = right_;
        right_ += d;
        if (left_ > right_ && old >= left_) code = kChangeLeft;
        break;
    }
    default: {
        double old = bottom_;
        bottom_ += d;
        if (top_ > bottom_ && old >= top_) code = kChangeTop;
        break;
    }
    }
    // Must follow the switch, whose crossing tests need the edges as the change left them.
    Normalize();
    // Dropped before the second Invalidate, so that the client bounds are worked out from the new
    // edges.
    InvalidateBoundsCache();
    Invalidate(false);
    c.code = code;
    c.x = -d;
    return true;
}

bool VxUnit::ApplyChange(VxChange& c) {
    switch (c.code) {
    case kChangeMoveInFrame: {
        // Finite is needed besides the zero test, because NaN compares unequal to 0 and would
        // spoil all four edges.
        if ((c.x == 0 && c.y == 0) || !Finite(c.x, c.y)) return false;
        Invalidate(true);
        // Move within the unit's own rotated frame: the origin stays.
        left_ += c.x;
        right_ += c.x;
        top_ += c.y;
        bottom_ += c.y;
        InvalidateBoundsCache();
        Invalidate(false);
        c.x = -c.x;
        c.y = -c.y;
        return true;
    }
    case kChangeLeft:
    case kChangeTop:
    case kChangeRight:
    case kChangeBottom:
        return ApplyEdgeChange(c);
    case kChangeOffset: {
        if ((c.x == 0 && c.y == 0) || !Finite(c.x, c.y)) return false;
        Invalidate(true);
        OffsetBy(c.x, c.y);
        Invalidate(false);
        c.x = -c.x;
        c.y = -c.y;
        return true;
    }
    case kChangeAlpha: {
        // The range is tested again because a record need not come from put_Alpha; cast to
        // uint8_t, 300 would be stored as 44.
        if (c.intArg < 0 || c.intArg > 100 || c.intArg == alpha_) return false;
        int old = alpha_;
        alpha_ = static_cast<uint8_t>(c.intArg);
        Invalidate(false);
        c.intArg = old;
        return true;
    }
    case kChangeZOrder: {
        if (parent_ == nullptr) return false;
        int from = parent_->IndexOfUnit(this);
        int count = parent_->UnitCount();
        // -1 stands for the top. With five children and this unit at 1, it becomes 4 and the
        // record is left holding 1; undoing puts the unit back at 1 and leaves 4, the resolved
        // index, for redo.
        int to = c.intArg == -1 ? count - 1 : c.intArg;
        if (from < 0 || to < 0 || to >= count || to == from) return false;
        parent_->MoveUnit(from, to);
        Invalidate(false);
        c.intArg = from;
        return true;
    }
    case kChangeAngle: {
        if (!Finite(c.x)) return false;
        double a = NormalizeAngle(c.x);
        // Compared after normalising, so an angle that differs only by full turns is no change.
        if (a == angle_) return false;
        Invalidate(true);
        c.x = angle_;
        angle_ = a;
        UpdateAngleCache();
        Invalidate(false);
        return true;
    }
    case kChangeRotateBy: {
        if (!Finite(c.x)) return false;
        Invalidate(true);
        // Relative, unlike kChangeAngle: 350 turned by 20 gives 10, and the inverse of -20 leads
        // back to 350.
        angle_ = NormalizeAngle(angle_ + c.x);
        UpdateAngleCache();
        Invalidate(false);
        c.x = -c.x;
        return true;
    }
    case kChangeVisible: {
        bool want = c.intArg != 0;
        if (want == IsVisible()) return false;
        c.intArg = SetVisibleState(want) ? 1 : 0;
        return true;
    }
    case kChangeEnabled: {
        bool want = c.intArg != 0;
        bool old = (state_ & kStateDisabled) == 0;
        if (want == old) return false;
        SetEnabledState(want);
        Invalidate(false);
        c.intArg = old ? 1 : 0;
        return true;
    }
    case kChangeLink:
        // An intArg of -2 or less unlinks the partner in unitArg; anything above links to it at
        // that foot. Only this unit's list is edited, so the partner's list needs a change of its
        // own.
        return ApplyLinkChange(c);
    case kChangeLocked: {
        bool want = c.intArg != 0;
        // There is no test for an unchanged state here. The inverse is simply the opposite of what
        // was asked, which holds only if the state really differed; put_Locked sends a record only
        // then.
        SetLockedState(want);
        c.intArg = want ? 0 : 1;
        return true;
    }
    case kChangeMirror:
        if ((protect_ & kProtectNoMirror) != 0 || !Finite(c.x, c.y)) return false;
        Invalidate(true);
        // The record stays as it is, since mirroring a second time with the same arguments undoes
        // the first.
        Mirror(c.intArg, c.x, c.y);
        Invalidate(false);
        return true;
    case kChangeOrigin: {
        if (!Finite(c.x, c.y) || (c.x == xOrigin_ && c.y == yOrigin_)) return false;
        double ox = xOrigin_, oy = yOrigin_;
        SetOrigin(c.x, c.y);
        c.x = ox;
        c.y = oy;
        return true;
    }
    case kChangeProtect: {
        // Masked before the comparison because protect_ holds 16 bits: 0x10005 counts as 5 and is
        // refused if 5 is already set.
        int value = c.intArg & 0xFFFF;
        if (value == protect_) return false;
        c.intArg = protect_;
        protect_ = static_cast<uint16_t>(value);
        InvalidateBoundsCache();
        return true;
    }
    case kChangeRefresh:
        // The record is its own inverse: undoing a refresh refreshes again.
        Refresh();
        return true;
    case kChangeShadowAlpha: {
        if (c.intArg < 0 || c.intArg > 100 || c.intArg == shadowAlpha_) return false;
        int old = shadowAlpha_;
        shadowAlpha_ = static_cast<uint8_t>(c.intArg);
        Invalidate(false);
        c.intArg = old;
        return true;
    }
    case kChangeShadowOffsetX:
    case kChangeShadowOffsetY: {
        // The reference lets both axes share the code below, and the swap leaves the old offset in
        // the record.
        double& field = c.code == kChangeShadowOffsetX ? shadowOffsetX_ : shadowOffsetY_;
        if (!Finite(c.x) || c.x == field) return false;
        Invalidate(true);
        std::swap(field, c.x);
        // The client bounds take in the shadow, so a new offset makes the cached box stale. A new
        // colour or shadow alpha does not move the box and leaves the cache alone.
        InvalidateBoundsCache();
        Invalidate(false);
        return true;
    }
    case kChangeShadowColor: {
        if (c.intArg == shadowColor_) return false;
        std::swap(shadowColor_, c.intArg);
        Invalidate(false);
        return true;
    }
    case kChangeShadowVisible: {
        bool want = c.intArg != 0;
        if (want == shadowVisible_) return false;
        // Called while the old shadow state still stands, because hiding the shadow shrinks the
        // bounds and the strip it covered would no longer be part of them.
        Invalidate(true);
        c.intArg = shadowVisible_ ? 1 : 0;
        shadowVisible_ = want;
        InvalidateBoundsCache();
        Invalidate(false);
        return true;
    }
    default:
        return false;
    }
}

}  // namespace vx
