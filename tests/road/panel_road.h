// The fixture of the road tests that run a project on the simulated panel: the real editor
// (offscreen) with the simulator and its Modbus module in its program folder, parts placed
// from the toolbox and set on their sheets, and the pictures the headless simulator writes
// awaited while the editor's events go on.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <thread>

#include "engine/api/control.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/property_sheet.h"
#include "view/compile_commands.h"
#include "view/simulator_launcher.h"
#include "view_support.h"

namespace kv::test {

// A place on the LCD: left, top, width, height.
struct Place {
  int x, y, w, h;
};
// The simulator's window shows the LCD from this point.
inline constexpr int kLcdX = 59, kLcdY = 72;

inline QImage LcdRegion(const QImage& frame, const Place& p) { return frame.copy(kLcdX + p.x, kLcdY + p.y, p.w, p.h); }

inline void PumpRoadEvents() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

class PanelRoad : public ::testing::Test {
 protected:
  explicit PanelRoad(const char* tempName) : dir_(tempName) {}

  void SetUp() override {
    editor_ = std::make_unique<Editor>();
    ASSERT_NE(editor_->view, nullptr);
    Frame().cursorPos = [] { return QPoint(-10000, -10000); };
    const std::filesystem::path program = editor_->program.path();
    std::filesystem::copy_file(std::filesystem::path(KV_PROGRAM_DIR) / "QVHMI", program / "Monitor_480_320");
    std::filesystem::copy_file(std::filesystem::path(KV_PROGRAM_DIR) / "ModbusRtu.so", program / "ModbusRtu.so");
    LinkProgramData(program);
  }
  void TearDown() override {
    for (const char* name : {"QVHMI_HEADLESS", "QVHMI_FRAMES", "QVHMI_SCRIPT", "QVHMI_CLOCK"}) unsetenv(name);
    if (editor_ && editor_->view) editor_->view->CompileCommands().Launcher().Join();
    editor_.reset();
  }

  CMainFrame& Frame() { return *editor_->frame; }
  vx::VxSheet& Screen() { return *editor_->view->Canvas().Document()->GetSheet(0); }

  // Places a part and works its sheet; `edit` must close it with OK. False when the sheet
  // did not open or stayed open.
  template <class Page>
  bool PlaceAndSet(int command, const Place& at, const std::function<void(ui::PropertySheet&, Page&)>& edit) {
    vx::VxUnit* part = editor_->PlaceFromToolbox(0, command, at.x, at.y, at.w, at.h);
    return part != nullptr && SetOnSheet<Page>(*part, edit);
  }
  // Double-clicks the unit, as the user does, and works the sheet that opens as above.
  template <class Page>
  bool SetOnSheet(vx::VxUnit& unit, const std::function<void(ui::PropertySheet&, Page&)>& edit) {
    Screen().ClearSelection();
    Screen().Select(&unit);
    bool closed = false;
    ui::QueueModalActionForTesting([&](QWidget* window) {
      auto* s = dynamic_cast<ui::PropertySheet*>(window);
      if (s == nullptr) return;
      if (auto* g = dynamic_cast<Page*>(s->Page(0))) {
        edit(*s, *g);
        s->Click(ui::kIdOk);
        closed = !s->InModalLoop();
      }
      if (s->InModalLoop()) s->Click(ui::kIdCancel);
    });
    vx::VxOnHostNotification(editor_->view->Canvas().Document(), vx::kNotifyDblClick, 0, nullptr);
    PumpRoadEvents();
    return closed;
  }

  // The compile command; false (and the output said) when it did not succeed.
  bool Compiled() {
    editor_->Compile();
    const std::vector<std::string> out = editor_->Output();
    EXPECT_FALSE(out.empty());
    if (out.empty() || out.back() != "编译成功，数据已生成.") {
      ADD_FAILURE() << ::testing::PrintToString(out);
      return false;
    }
    return true;
  }
  // The next simulation runs headless and plays `script`; the frames folder it writes to.
  std::filesystem::path HeadlessRun(const std::string& script) {
    const std::filesystem::path frames = dir_.path() / "frames";
    std::filesystem::create_directories(frames);
    WriteFile(dir_.path() / "touch.txt", script);
    setenv("QVHMI_HEADLESS", "1", 1);
    setenv("QVHMI_FRAMES", frames.c_str(), 1);
    setenv("QVHMI_SCRIPT", (dir_.path() / "touch.txt").c_str(), 1);
    return frames;
  }

  // A picture the simulator wrote, waited for while the editor's events go on (bounded);
  // null when it never came.
  static QImage AwaitPicture(const std::filesystem::path& file) {
    QImage image;
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (image.isNull() && std::chrono::steady_clock::now() < end) {
      if (!image.load(QString::fromStdString(file.string()))) {
        PumpRoadEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
    return image;
  }

  TempDir dir_;
  std::unique_ptr<Editor> editor_;
};

}  // namespace kv::test
