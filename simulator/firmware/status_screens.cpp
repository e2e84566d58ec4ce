// Status screens (see status_screens.h).
#include "simulator/firmware/status_screens.h"

#include <cstdio>
#include <string>

#include "common/gbk.h"
#include "simulator/firmware/com_link.h"
#include "simulator/firmware/host_services.h"
#include "simulator/firmware/lcd.h"
#include "simulator/firmware/lcd_draw.h"
#include "simulator/firmware/lcd_text.h"
#include "simulator/firmware/link_params.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/ui_task.h"

#ifndef QVHMI_VERSION
// Used when the build defines no version of its own.
#define QVHMI_VERSION "0.0.0"
#endif

char device_text[device_text_size];

// The Chinese formats are converted once, at the first call, and kept for later ones. The caller's
// text is drawn without conversion, so it must already be GBK; a null pointer leaves the fourth
// line out.
void firmware_version_draw(const char* text) {
  // The firmware's texts are GBK, as the panel font draws them.
  static const std::string chinese[3] = {kv::gbk::FromUtf8("固件版本:%s"), kv::gbk::FromUtf8("固件日期:%s"),
                                         kv::gbk::FromUtf8("固件时间:%s")};
  static const char* const english[3] = {"Firmware version: %s", "Firmware Date: %s", "Firmware time: %s"};
  // Date and time are those at which this source was compiled, so a build that does not recompile
  // it keeps showing the earlier ones.
  const char* values[3] = {QVHMI_VERSION, __DATE__, __TIME__};
  for (int line = 0; line < 3; ++line) {
    char buffer[50];
    const char* format = system_params.ui_language == 0 ? chinese[line].c_str() : english[line];
    // The size limit cuts a line longer than 49 bytes instead of running past the buffer.
    std::snprintf(buffer, sizeof buffer, format, values[line]);
    lcd_draw_text_front(10, 20 * line, 1, 1, 0xFFFFFF, reinterpret_cast<const uint8_t*>(buffer), lcd_owner_overlay);
  }
  if (text != nullptr) {
    lcd_draw_text_front(10, 60, 1, 1, 0xFFFFFF, reinterpret_cast<const uint8_t*>(text), lcd_owner_overlay);
  }
}

int32_t comm_error_draw_count = 0;

namespace {

// Family and model together are the search key. The digits inside the text play no part in the
// search, so a changed key needs its text changed by hand. The text is UTF-8 and is converted only
// when a row matches.
struct model_row {
  int8_t family, model;
  const char* text;
};
constexpr model_row model_rows[] = {
    {0, 0, "2、PLC型号:(000 三菱 FX-CPU)"},
    {0, 1, "2、PLC型号:(001 三菱 FX-2N)"},
    {0, 2, "2、PLC型号:(002 三菱 FX-3U)"},
    {1, 0, "2、PLC型号:(010 艾默生 EC10)"},
    {1, 1, "2、PLC型号:(011 艾默生 EC20)"},
    {2, 0, "2、PLC型号:(020 欧姆龙 CPM)"},
    {2, 1, "2、PLC型号:(021 欧姆龙 CP1H/L)"},
    {3, 0, "2、PLC型号:(030 丰炜 VH系列)"},
    {3, 1, "2、PLC型号:(031 丰炜 VB系列)"},
    {3, 2, "2、PLC型号:(032 丰炜 M系列)"},
    {4, 0, "2、PLC型号:(040 西门子 S7-200)"},
    {4, 1, "2、PLC型号:(041 西门子 S7-300)"},
    {5, 0, "2、PLC型号:(050 富士  NB系列)"},
    {6, 0, "2、PLC型号:(060 松下 FP系列)"},
    {7, 0, "2、PLC型号:(070 台达 DVP)"},
    {8, 0, "2、PLC型号:(080  莫迪康 NEZA系列)"},
    {8, 1, "2、PLC型号:(081  莫迪康)"},
    {9, 0, "2、PLC型号:(090 凯迪恩 CPU304)"},
    {9, 1, "2、PLC型号:(091 凯迪恩 CPU30EX)"},
    {9, 2, "2、PLC型号:(092 凯迪恩 CPU306)"},
    {9, 3, "2、PLC型号:(093 凯迪恩 CPU306EX)"},
    {9, 4, "2、PLC型号:(094 凯迪恩 CPU308)"},
    {10, 0, "2、PLC型号:(100 AB Micrologix1000)"},
    {10, 1, "2、PLC型号:(101 AB Micrologix1200)"},
    {10, 2, "2、PLC型号:(102 AB Micrologix1500)"},
    {10, 3, "2、PLC型号:(103 AB SLC504)"},
    {10, 4, "2、PLC型号:(104 AB SLC505)"},
    {11, 0, "2、PLC型号:(110 LG K10S1)"},
    {11, 1, "2、PLC型号:(111 LG K10S)"},
    {11, 2, "2、PLC型号:(112 LG K30S)"},
    {11, 3, "2、PLC型号:(113 LG K60S)"},
    {11, 4, "2、PLC型号:(114 LG K80S)"},
    {11, 5, "2、PLC型号:(115 LG K120S)"},
    {11, 6, "2、PLC型号:(116 LG K200S)"},
    {11, 7, "2、PLC型号:(117 LG K300S)"},
    {12, 0, "2、PLC型号:(永宏 FBs系列)"},
    {13, 0, "2、PLC型号:(130 海为 S系列)"},
    {13, 1, "2、PLC型号:(131 海为 H系列)"},
    {14, 0, "2、PLC型号:(140 基恩士 KV-1000)"},
    {14, 1, "2、PLC型号:(141 基恩士 KV-3000)"},
    {14, 2, "2、PLC型号:(142 基恩士 可视KV系列)"},
    {15, 0, "2、PLC型号:(150 科士达 EPower)"},
    {15, 1, "2、PLC型号:(151 科士达 HiPower)"},
    {15, 2, "2、PLC型号:(152 科士达 EPower Slaver)"},
    {16, 0, "2、PLC型号:(160 佳创 佳创设备)"},
    {17, 0, "2、PLC型号:(170 信捷 XC )"},
    {17, 1, "2、PLC型号:(171 信捷 XCM)"},
    {18, 0, "2、PLC型号:(180 德维森 V80系列)"},
    {19, 0, "2、PLC型号:(190 Modbus  RTU Master)"},
    {19, 1, "2、PLC型号:(191 Modbus  RTU Slave)"},
    {19, 2, "2、PLC型号:(192 Modbus  ASCII Master)"},
    {19, 3, "2、PLC型号:(193 Modbus  ASCII Slave)"},
    {20, 0, "2、PLC型号:(200 光洋 CCM协议)"},
    {21, 0, "2、PLC型号:(210 伺服驱动器 LustBus)"},
    {22, 0, "2、PLC型号:(220 和利时 LM系列PLC)"},
    {23, 0, "2、PLC型号:(230 日立 EH系列PLC)"},
    {24, 0, "2、PLC型号:(240 Kestrun NULL PLC"},
    {24, 1, "2、PLC型号:(241 Kestrun 穿透)"},
    {25, 0, "2、PLC型号:(250 亚特克温控仪表)"},
    {26, 0, "2、PLC型号:(260 横河YOKOGAWA FA-M3)"},
    {27, 0, "2、PLC型号:(270 和泉IDEC FC系列)"},
    {28, 0, "2、PLC型号:(280 正航电子 A5系列)"},
    {29, 0, "2、PLC型号:(290 研华分布式I/O ADAM-4017)"},
    {29, 1, "2、PLC型号:(291 研华分布式I/O ADAM-4060)"},
};

// Chinese and English texts of one setting's values.
struct setting_texts {
  // Both lists are indexed by the same setting value and must hold at least count entries in the
  // same order. The structure only points at them and owns nothing.
  const char* const* chinese;
  const char* const* english;
  int count;
};
// The position is the index kept in the link's settings: baud_index 4 shows 19200. Moving an entry
// changes what existing settings display, and a new one needs its twin in the English list and a
// higher count in link_texts.
constexpr const char* baud_zh[] = {"3、波特率:1200",  "3、波特率:2400",   "3、波特率:4800",
                                   "3、波特率:9600",  "3、波特率:19200",  "3、波特率:38400",
                                   "3、波特率:57600", "3、波特率:115200", "3、波特率:187.5k"};
constexpr const char* baud_en[] = {"3、baud:1200",  "3、baud:2400",   "3、baud:4800",  "3、baud:9600", "3、baud:19200",
                                   "3、baud:38400", "3、baud:57600", "3、baud:115200", "3、baud:187.5k"};
// Index 0 is none, 1 even and 2 odd.
constexpr const char* parity_zh[] = {"4、校验位:无校验", "4、校验位:偶校验", "4、校验位:奇校验"};
constexpr const char* parity_en[] = {"4、Check bit:None", "4、Check bit:even", "4、Check bit:odd "};
constexpr const char* data_zh[] = {"5、数据位:7位", "5、数据位:8位"};
constexpr const char* data_en[] = {"5、data bit:7", "5、data bit:8"};
constexpr const char* stop_zh[] = {"6、停止位:1位", "6、停止位:2位"};
constexpr const char* stop_en[] = {"6、Stop bit :1", "6、Stop bit :2"};

// One white text of the box; an index outside its table draws nothing.
void box_text(int32_t x, int32_t y, const setting_texts& texts, int index) {
  // The check comes before the lookup because the index comes from stored link settings and may
  // lie outside the table.
  if (index < 0 || index >= texts.count) return;
  const char* utf8 = system_params.ui_language == 0 ? texts.chinese[index] : texts.english[index];
  lcd_draw_text(x, y, 1, 1, 0xFFFFFF, gbk_text(utf8), lcd_owner_overlay);
}

// The titles are wrapped in lists of one so that they take the same language choice and conversion
// as the settings. Those lists end with this function, which is enough because box_text is done
// with them when it returns.
void link_texts(const char* title_zh, const char* title_en, const LinkParams& link) {
  const char* titles_zh[] = {title_zh};
  const char* titles_en[] = {title_en};
  box_text(100, 112, {titles_zh, titles_en, 1}, 0);
  box_text(270, 184, {stop_zh, stop_en, 2}, link.stop_bits_index);
  box_text(100, 160, {baud_zh, baud_en, 9}, link.baud_index);
  box_text(100, 184, {parity_zh, parity_en, 3}, link.parity_index);
  box_text(270, 160, {data_zh, data_en, 2}, link.data_bits_index);
}

}  // namespace

// A plain search from the top, so the order of the rows does not matter as long as no pair appears
// twice. Family 19 with model 2 gives the Modbus ASCII Master line. With the English texts the
// table is not consulted at all.
const char* plc_model_text(int8_t family, int8_t model) {
  if (system_params.ui_language != 0) return "                          ";
  for (const model_row& row : model_rows)
    if (row.family == family && row.model == model) return reinterpret_cast<const char*>(gbk_text(row.text));
  return "";
}

void comm_error_screen_draw() {
  hw_hook(1);
  saver_idle_seconds = 0;
  // The test comes before the increment. The 32nd drawing finds 31, resets to 0 and leaves 1; the
  // 63rd finds 31 again, which gives the step of 31.
  if (comm_error_draw_count > 30) {
    hw_hook(1);
    comm_error_draw_count = 0;
  }
  ++comm_error_draw_count;
  // The frame takes a width and height, 400 by 116, while the fill takes the far corner, 440 and
  // 218. Both describe the same rectangle, so a move or resize must change the two calls together.
  lcd_draw_shaded_frame(40, 102, 400, 116, 8, 8, 0xFFFF, lcd_owner_overlay);
  lcd_fill_rect(40, 102, 440, 218, 255, lcd_owner_overlay);
  // The box is already drawn at this point, so leaving here still shows it, only without text.
  if (com1_comm_error != 1 && com2_comm_error != 1) return;
  const char* model = plc_model_text(int8_t(com1_settings.protocol_type), int8_t(com1_settings.protocol_subtype));
  lcd_draw_text(100, 136, 1, 1, 0xFFFFFF, reinterpret_cast<const uint8_t*>(model), lcd_owner_overlay);
  if (com1_comm_error == 1) link_texts("1、串口1 通信错误    请接PLC...", "1、COM1 Connection error ....", com1_settings);
  if (com2_comm_error == 1) link_texts("1、串口2 通信错误    请接PLC...", "1、COM2 Connection error ....", com2_settings);
}

int32_t download_total = 0;
uint32_t download_remaining = 0;
int32_t download_percent = 0;

// Painted from back to front: the full-screen fill would cover the box and the version block if it
// came later.
void download_screen_draw() {
  lcd_fill_rect_front(0, 0, lcd_columns, lcd_rows, 0xC9C900, lcd_owner_overlay);
  lcd_draw_shaded_frame_front(40, 102, 400, 116, 8, 8, 0xFFFF, lcd_owner_overlay);
  lcd_fill_rect_front(40, 102, 440, 218, 255, lcd_owner_overlay);
  lcd_draw_text_front(90, 107, 2, 2, 0xFF0000, gbk_text("   正在下载工程"),
                      lcd_owner_overlay);
  firmware_version_draw(device_text);
}

void loading_screen_draw() {
  lcd_fill_rect(0, 0, lcd_columns, lcd_rows, 0xC9C9, lcd_owner_overlay);
  lcd_draw_shaded_frame(40, 102, 400, 116, 8, 8, 0xFFFF00, lcd_owner_overlay);
  lcd_fill_rect(40, 102, 440, 218, 255, lcd_owner_overlay);
  // Plain ASCII has the same bytes in GBK, so this literal needs no conversion. The language
  // setting is not consulted here.
  lcd_draw_text_front(40, 107, 2, 2, 0xFF0000, reinterpret_cast<const uint8_t*>(" Loading Please wait..."),
                      lcd_owner_cursor);
}

void download_progress_draw(char* text) {
  // Kept within 0 .. 100: a total of 0, or more remaining than the total, shows 0 %.
  double percent = 0;
  // Both counts become doubles before the subtraction because the remaining count is unsigned.
  // With a total of 1000 and 1200 remaining this gives -20, which the next line raises to 0; in
  // unsigned arithmetic the difference would wrap to a huge number and end up as 100.
  if (download_total > 0) percent = (double(download_total) - double(download_remaining)) / download_total * 100;
  // Written as a negated test so that a value that is not a number would also become 0.
  if (!(percent >= 0)) percent = 0;
  if (percent > 100) percent = 100;
  // The fraction is dropped, so 99.9 shows as 99 and 100 appears only when nothing remains.
  download_percent = int32_t(percent);
  // At 100 the tens come to 10, and the character ten places after '0' is ':', so text holds
  // ":0%".
  text[0] = char('0' + download_percent / 10);
  text[1] = char('0' + download_percent % 10);
  text[2] = '%';
  text[3] = 0;
  // Recognises the ":0%" of a full download and draws a literal instead, since "100%" with its end
  // mark needs five bytes and text is only promised four. The caller's buffer keeps ":0%".
  const char* shown = text[0] == ':' && text[1] == '0' ? "100%" : text;
  lcd_draw_text_front(230, 178, 2, 2, 255, reinterpret_cast<const uint8_t*>(shown), lcd_owner_background);
}

// The fill has to come first, as the version block and the message are drawn on top of it.
void safe_mode_screen_draw() {
  lcd_fill_rect_front(0, 0, lcd_columns, lcd_rows, 255, lcd_owner_cursor);
  firmware_version_draw(device_text);
  const uint8_t* text = system_params.ui_language == 0 ? gbk_text("安全模式运行!")
                                                      : reinterpret_cast<const uint8_t*>("Safe mode operation!");
  lcd_draw_text_front(136, 132, 1, 1, 0xFFFFFF, text, lcd_owner_overlay);
}
