// The pages of the part property sheets that other parts of the editor provide: a maker per
// dialog template, which the double-click dispatch asks for each node of a kind's sheet. A
// node whose dialog has no maker shows the empty-page text. When the sheet's first page has
// a maker, that page applies the whole sheet (it writes the lines and replaces the part), so
// the dispatch writes nothing after OK and the visibility page does not apply itself; the
// graphs, alarm tables and history trends still get their look drawn from the lines, on the
// part the page placed. Only the pages of the drawn shapes, lines and static texts fill the
// image, which the view then applies to the unit and stores.
#pragma once
#include <functional>
#include <memory>

#include "parts/property_list.h"
#include "platform/ui/property_sheet.h"

namespace kv {

using PartPageMaker = std::function<std::unique_ptr<kv::ui::PropertyPage>(parts::PartPropertyImage& image)>;
// An empty maker removes the dialog's.
void SetPartPageMaker(int dialog, PartPageMaker maker);
// Null when the dialog has none.
const PartPageMaker* FindPartPageMaker(int dialog);

// The maker of a page class built on the image alone.
template <class Page>
PartPageMaker MakerOf() {
  return [](parts::PartPropertyImage& image) -> std::unique_ptr<kv::ui::PropertyPage> {
    return std::make_unique<Page>(image);
  };
}

}  // namespace kv
