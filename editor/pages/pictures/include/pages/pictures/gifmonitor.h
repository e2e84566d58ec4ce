// The GIF display's general page "一般" (dialog 239), page 0 of the sheet "GIF显示器": the
// animated GIF the part plays. Choosing a file splits it into at most 32 frames, which
// become the pictures of the part's frame units "rect1" .. "rect32" (of a fresh copy of the
// kind's part template each time, so no frame of an earlier GIF stays); "运行测试"
// plays them in the preview, one frame every 100 ms, until "停止运行" shows frame 1 again.
// OK refuses a part without a GIF, then checks the visibility page's bit and the advanced
// page's control bit, writes the 20 lines of the three pages and puts the preview's part on
// the screen in place of the edited one.
#pragma once
#include <string>

#include "pages/general_page.h"

namespace kv::pages {

class CGifMonitor : public GeneralPage {
 public:
  static constexpr int kIdName = 1025;
  static constexpr int kIdFile = 1015;
  static constexpr int kIdChoose = 1381;
  static constexpr int kIdRunTest = 1065;
  static constexpr int kTestTimer = 0;
  static constexpr int kTestPeriodMs = 100;
  // The frames a part holds; a GIF's later frames are left out.
  static constexpr int kMaxFrames = 32;
  static constexpr const char* kGifFilter = "GIF图片文件(*.gif)|*.gif||";
  // Member 0: the number of frames (line 11).
  static constexpr int kMemberFrames = 0;

  explicit CGifMonitor(parts::PartPropertyImage& image);

  int FrameCount() const { return Member(kMemberFrames); }
  // The frame the test animation shows, 0 while it is stopped.
  int CurrentFrame() const { return current_; }
  bool TestRunning() const { return running_; }
  // Only frame f (1..32) of the preview's part is visible.
  void ShowFrame(int f);

  bool OnApply() override;
  bool CheckValues() override;

 protected:
  bool OnInitDialog() override;
  void OnTimer(int id) override;

 private:
  void OnChooseGif();
  void OnRunTest();
  // The GIF's frames into a fresh template in the preview; false after a refusal, with the
  // preview as it was.
  bool TakeGif(const std::string& path);
  // Where the part sits in the preview, locked.
  void PlacePart();

  int current_ = 0;
  bool running_ = false;
};

}  // namespace kv::pages
