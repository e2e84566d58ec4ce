// The makers of the graphs' pages.
#include "pages/graphs/graph_pages.h"

#include "pages/graphs/graph.h"
#include "pages/graphs/graph_axis.h"
#include "pages/graphs/graph_pen.h"
#include "view/page_makers.h"

namespace kv::pages {

// Each number equals the one in its page's template. The pens page has one maker, while the
// general and axis pages have one per graph.
void RegisterGraphPages() {
  SetPartPageMaker(240, MakerOf<CGraph>());
  SetPartPageMaker(452, MakerOf<CGraph_xy>());
  SetPartPageMaker(242, MakerOf<CGraphPen>());
  SetPartPageMaker(243, MakerOf<CGraphXYAxle>());
  SetPartPageMaker(453, MakerOf<CGraph_XYAXIS_XY>());
}

}  // namespace kv::pages
