// The program Lumbervex: it takes no arguments; it reads the package appended to its own
// file, talks to the first panel on the USB bus and runs its dialog until it ends.
//
// Exit codes: 0 after the dialog was closed, 1 when the program's file holds no package,
// 2 when the login was cancelled or refused.
//
// Headless start (the environment holds LUMBERVEX_HEADLESS=1; it needs no display, the
// offscreen platform is taken unless QT_QPA_PLATFORM names another): message boxes go to the
// error stream and are answered with their default button, the dialog ends right after
// its initialisation, and the program writes what it found to its output stream:
//   caption: <the dialog's caption: the package title>
//   model: <the package's panel model number>
//   log: <a line of the log list>            (one per line)
#pragma once

namespace kv::batch {

inline constexpr char kHeadlessVariable[] = "LUMBERVEX_HEADLESS";

bool HeadlessStart();
// Runs the program inside the caller's QApplication; returns the exit code.
int RunLumbervex(bool headless);

}  // namespace kv::batch
