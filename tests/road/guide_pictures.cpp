// The pictures of the user guide (帮助 > 帮助文档): a first project made in the real editor
// (offscreen), its windows photographed as a user sees them, and the compiled screen on the
// real simulator (headless) against a libmodbus RTU slave on a socat pty pair. The pictures
// go beside the guide, editor/frame/help/images, as small palette PNGs.
//
// The build compiles this program; no test run starts it. scripts/guide-pictures builds and
// runs it: run that script again whenever a window the guide shows changes, look at the
// pictures and commit them with the change.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QImageWriter>
#include <QListWidget>
#include <QWidget>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "editor/macro/tests/macro_editor_support.h"
#include "emulated_panel.h"
#include "engine/api/control.h"
#include "engine/api/document.h"
#include "pages/buttons/bitbutton.h"
#include "pages/buttons/bitpilotlamp.h"
#include "pages/buttons/button_pages.h"
#include "pages/numbers/datashow.h"
#include "pages/numbers/number_pages.h"
#include "platform/ui/dialog.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/property_sheet.h"
#include "project/link_pages.h"
#include "project/system_parameters.h"
#include "road_support.h"
#include "settings_sheet_support.h"
#include "tests/support/golden_image.h"
#include "tests/support/script_answer.h"
#include "transfer/download.h"
#include "transfer/panel_models.h"
#include "transfer/ui/download_dialog.h"
#include "transfer/ui/usb_host.h"
#include "view/compile_commands.h"
#include "view/new_project_wizard.h"
#include "view/simulator_launcher.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using road::Place;

// The guide's pictures, beside the guide in the source tree.
fs::path PictureFolder() { return fs::path(KV_SOURCE_DIR) / "editor/frame/help/images"; }

// The folder the wizard's picture shows the new project in: the same in every run.
fs::path ProjectFolder() { return fs::temp_directory_path() / "Kestrun"; }

// A screenshot with at most 256 colours: windows are mostly flat colours, so the most
// frequent colour of each 4-bit-per-channel box stands for its box, the 256 most frequent
// boxes make the palette and every pixel takes its nearest entry.
QImage ToPalette(const QImage& shot) {
  const QImage rgb = shot.convertToFormat(QImage::Format_RGB32);
  std::unordered_map<QRgb, int> counts;
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x) ++counts[line[x] | 0xFF000000u];
  }
  struct Box {
    int pixels = 0, best = 0;
    QRgb colour = 0;
  };
  std::map<int, Box> boxes;
  for (const auto& [colour, n] : counts) {
    Box& box = boxes[(qRed(colour) >> 4) << 8 | (qGreen(colour) >> 4) << 4 | (qBlue(colour) >> 4)];
    box.pixels += n;
    if (n > box.best) box.best = n, box.colour = colour;
  }
  std::vector<Box> ranked;
  if (counts.size() <= 256)
    for (const auto& [colour, n] : counts) ranked.push_back({n, n, colour});
  else
    for (const auto& [key, box] : boxes) ranked.push_back(box);
  std::sort(ranked.begin(), ranked.end(), [](const Box& a, const Box& b) {
    return a.pixels != b.pixels ? a.pixels > b.pixels : a.colour < b.colour;
  });
  QList<QRgb> palette;
  for (size_t i = 0; i < ranked.size() && i < 256; ++i) palette.push_back(ranked[i].colour);
  return rgb.convertToFormat(QImage::Format_Indexed8, palette, Qt::ThresholdDither);
}

// Writes `shot` as the guide's picture `name`.
void WritePicture(const QImage& shot, const std::string& name) {
  const fs::path file = PictureFolder() / name;
  QImageWriter writer(QString::fromStdString(file.string()), "png");
  writer.setQuality(0);  // the strongest compression
  const QImage picture = ToPalette(shot);
  ASSERT_TRUE(writer.write(picture)) << file << ": " << writer.errorString().toStdString();
  std::printf("[guide] %-28s %4d x %-4d %6ju bytes\n", name.c_str(), picture.width(), picture.height(),
              std::uintmax_t(fs::file_size(file)));
}

// Writes what `window` shows as the guide's picture `name`.
void Photograph(QWidget& window, const std::string& name) {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  WritePicture(window.grab().toImage(), name);
}

// The places of the first project's parts on its screen (panel pixels), as the first
// project's road sets them, so that the simulator's picture waits on its golden number.
constexpr Place kBitButton = {40, 40, 80, 50};
constexpr Place kBitLamp = {160, 40, 60, 50};
constexpr Place kNumeric = {260, 40, 120, 40};

class GuidePictures : public road::PanelRoad {
 protected:
  void SetUp() override {
    fs::create_directories(PictureFolder());
    fs::create_directories(ProjectFolder());
    // A caret that does not blink shows the same in every run.
    QApplication::setCursorFlashTime(0);
    StartRoad(road::SerialChoice{}, "coil 1 1\nhr 100 4321\n");
    if (HasFatalFailure()) return;
    // One time of day in every log, so that a run again changes only what the windows change.
    Frame().outputClock = [] { return std::array<int, 3>{9, 30, 0}; };
    pages::RegisterButtonPages();
    pages::RegisterNumberPages();
  }

  void TearDown() override {
    PanelRoad::TearDown();
    std::error_code ignored;
    fs::remove_all(ProjectFolder(), ignored);
  }

  // Double-clicks `part`; `edit` works its sheet's first page, then the sheet is
  // photographed as `picture` and closed with OK.
  template <class Page>
  void SetPart(vx::VxUnit* part, const std::string& picture, const std::function<void(Page&)>& edit) {
    ASSERT_NE(part, nullptr);
    ASSERT_NE(EditWithSheet(0, part,
                            [&](ui::PropertySheet& s) {
                              auto* page = dynamic_cast<Page*>(s.Page(0));
                              ASSERT_NE(page, nullptr) << s.Caption();
                              edit(*page);
                              Photograph(s, picture);
                              s.Click(ui::kIdOk);
                              EXPECT_FALSE(s.InModalLoop()) << ::testing::PrintToString(Messages());
                            }),
              nullptr);
  }
};

TEST_F(GuidePictures, TheFirstProjectFromTheWizardToTheSimulatedPanel) {
  std::vector<std::string> shown;
  ASSERT_TRUE(editor_->NewProject("第一个工程", "480x320 Pixels (VGA)", 19, &shown,
                                  [&](ui::PropertySheet& wizard, int page) {
                                    if (page == 0) {
                                      editor_->answers.QueueFiles({ProjectFolder().string()});
                                      wizard.Page(0)->Click(kIdBrowseFolder);
                                    }
                                    Photograph(wizard, page == 0 ? "wizard-model.png" : "wizard-link.png");
                                  }))
      << ::testing::PrintToString(Messages());
  ASSERT_EQ(shown, (std::vector<std::string>{"Modbus", "RTU主站"}));

  ASSERT_TRUE(test::RunSettingsSheet([&] { Frame().RunCommand(kCmdLink1); }, 3,
                                     [&](ui::PropertySheet& sheet) {
                                       ASSERT_TRUE(sheet.SetActivePage(1));
                                       Photograph(sheet, "link-sheet.png");
                                     }));
  ASSERT_TRUE(SetLink1(line_));
  ASSERT_TRUE(test::RunSettingsSheet([&] { Frame().RunCommand(kCmdSystemParameters); }, 1,
                                     [&](ui::PropertySheet& sheet) {
                                       ui::Dialog& page = *sheet.Page(0);
                                       if (page.ItemCheck(project::sp::kBacklightOn) == 0)
                                         page.Click(project::sp::kBacklightOn);
                                       Photograph(sheet, "system-parameters.png");
                                       ASSERT_TRUE(sheet.Click(ui::kIdOk));
                                     }));

  using B = pages::CBitbutton;
  SetPart<B>(PlaceFromToolbox(0, 53042, kBitButton), "bit-button-sheet.png", [](B& g) {
    g.SetItemText(B::kIdWriteAddress, "0x1");
    g.Click(B::kIdAlternate);
    if (g.ItemCheck(B::kIdMonitor) == 0) g.Click(B::kIdMonitor);
    if (g.ItemCheck(B::kIdSameAsWrite) == 0) g.Click(B::kIdSameAsWrite);
  });
  using L = pages::CBitPilotLamp;
  vx::VxUnit* lamp = PlaceFromToolbox(0, 53046, kBitLamp);
  ASSERT_NE(lamp, nullptr);
  ASSERT_NE(EditWithSheet(0, lamp,
                          [](ui::PropertySheet& s) {
                            auto* g = dynamic_cast<L*>(s.Page(0));
                            ASSERT_NE(g, nullptr);
                            g->SetItemText(L::kIdMonitorAddress, "0x1");
                            s.Click(ui::kIdOk);
                          }),
            nullptr);
  using N = pages::CDataShow;
  SetPart<N>(PlaceFromToolbox(0, 53049, kNumeric), "numeric-display-sheet.png", [](N& g) {
    g.SetItemText(N::kIdMonitorAddress, "4x100");
    g.SetItemText(N::kIdTotal, "5");
  });

  // The macro editor: a macro written and built.
  EXPECT_EQ(test::WithNewMacro(Frame(),
                               [](MacroCompilerPage& page) {
                                 page.SetItemText(MacroCompilerPage::kIdName, "Pump");
                                 page.Editor()->SetText(
                                     "#include \"MacroInit.h\"\n\n// 泵的启动延时\nvoid Macro_main( )\n{\n"
                                     "  int delay = 10;\n  (void)delay;\n}\n");
                                 EXPECT_EQ(test::BuildMacro(page), std::vector<std::string>{"0 errors!  编译成功!"});
                                 Photograph(page, "macro-editor.png");
                               }),
            1);

  CompileProject();
  if (HasFatalFailure()) return;
  Screen(0).ClearSelection();
  Frame().resize(1200, 760);
  Frame().show();
  road::Pump();
  // The output pane at its last line, the compile's result.
  Frame().OutputList()->scrollToItem(Frame().OutputList()->item(Frame().OutputList()->count() - 1));
  Photograph(Frame(), "main-window.png");

  // The download dialog after a download to an emulated panel of the project's model.
  transfer::test::ManualClock clock;
  transfer::test::EmulatedPanel panel(clock);
  const int model = project::Tables().system.panelModel;
  panel.Config().hardwareCode = uint8_t(transfer::HardwareCode3A(model) != 0 ? transfer::HardwareCode3A(model) : model);
  Frame().SetUsb(std::make_unique<transfer::UsbHost>(panel, clock));
  bool downloaded = false;
  ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* d = dynamic_cast<transfer::DownloadDialog*>(window);
    ASSERT_NE(d, nullptr);
    d->SetLocalTime([] {
      std::tm time{};
      time.tm_hour = 9, time.tm_min = 30;
      return time;
    });
    ASSERT_TRUE(d->Click(transfer::kIdDownload));
    Frame().Usb()->Workers().Join();
    d->TakeEvents();
    downloaded = panel.incompleteFiles == 0 && !panel.files.empty();
    Photograph(*d, "download-dialog.png");
    d->Click(transfer::kIdCloseDownload);
  });
  ASSERT_TRUE(Frame().RunCommand(kCmdUsbDownload));
  road::Pump();
  EXPECT_TRUE(downloaded);

  // The simulator once the PLC's value is on its screen.
  const fs::path frames = dir_.path() / "frames";
  HeadlessRun(frames, test::ScriptAnswer::AwaitLine(frames / "polled") + "png simulator.png\nquit\n");
  const fs::path golden = fs::path(KV_TEST_DATA_DIR) / "golden" / "numeric_4321.png";
  {
    test::ScriptAnswer polled(frames / "polled", [&, shown = test::FrameShows(frames, [&](const QImage& frame) {
                                                       std::string error;
                                                       return test::PixelsDifferingFrom(road::Region(frame, kNumeric),
                                                                                        golden, &error) == 0;
                                                     })] { return slave_.answered("1 0 8") >= 3 && shown(); });
    ASSERT_TRUE(Frame().RunCommand(kCmdSimulate));
    ASSERT_TRUE(road::AwaitFile(frames / "simulator.png", 180)) << "the simulator's picture";
    const QImage picture = road::LoadPicture(frames / "simulator.png");
    ASSERT_FALSE(picture.isNull());
    WritePicture(picture, "simulator.png");
  }
  Commands().Launcher().Join();
  road::Pump();
}

}  // namespace
}  // namespace kv
