// The page loader and the screen changes: a compiled page of the page image into the part
// table (part_loader.h), its poll lists, its background and a first refresh pass
// (part_refresh.h), then the frame shown; the
// screen-change request the UI task serves, the switch to the screen-saver screen and
// the redraws of the base screen and of the window.
//
// A compiled part record is 256 bytes, big-endian: 8..10 picture offset, 11..13 picture
// size (24-bit each), 16..17 x, 18..19 y, 20..21 width, 22..23 height, 30 kind, then the
// kind's own settings. Record i of screen s is at s x 25600 + i x 256 of the page image.
#pragma once
#include <cstdint>

// The screen change the UI task serves next (set by screen_change_request).
extern uint8_t screen_change_pending;
extern uint8_t screen_change_target;
// The screen to return to: the first screen at boot, then every screen asked for.
extern uint8_t previous_screen;
// What was shown when the screen-saver screen replaced it (screen_open_pending).
extern uint8_t saver_return_screen;
extern uint8_t saver_return_window;
extern uint8_t saver_return_window_open;

// Loads screen n as the base screen (as_window 0; the caller has set current_screen and
// cleared window_open) or as the window over it (1; the caller has set window_open,
// current_window and part_count), then draws it and shows the frame. A screen that is not
// below the screen count, or beyond the page image, loads no parts.
void screen_page_load(int32_t n, int32_t as_window);

// Asks the UI task to open screen or window n; ignored for a number not below the screen
// count and for the screen or window already open.
void screen_change_request(int32_t n);

// Switches to the screen-saver screen of the system parameters, remembering the screen
// and window shown for the return (request 5). A saver screen that is not below the
// screen count changes nothing.
void screen_open_pending();

// Draws the base screen's background again and marks its parts for redraw (raises 31).
void screen_redraw_all();
// Draws the window's background again and marks its parts for redraw (raises 33).
void window_redraw_all();
