// What the editor registers before its frame starts: the page makers of every family of
// part pages (alarms, buttons, graphs, macros, meters, motion, numbers, pictures, shapes,
// texts) and the galleries. The program's main calls it, and so do the tests that start
// the editor as the program does.
#pragma once

namespace kv {

void RegisterEditorPages();

}  // namespace kv
