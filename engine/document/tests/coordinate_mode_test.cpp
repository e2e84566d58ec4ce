// Changing the coordinate mode makes every unit recompute what depends on the view.
#include <gtest/gtest.h>

#include "engine/control/vx_notifications.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_shape.h"
#include "engine/model/vx_text.h"

using namespace vx;

namespace {
// Switches a document's coordinate mode and checks that a shape's label is placed again, its
// client bounds change and the host is told once. The shape lies inside an element, so the switch
// must reach below the sheet's direct children. CountCoordinate tallies the notifications in this
// global, set to zero just before the switch.
int g_coordinateNotes = 0;
int32_t CountCoordinate(VxDocument*, int32_t code, int32_t, void*) {
    g_coordinateNotes += code == kNotifyCoordinateChanged;
    return 0;
}
}  // namespace

TEST(CoordinateModeTest, UnitsInsideElementsRecalculateOnce) {
    VxDocument doc(true);
    doc.SetRange({0, 0, 200, 200});
    VxSheet* sheet = doc.AddSheet(nullptr);
    auto* element = new VxElement(&doc);
    sheet->AppendUnit(element);
    auto* shape = new VxShape(&doc);
    shape->SetRect(20, 30, 120, 90);
    element->AppendUnit(shape);
    VxText* label = shape->SetLabel();
    ASSERT_NE(label, nullptr);
    VxRect placed;
    label->GetBounds(placed);
    // Pushes the label off its place; finding the first bounds again after the switch then proves
    // a new layout.
    label->SetRect(0, 0, 5, 5);
    // Read before the switch, so any bounds the shape keeps belong to the old mode.
    VxRect clientBefore = shape->GetClientBounds();

    doc.ClearModified();
    doc.SetHostCallback(&CountCoordinate);
    g_coordinateNotes = 0;
    doc.SetCoordinate(1);
    VxRect laid;
    label->GetBounds(laid);
    EXPECT_EQ(laid, placed) << "the label of a shape inside an element is placed again";
    VxRect clientAfter = shape->GetClientBounds();
    EXPECT_NE(clientAfter.top, clientBefore.top) << "no stale client bounds: y now counts upwards";
    EXPECT_EQ(g_coordinateNotes, 1);
    EXPECT_FALSE(doc.IsModified());
    doc.SetCoordinate(1);
    EXPECT_EQ(g_coordinateNotes, 1) << "an unchanged mode does nothing";
}
