// Status screens (see status_screens.h).
#include "simulator/firmware/status_screens.h"

#include <cstdio>
#include <string>

#include "common/gbk.h"
#include "simulator/firmware/lcd.h"
#include "simulator/firmware/lcd_text.h"
#include "simulator/firmware/system_params.h"

#ifndef QVHMI_VERSION
#define QVHMI_VERSION "0.0.0"
#endif

char device_text[device_text_size];

void firmware_version_draw(const char* text) {
  // The firmware's texts are GBK, as the panel font draws them.
  static const std::string chinese[3] = {kv::gbk::FromUtf8("固件版本:%s"), kv::gbk::FromUtf8("固件日期:%s"),
                                         kv::gbk::FromUtf8("固件时间:%s")};
  static const char* const english[3] = {"Firmware version: %s", "Firmware Date: %s", "Firmware time: %s"};
  const char* values[3] = {QVHMI_VERSION, __DATE__, __TIME__};
  for (int line = 0; line < 3; ++line) {
    char buffer[50];
    const char* format = system_params.ui_language == 0 ? chinese[line].c_str() : english[line];
    std::snprintf(buffer, sizeof buffer, format, values[line]);
    lcd_draw_text_front(10, 20 * line, 1, 1, 0xFFFFFF, reinterpret_cast<const uint8_t*>(buffer), lcd_owner_overlay);
  }
  if (text != nullptr) {
    lcd_draw_text_front(10, 60, 1, 1, 0xFFFFFF, reinterpret_cast<const uint8_t*>(text), lcd_owner_overlay);
  }
}
