// The pages of the picture display's and the GIF display's sheets, made for the double-click
// dispatch.
#pragma once

namespace kv::pages {

// Registers the makers of the picture and GIF display pages with the view, and the picture
// import with the make-gallery wizard.
void RegisterPicturePages();

}  // namespace kv::pages
