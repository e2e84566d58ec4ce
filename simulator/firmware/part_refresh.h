// The refresh pass over the parts of the base screen or of the open window: which parts
// are visible and enabled, erasing the parts that became hidden, drawing the picture of
// those that appear, handing each visible part to the renderer of its kind when its value
// changed or a redraw was asked for, and switching touchable parts between their enabled
// and disabled looks.
//
// The system-screen task runs the base screen's pass every cycle while request 31 is set
// and the window's while 33 is set; the page loader runs one pass after each load.
#pragma once
#include <cstdint>

// Draws a part's value; renderers are told the part's index.
using PartRenderer = void (*)(int32_t part);
// The renderer of a kind, or null for a kind shown by its picture alone.
PartRenderer part_renderer(uint8_t kind);

void parts_refresh_screen();
void parts_refresh_window();

// 1 when the part is visible: its control bit (slot 8) and the user level allow it. A
// control value other than exactly 0.0 or 1.0 never hides a part.
int32_t part_is_visible(int32_t part);
// 1 when the touchable part accepts touches: its enable bit (slot 9) and the user level
// allow it; other kinds are always enabled.
int32_t part_is_enabled(int32_t part);
// Draws state picture `state` of the part over its rectangle (kinds 30 and 31 draw state
// 1 into their plot area) and marks the parts drawn over it for redraw. A picture that
// does not lie wholly inside the filled part of its store is not drawn.
void part_draw_picture(int32_t part, int32_t state);
// Puts the page's background back over x, y, w, h (the part's rectangle) and marks the
// parts above it for redraw.
void part_erase(int32_t x, int32_t y, int32_t w, int32_t h, int32_t part);
// The part's x (axis 0) or y (axis 1) from the origin of window w.
int32_t part_pos_in_window(int32_t part, int32_t axis, int32_t w);
// Marks for redraw the parts of the current page that overlap x, y, w, h (edges that
// touch count), except `except`: their last[2] becomes value[2] + 1.
void parts_mark_in_rect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t except);

// Bytes of one state picture of the part (its picture size divided among its states).
uint32_t part_state_size(int32_t part);
// part_draw_picture for a state the part's own picture block holds; a state past the
// block (picture 2 of a two-picture button, a phase past three) draws nothing, so no
// picture of the next part is shown in its place.
void part_draw_state(int32_t part, int32_t state);
// The decoded picture store of the part's page (the window's for a part of the open
// window) and in *filled the bytes of it that the last picture load filled.
const uint16_t* part_picture_store(int32_t part, uint32_t* filled);
