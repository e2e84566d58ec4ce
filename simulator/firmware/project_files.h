// The project's start-up load: every project file into the runtime tables in one fixed
// order, at each firmware start (also after the host's restart, from the same store).
// Every file may be missing; a missing file leaves its feature off.
#pragma once

//  1 page count          8 alarms (and the alarm history)   15 history (and its ring)
//  2 trends, transfers   9 COM1 settings                    16 macro pointers
//  3 touch calibration  10 COM2 settings                    17 history record words
//  4 system parameters  11 COM1 program                     18 retained local memory
//  5 screen table       12 COM2 program                     19 macros and their variables
//  6 recipe             13 hardware hook                    20 page image
//  7 recipe words       14 font image                       21 system words
// The host's retained saver is installed here, and saves nothing until step 18 restored
// what it would overwrite.
void project_files_load();
