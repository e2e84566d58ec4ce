// Link snapping: where a dragged line end, line point or node lands on the units under it,
// and the links it makes and drops on the way.
#include <cmath>
#include <vector>

#include "engine/document/vx_document.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_markers.h"
#include "engine/model/vx_system_params.h"

namespace vx {

namespace {

bool LiesOn(VxPoint point, VxPoint at) {
    return std::fabs(point.x - at.x) <= kVxHitTolerance && std::fabs(point.y - at.y) <= kVxHitTolerance;
}

// The link of one unit to a partner at a foot, or its removal (foot -2), through the hub.
void SendLink(VxDocument& document, VxUnit* unit, VxUnit* partner, int foot) {
    VxChange c(unit, kChangeLink, foot);
    c.unitArg = partner;
    document.NotifyChange(std::move(c));
}

// Drops the mover's links on its foot; a fixed foot keeps a partner that has no link back
// or holds it by a free foot of its own.
void DropLinks(VxDocument& document, VxUnit* mover, int moverFoot) {
    std::vector<VxUnit*> partners;
    for (int i = 0; i < mover->LinkCount(); ++i)
        if (mover->LinkFoot(i) == moverFoot) partners.push_back(mover->LinkedUnit(i));
    for (VxUnit* v : partners) {
        const int back = v->IndexOfLink(mover);
        if (mover->IsLinkFootFixed(moverFoot) && (back < 0 || v->IsLinkFootFree(v->LinkFoot(back)))) continue;
        SendLink(document, v, mover, -2);
        SendLink(document, mover, v, -2);
    }
}

}  // namespace

bool VxDocument::SnapToLinkFoot(VxUnit* mover, VxUnit* target, int moverFoot, VxPoint& point, bool link,
                                bool shiftHeld) {
    VxMarkers::Clear(this);
    if (target == nullptr) {
        if (link && mover != nullptr) DropLinks(*this, mover, moverFoot);
        return true;
    }
    const bool search = mover != nullptr ? mover->IsLinkFootFree(moverFoot) : link;
    const bool linking = mover != nullptr || link;
    bool snapped = false;
    VxUnit* to = nullptr;
    int toFoot = -1;
    if (linking && search) {
        for (int i = 0; i < target->LinkFootCount() && !snapped; ++i) {
            VxUnit* u = target;
            int f = i;
            // A foot another unit is linked at: the snap goes to the end that holds it.
            if (target->LinkCount() > 0 && !target->IsLinkFootFixed(i)) {
                for (int k = 0; k < target->LinkCount(); ++k) {
                    VxUnit* v = target->LinkedUnit(k);
                    if (target->LinkFoot(k) != i || v->LinkCount() == 0) continue;
                    const int back = v->IndexOfLink(target);
                    if (back < 0) continue;
                    u = v, f = v->LinkFoot(back);
                    break;
                }
            }
            if (f < 0 || !u->IsLinkFootFixed(f)) continue;
            if (f == u->LinkFootCount() - 1 && !SystemParams().centerLink) continue;
            VxPoint at;
            if (!u->GetLinkFootPoint(f, at)) continue;
            if (LiesOn(point, at)) {
                point = at;
                snapped = true;
                to = u, toFoot = f;
            } else {
                VxMarkers::Add(at, 2);
            }
        }
        if (!snapped && target->ClassId() == kClassLine) {
            auto* junction = static_cast<VxLine*>(target);
            int32_t mode = 0;
            junction->GetLinkMode(mode);
            VxPoint nearest;
            if ((mode == 2 || mode == 3) && junction->DistanceToPoint(point, nearest) <= kVxHitTolerance) {
                point = nearest;
                snapped = true;
                to = junction, toFoot = -1;
            }
        }
    }
    if (snapped) {
        VxMarkers::Add(point, 1);
        if (link && mover != nullptr && mover->IndexOfLink(to) < 0) {
            SendLink(*this, mover, to, moverFoot);
            SendLink(*this, to, mover, toFoot);
        }
        return false;
    }
    if (linking && link && mover != nullptr) DropLinks(*this, mover, moverFoot);
    if (target->ClassId() != kClassLine || !SystemParams().snap || shiftHeld) return true;

    // Line snapping: corners and straight segments' middles first, then the line itself.
    auto* line = static_cast<VxLine*>(target);
    const VxPoint free = point;
    std::vector<VxPoint> client = line->Points();
    const int n = line->PointCount();
    line->LocalToClient(client.data(), n);
    const std::vector<bool> control = line->ControlPoints();
    for (int i = 0; i < n; ++i) {
        if (control[static_cast<size_t>(i)]) continue;
        const VxPoint corner = client[static_cast<size_t>(i)];
        if (LiesOn(point, corner)) {
            point = corner;
            VxMarkers::Add(point, 3);
            break;
        }
        if (i > 0 && (line->Kinds()[static_cast<size_t>(i)] & 6) == kPointLineTo) {
            const VxPoint a = client[static_cast<size_t>(i - 1)];
            const VxPoint middle{(a.x + corner.x) / 2, (a.y + corner.y) / 2};
            if (LiesOn(point, middle)) {
                point = middle;
                VxMarkers::Add(point, 3);
                break;
            }
        }
    }
    VxPoint nearest;
    if (line->DistanceToPoint(point, nearest) <= kVxHitTolerance) {
        point = nearest;
        VxMarkers::Add(point, 3);
        return false;
    }
    point = free;
    return true;
}

}  // namespace vx
