// The touch script's reader: commands, their numbers, and the lines it passes over.
#include <gtest/gtest.h>

#include "simulator/host/host_touch_script.h"

namespace {

struct expected_step {
  host_touch_op op;
  int a;
  int b;
  const char* word;
};

TEST(HostTouchScript, LinesBecomeSteps) {
  struct row {
    const char* name;
    const char* text;
    std::vector<expected_step> steps;
  };
  const row rows[] = {
      {"every command",
       "wait 50\npress 100 120\nmove 90 -4\nrelease\npng shot.png\nmenu 32772\nquit\n",
       {{host_touch_wait, 50, 0, ""},
        {host_touch_press, 100, 120, ""},
        {host_touch_move, 90, -4, ""},
        {host_touch_release, 0, 0, ""},
        {host_touch_png, 0, 0, "shot.png"},
        {host_touch_menu, 32772, 0, ""},
        {host_touch_quit, 0, 0, ""}}},
      {"comments, blank lines and CR LF pass", "# setup\r\n\r\n   \n\t#press 1 2\nwait 5\r\n",
       {{host_touch_wait, 5, 0, ""}}},
      {"last line without a newline", "release\nwait 7", {{host_touch_release, 0, 0, ""}, {host_touch_wait, 7, 0, ""}}},
      {"blanks around and between words", "  press\t 3   4  ", {{host_touch_press, 3, 4, ""}}},
      {"negative wait is no wait", "wait -20", {{host_touch_wait, 0, 0, ""}}},
      {"missing and unreadable numbers are 0", "press 9\nwait soon\nmenu",
       {{host_touch_press, 9, 0, ""}, {host_touch_wait, 0, 0, ""}, {host_touch_menu, 0, 0, ""}}},
      {"number followed by letters keeps its digits", "press 12px 30", {{host_touch_press, 12, 30, ""}}},
      {"huge numbers saturate", "press 99999999999 -99999999999",
       {{host_touch_press, 2147483647, -2147483647 - 1, ""}}},
      {"png without a name", "png", {{host_touch_png, 0, 0, ""}}},
      {"await a file, at most so long", "await 3000 go.txt\nawait -5 x", {{host_touch_await, 3000, 0, "go.txt"},
                                                                      {host_touch_await, 0, 0, "x"}}},
      {"unknown command is kept to be reported", "tap 1 2\nWAIT 5",
       {{host_touch_unknown, 0, 0, "tap"}, {host_touch_unknown, 0, 0, "WAIT"}}},
      {"words after a command's own are ignored", "release now please", {{host_touch_release, 0, 0, ""}}},
      {"empty script", "", {}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::vector<host_touch_step> steps = host_parse_touch_script(r.text);
    ASSERT_EQ(steps.size(), r.steps.size());
    for (size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(steps[i].op, r.steps[i].op);
      EXPECT_EQ(steps[i].a, r.steps[i].a);
      EXPECT_EQ(steps[i].b, r.steps[i].b);
      EXPECT_EQ(steps[i].word, r.steps[i].word);
    }
  }
}

TEST(HostTouchScript, PicturesGoToTheFramesFolder) {
  EXPECT_EQ(host_touch_png_path("shot.png", "/tmp/frames"), "/tmp/frames/shot.png");
  EXPECT_EQ(host_touch_png_path("/abs/shot.png", "/tmp/frames"), "/abs/shot.png");
  EXPECT_EQ(host_touch_png_path("shot.png", ""), "shot.png");
  EXPECT_EQ(host_touch_png_path("", "/tmp/frames"), "");
}

}  // namespace
