// The simulator program: the command line the editor starts it with, the refusals, the
// window with the panel picture and its LCD, and the headless mode.
//
// Command line: see host_command_line.h.
//
// Headless mode (for tests and for a user without a display): the environment variable
// QVHMI_HEADLESS=1 keeps the window off screen (so does QT_QPA_PLATFORM=offscreen);
// without it and without a display the program says so and ends with exit code 1;
// QVHMI_FRAMES=<folder> writes every new frame there as "frame.png";
// QVHMI_SCRIPT=<file> runs a touch script (host_touch_script.h has its commands): press
// points are window points (the LCD starts at 59, 72); menu ids are 32774 restart, 32776
// clear retained, 32772 exit; the end of the script is a quit.
// Exit codes: 0 after the exit command, a quit or a closed window; 1 after a refusal, a
// missing display or an unreadable script.
#pragma once
#include "simulator/host/host_command_line.h"
#include "simulator/host/host_touch_script.h"

// Runs the program; returns its exit code.
int host_run(int argc, char** argv);
