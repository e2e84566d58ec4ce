// The part kind codes, one number per kind for every program of the suite: the Id of a part
// unit in a project, the number of its template "Default\<code>.dll", byte 0 of its
// compiled record and the kind byte the panel's runtime switches on. The editor's kind
// table, its property sheets, the compiler's kinds and the panel firmware take their codes
// from here; their own tables add the names, sheets and sizes.
//
// Codes 70 to 76 are no parts: they number the sheets of project settings that open
// through the same property dispatch. Codes not listed (8 to 11, 18, 35 to 49, 62 to 69,
// 83 and above) are no kind.
//
// Plain C++ without any header, so the panel's own build, which has no C++ library, can
// include it.
#pragma once

namespace kv {

enum PartKindCode : unsigned char {  // the kind byte
  part_kind_bit_button = 1,
  part_kind_word_button = 2,
  part_kind_screen_button = 3,
  part_kind_function_button = 4,
  part_kind_scale = 5,
  part_kind_multi_state_button = 6,
  part_kind_message_display = 7,
  part_kind_numeric_entry = 12,
  part_kind_ascii_entry = 13,
  part_kind_bit_lamp = 14,
  part_kind_multi_state_lamp = 15,
  part_kind_numeric_display = 16,
  part_kind_ascii_display = 17,
  part_kind_meter = 19,
  part_kind_time_display = 20,
  part_kind_date_display = 21,
  part_kind_weekday_display = 22,
  part_kind_dynamic_circle = 23,
  part_kind_dynamic_rectangle = 24,
  part_kind_gif_display = 25,
  part_kind_picture_display = 26,
  part_kind_graphic_move = 27,
  part_kind_bar_graph = 28,
  part_kind_tank = 29,  // compiled as a bar graph: its record's byte 0 is 28
  part_kind_xy_graph = 30,
  part_kind_trend_graph = 31,
  part_kind_alarm_control = 32,
  part_kind_alarm_bar = 33,
  part_kind_history_alarms = 34,
  // The drawn shapes.
  part_kind_rectangle = 50,
  part_kind_line = 51,
  part_kind_polyline = 52,
  part_kind_ellipse = 53,
  part_kind_polygon = 54,
  part_kind_curve = 55,
  part_kind_static_text = 56,
  part_kind_static_picture = 57,
  part_kind_table = 58,
  part_kind_free_line = 59,
  part_kind_straight_connector = 60,
  part_kind_curved_connector = 61,
  // The settings sheets.
  part_kind_link_settings = 70,
  part_kind_panel_settings = 71,
  part_kind_status_settings = 72,
  part_kind_clock_settings = 73,
  part_kind_recipe = 74,
  part_kind_plc_control = 75,
  part_kind_history_collector = 76,
  part_kind_history_data = 77,
  part_kind_multi_function_key = 78,
  part_kind_flow_block = 79,
  part_kind_history_trend = 80,
  part_kind_timer = 81,
  part_kind_slider = 82,
};

}  // namespace kv
