// The communication-error box: drawn by the system-screen task while its request stands
// (unless LB4023 holds it back), its texts for the link that failed, and its withdrawal
// by the history control task once a link answers again.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/gbk.h"
#include "simulator/firmware/boot.h"
#include "simulator/firmware/com_link.h"
#include "simulator/firmware/history_control.h"
#include "simulator/firmware/lcd.h"
#include "simulator/firmware/link_params.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/poll_builder.h"
#include "simulator/firmware/poll_list.h"
#include "simulator/firmware/service_tasks.h"
#include "simulator/firmware/status_screens.h"
#include "simulator/firmware/sys_screen.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/tests/runtime_support.h"
#include "simulator/firmware/ui_task.h"

namespace {

// Checks the notices the firmware draws by itself: the communication-error box, the download and
// loading notices and the safe-mode screen. A test sets the state variables or request flags,
// calls the drawing function or lets a task cycle run, and then compares pixels with the expected
// colours. The fixture's at() and lettered() read the back buffer, while the later tests look at
// the front buffer through FrontView. Much of the state is global, so tests set it up first and
// put back what would reach the next one.
class CommErrorBox : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_tables_reset();
    com1_comm_error = com2_comm_error = 0;
    comm_error_active = link_ok_any = 0;
    comm_error_draw_count = 0;
    system_params.ui_language = 0;
    com1_settings = {};
    com2_settings = {};
  }
  void TearDown() override { runtime_tables_reset(); }
  static uint16_t at(int x, int y) { return lcd_get_pixel(uint32_t(x), uint32_t(y)); }
  // Cells of the box's inside that are not its red.
  static int lettered() {
    int n = 0;
    // The bounds stay inside the box's shaded frame, whose cells are not red and would be counted
    // as lettering.
    for (int y = 103; y < 218; ++y)
      for (int x = 41; x < 440; ++x) n += at(x, y) != colour_to_rgb565(255) ? 1 : 0;
    return n;
  }
};

TEST_F(CommErrorBox, TheRequestDrawsTheBoxEveryCycleUnlessLb4023) {
  sys_requests[sys_request_comm_error] = 1;
  // Any value but 0 would do: it makes the reset checked below visible.
  saver_idle_seconds = 40;
  sys_screen_cycle();
  EXPECT_EQ(at(240, 160), colour_to_rgb565(255)) << "the red box";
  EXPECT_NE(at(36, 160), 0) << "its shaded frame";
  EXPECT_EQ(at(20, 20), 0) << "the screen outside stays";
  EXPECT_EQ(lettered(), 0) << "no failed link: the box stays empty";
  EXPECT_EQ(saver_idle_seconds, 0);
  EXPECT_EQ(sys_requests[sys_request_comm_error], 1) << "a state, not taken";
  // The request still stands, so a second cycle draws the box once more and the count reaches 2.
  sys_screen_cycle();
  EXPECT_EQ(comm_error_draw_count, 2);

  // Wipes the box of the earlier cycles; otherwise its red would still be there when LB4023 holds
  // the drawing back.
  std::memset(lcd_back_buffer, 0, sizeof lcd_back_buffer);
  local_memory.bits[local_bit_no_comm_error_box] = 1;
  sys_screen_cycle();
  EXPECT_EQ(at(240, 160), 0) << "LB4023 holds the box back";
  local_memory.bits[local_bit_no_comm_error_box] = 0;
  // The request flag has not been touched since the start, so clearing the bit is enough to bring
  // the box back.
  sys_screen_cycle();
  EXPECT_EQ(at(240, 160), colour_to_rgb565(255)) << "and lets it show again without a new request";
}

TEST_F(CommErrorBox, TheFailedLinksSettingsAreWritten) {
  com1_settings.baud_index = 3;
  com1_settings.protocol_type = 19;
  com1_comm_error = 1;
  comm_error_screen_draw();
  const int com1 = lettered();
  EXPECT_GT(com1, 0);
  // A setting outside its table draws no text for that item.
  com1_settings.baud_index = 9;
  std::memset(lcd_back_buffer, 0, sizeof lcd_back_buffer);
  comm_error_screen_draw();
  // Fewer cells, not none: the protocol setting is still inside its table and keeps its text.
  EXPECT_LT(lettered(), com1);
}

TEST_F(CommErrorBox, ModelLines) {
  // The texts are held in GBK, so they are converted before being compared with this file's UTF-8
  // strings.
  EXPECT_EQ(kv::gbk::ToUtf8(plc_model_text(19, 0)), "2、PLC型号:(190 Modbus  RTU Master)");
  EXPECT_EQ(kv::gbk::ToUtf8(plc_model_text(12, 0)), "2、PLC型号:(永宏 FBs系列)");
  EXPECT_EQ(kv::gbk::ToUtf8(plc_model_text(29, 1)), "2、PLC型号:(291 研华分布式I/O ADAM-4060)");
  // A model or protocol outside the table gives an empty string, not a null pointer: EXPECT_STREQ
  // would fail on null against "".
  EXPECT_STREQ(plc_model_text(19, 7), "");
  EXPECT_STREQ(plc_model_text(30, 0), "");
  EXPECT_STREQ(plc_model_text(-1, 0), "");
  system_params.ui_language = 1;
  // In language 1 the line for this model is 26 spaces.
  EXPECT_EQ(std::string(plc_model_text(19, 0)), std::string(26, ' '));
}

TEST_F(CommErrorBox, TheLinkBackWithdrawsTheBox) {
  struct Case {
    const char* name;
    uint8_t active, ok, window, popup;
    bool withdrawn;
    int keypad;  // the request that draws the open keypad again, -1 none
  } cases[] = {
      {"link back", 1, 1, 0, 0, true, -1},
      {"link back with a window", 1, 1, 1, 0, true, -1},
      {"link back over the decimal keypad", 1, 1, 0, 3, true, sys_request_decimal_keypad},
      {"link back over the upper keyboard", 1, 1, 0, 5, true, sys_request_upper_keyboard},
      {"still failing", 1, 0, 0, 0, false, -1},
      {"no box up", 0, 1, 0, 0, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sys_requests_clear();
    // Raised in all rows, also where no box is up, so the rows that must leave it alone can show
    // that it stays 1.
    sys_requests[sys_request_comm_error] = 1;
    comm_error_active = c.active;
    link_ok_any = c.ok;
    window_open = c.window;
    popup_kind = c.popup;
    comm_error_recovery_step();
    EXPECT_EQ(sys_requests[sys_request_comm_error], c.withdrawn ? 0 : 1);
    EXPECT_EQ(sys_requests[sys_request_redraw_screen], c.withdrawn ? 1 : 0);
    // The window is drawn again only if the box is withdrawn and a window is open.
    EXPECT_EQ(sys_requests[sys_request_redraw_window], c.withdrawn && c.window ? 1 : 0);
    if (c.keypad >= 0) { EXPECT_EQ(sys_requests[c.keypad], 1); }
    // The withdrawal uses up both flags, so the next step does not withdraw again on the strength
    // of the same answer.
    if (c.withdrawn) { EXPECT_EQ(comm_error_active + link_ok_any, 0); }
  }
  window_open = 0;
  popup_kind = 0;
}

}  // namespace

// Looks at the front buffer through lcd_get_pixel (the two share their cell mapping):
// the back buffer is set aside meanwhile.
struct FrontView {
  FrontView() {
    // The back buffer has to be saved before the front buffer is copied over it.
    std::memcpy(back, lcd_back_buffer, sizeof back);
    std::memcpy(lcd_back_buffer, lcd_front_buffer, sizeof back);
  }
  ~FrontView() { std::memcpy(lcd_back_buffer, back, sizeof back); }
  // One store for all views, so two must not be alive at once: the second would save the front
  // picture here and the real back buffer would be lost.
  static inline uint16_t back[lcd_cells];
};
uint16_t front_pixel(int x, int y) {
  FrontView view;
  return lcd_get_pixel(uint32_t(x), uint32_t(y));
}
// Front-buffer pixels of `value` inside x0 .. x1, y0 .. y1 (exclusive), and the rightmost.
int front_count(int x0, int y0, int x1, int y1, uint16_t value, int* right = nullptr) {
  FrontView view;
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (lcd_get_pixel(uint32_t(x), uint32_t(y)) != value) continue;
      ++n;
      // The value is only ever raised, so the caller has to start it low; the callers here that
      // want it pass 0.
      if (right != nullptr && x > *right) *right = x;
    }
  }
  return n;
}

// The download's percentage: the text and what is drawn of it.
TEST(DownloadScreens, ThePercentageHasTwoDigitsAndIsKeptWithinItsRange) {
  struct row {
    int32_t total;
    uint32_t remaining;
    const char* text;
    int32_t percent;
  } rows[] = {
      {200, 0, ":0%", 100},   {200, 200, "00%", 0}, {200, 190, "05%", 5}, {200, 101, "49%", 49},
      {0, 0, "00%", 0},       {100, 200, "00%", 0},  {-5, 3, "00%", 0},
  };
  int right_of_three = 0, right_of_hundred = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    // Wipes the previous row's red digits, which would otherwise be counted and could reach
    // further right.
    lcd_reset();
    download_total = r.total;
    download_remaining = r.remaining;
    char text[21] = {};
    download_progress_draw(text);
    // At 100 % the tens digit is '0' + 10, which is the character ':', hence ":0%". For 101 of 200
    // remaining, 99 / 200 is 49.5 %, cut to 49. A total of 0 or less, or more remaining than the
    // total, gives 0.
    EXPECT_STREQ(text, r.text);
    EXPECT_EQ(download_percent, r.percent);
    int right = 0;
    EXPECT_GT(front_count(230, 178, 400, 210, colour_to_rgb565(255), &right), 0) << "drawn at 230, 178 in red";
    (r.percent == 100 ? right_of_hundred : right_of_three) = right;
  }
  // The text ":0%" has three characters like the other rows, so a wider drawing shows that the ':'
  // is not drawn as it stands.
  EXPECT_GT(right_of_hundred, right_of_three) << "100 % is drawn as the four characters \"100%\"";
  download_total = 0;
  download_remaining = 0;
}

// The download and loading notices come from the download states on the virtual clock:
// the housekeeping task stops the other tasks and draws them.
class DownloadRun : public FirmwareTest {
 protected:
  void SetUp() override {
    FirmwareTest::SetUp();
    fixture::ScreenProject().pack(project);
    // The font has to be in the project before boot() is called in the test.
    project.set("ziku.xbin", fixture::panel_font());  // the notice is Chinese
  }
  void TearDown() override {
    download_total = 0;
    download_remaining = 0;
    FirmwareTest::TearDown();
  }
};

TEST_F(DownloadRun, TheNoticesShowAndTheTasksStop) {
  ASSERT_NO_FATAL_FAILURE(boot());
  run_ms(4000);
  download_state = 1;
  run_ms(200);
  EXPECT_EQ(download_state, 2);
  // Colours carry red in the low byte and blue in the high one: 255 is red, 0xFF0000 blue, and
  // 0xC9C900 an equal mix of green and blue.
  EXPECT_EQ(front_pixel(5, 300), colour_to_rgb565(0xC9C900));
  EXPECT_EQ(front_pixel(240, 200), colour_to_rgb565(255)) << "the red box";
  // A lower bound on the blue cells shows that text was drawn without tying the test to the shapes
  // of the font.
  EXPECT_GT(front_count(40, 107, 440, 140, colour_to_rgb565(0xFF0000)), 100) << "its blue notice";
  std::set<int> running = tasks_running();
  // The start task is left out of the comparison, so it does not matter whether it is still
  // listed.
  running.erase(task_start);
  EXPECT_EQ(running, (std::set<int>{task_housekeeping})) << "only the housekeeping task is left";

  run_ms(3000);  // the notice's 3 s
  // The figures are set before the state, so that the first drawing already finds them: 750 of
  // 1000 done is 75 %.
  download_total = 1000;
  download_remaining = 250;
  download_state = 10;
  run_ms(200);
  EXPECT_EQ(download_state, 11);
  EXPECT_GT(front_count(40, 107, 440, 140, colour_to_rgb565(0xFF0000)), 100) << "the loading notice";
  EXPECT_EQ(download_percent, 75);
  // The state is not set again: the percentage follows the counter while the loading state lasts.
  download_remaining = 0;
  run_ms(200);
  EXPECT_EQ(download_percent, 100);
}

TEST(StatusScreens, TheSafeModeScreen) {
  lcd_reset();
  system_params.ui_language = 1;
  safe_mode_screen_draw();
  EXPECT_EQ(front_pixel(400, 300), colour_to_rgb565(255));
  // Twenty characters of 8 pixels make 160, so the area searched ends at x 296.
  EXPECT_GT(front_count(136, 132, 136 + 20 * 8, 150, 0xFFFF), 50) << "the notice";
  EXPECT_GT(front_count(10, 0, 200, 16, 0xFFFF), 50) << "the version block";
  // This test has no fixture to restore the language, so it does so itself.
  system_params.ui_language = 0;
}
