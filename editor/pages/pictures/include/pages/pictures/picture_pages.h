// The pages of the picture display's sheet, made for the double-click dispatch.
#pragma once

namespace kv::pages {

// Registers the makers of the picture display pages with the view.
void RegisterPicturePages();

}  // namespace kv::pages
