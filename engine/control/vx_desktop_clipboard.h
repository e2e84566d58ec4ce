// The engine's clipboard in a program with a user interface: the desktop's clipboard, so
// that units copied in one program paste in another. The engine's host installs it when it
// starts and puts the in-process clipboard back when it stops; hosts without a window
// system keep the in-process one.
#pragma once

namespace vx {

void VxUseDesktopClipboard(bool use);

}  // namespace vx
