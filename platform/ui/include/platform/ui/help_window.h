// The help window: the suite's own reader of its shipped HTML guide, so that the guide
// opens at a section on every machine, a desktop without a browser included. It renders
// the file and the pictures beside it, follows the links inside the guide, and hands a
// link to the web to the desktop. One window per process: a second request shows the same
// window at the new section.
#pragma once
#include <string>

class QTextBrowser;
class QWidget;

namespace kv::ui {

// Shows `file` (an absolute path of an HTML file) at the section whose id is `topic`
// ("" for the file's start), titled `title`. False when the file cannot be read.
bool ShowHelpWindow(const std::string& file, const std::string& topic, const std::string& title);

// The window and its reader while one is open, else null.
QWidget* HelpWindow();
QTextBrowser* HelpReader();

}  // namespace kv::ui
