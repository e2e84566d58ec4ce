// The compile worker: its steps and texts, the endings (errors, refusals, damaged parts,
// files that cannot be written, cancels at every checkpoint), one worker at a time, the
// follow-ups and two compiles giving the same files.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>

#include "common/zip_archive.h"
#include "compile_fixture.h"
#include "platform/dialog_service.h"
#include "platform/settings.h"

namespace kv::compiler {
namespace {

namespace fs = std::filesystem;
using test::FirstValue;
using test::FixtureProject;
using test::OfKind;
using test::RunCompile;
using test::Texts;
using K = CompileEventKind;

// The request's tables, made its own for a change.
project::ProjectTables& Change(CompileRequest& r) {
  // The request holds its tables as const, so they are copied, the copy is put in the request and
  // then changed. The reference stays valid while the request keeps that pointer; the fixture's
  // own tables are not touched.
  auto tables = std::make_shared<project::ProjectTables>(r.project.Tables());
  r.project.tables = tables;
  return *tables;
}

// Looks for a whole output line, not for a part of one, so the expected text must be complete.
bool HasLine(const std::vector<CompileEvent>& events, const std::string& line) {
  const auto lines = Texts(events, K::OutputLine);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A project of two screens with two parts each.
struct TwoScreens : FixtureProject {
  // Each screen gets one part of kind 26 and one of kind 22. Tests further down replace the
  // renderer of just one of these kinds and rely on both being there.
  TwoScreens() {
    for (const char16_t* name : {u"main", u"second"}) {
      vx::VxSheet* sheet = AddScreen(320, 240, 0xFFFFFF, name);
      AddPart(sheet, 26, 10, 10, 60, 30);
      AddPart(sheet, 22, 100, 50, 40, 40, {"part"}, 0x00FF00);
    }
  }
};

// A folder of the user's beside the project's folders, holding one file; made on first use.
std::string UserFolder(const FixtureProject& f) {
  // The file is written only when the folder is first made. A later call therefore finds the
  // folder as the compile left it, and a changed or removed private.dat is not put right again.
  const std::string folder = f.dir / "user";
  if (!fs::exists(folder)) {
    fs::create_directories(folder);
    kv::test::WriteFile(folder + "/private.dat", "the user's own");
  }
  return folder;
}

// Pins the whole course of a good compile: the events, the output lines in their order and the
// archive's entries in theirs. A step that adds a line or a file has to be entered here too.
TEST(CompileRun, SuccessTellsEachStepAndPacksTheArchive) {
  TwoScreens f;
  const auto events = RunCompile(f.Request());
  EXPECT_EQ(FirstValue(events, K::CurrentPage), 0);
  EXPECT_EQ(FirstValue(events, K::End), 1);
  EXPECT_EQ(FirstValue(events, K::Finished), 1);
  EXPECT_EQ(OfKind(events, K::ClearOutput).size(), 2u);
  EXPECT_EQ(Texts(events, K::OutputLine),
            (std::vector<std::string>{"正在初始化工程...", "自动保存完毕，准备编译...", "开始产生触摸屏运行文件...",
                                      "正在编译画面 (000:main)", "正在编译画面 (001:second)", "正在压缩数据.",
                                      "编译成功，数据已生成."}));
  EXPECT_TRUE(OfKind(events, K::MessageBox).empty());
  EXPECT_TRUE(OfKind(events, K::StartSimulator).empty());
  ZipReader zip;
  ASSERT_EQ(zip.OpenFile(f.Archive(), kv::ArchivePassword()), ZipError::Ok);
  std::vector<std::string> names;
  for (const auto& e : zip.Entries()) names.push_back(e.name);
  // The entries are in lower case although the files on disk are not: 0_Page.ypg in the compile
  // folder is Compile/0_page.ypg here. The comparison also fixes their order.
  EXPECT_EQ(names, (std::vector<std::string>{"Compile/0_page.ypg", "Compile/1_page.ypg", "Compile/alarmfile.dat",
                                             "Compile/com1parafile.dat", "Compile/com1prog.bin",
                                             "Compile/com2parafile.dat", "Compile/com2prog.bin",
                                             "Compile/historyfile.dat", "Compile/macroprogfile.dat",
                                             "Compile/macrovarfile.dat", "Compile/qvramqm01.dat",
                                             "Compile/sheetpara.dat", "Compile/systempara.dat",
                                             "Compile/trendparafile.dat", "Compile/writecontrolpara.dat",
                                             "Compile/ziku.xbin"}));
}

TEST(CompileRun, FollowUpsOfTheCommandThatAskedForThem) {
  for (const bool simulate : {false, true}) {
    for (const bool download : {false, true}) {
      // Each of the four combinations gets a project of its own, so no files of an earlier compile
      // are there when the next one runs.
      TwoScreens f;
      CompileRequest r = f.Request();
      r.simulateAfter = simulate;
      r.downloadAfter = download;
      const auto events = RunCompile(std::move(r));
      EXPECT_EQ(OfKind(events, K::StartSimulator).size(), simulate ? 1u : 0u);
      EXPECT_EQ(OfKind(events, K::StartDownload).size(), download ? 1u : 0u);
    }
  }
}

// Both checks report by returning a number of errors, and the final line shows their sum: 3 + 0
// gives 3 and 0 + 2 gives 2. Either one above zero must leave neither compiled files nor an
// archive.
TEST(CompileRun, ErrorsOfTheChecksEndWithTheirCount) {
  struct Case {
    const char* name;
    int validation, references;
  } cases[] = {{"validation", 3, 0}, {"macro references", 0, 2}};
  for (const auto& c : cases) {
    TwoScreens f;
    CompileRequest r = f.Request();
    // The step runs on the worker's thread and holds `c` by reference. That works because
    // RunCompile joins the worker before the loop moves on to the next case.
    r.steps.validate = [&](CompileRun& run) {
      for (int i = 0; i < c.validation; ++i) run.Output("error: address");
      return c.validation;
    };
    r.steps.checkMacroReferences = [&](CompileRun&) { return c.references; };
    const auto events = RunCompile(std::move(r));
    EXPECT_TRUE(HasLine(events, "编译完成，当前共有 " + std::to_string(c.validation + c.references) +
                                    " 处错误需要修改！")) << c.name;
    EXPECT_EQ(FirstValue(events, K::End), 2) << c.name;
    EXPECT_EQ(OfKind(events, K::ShowOutputPane).size(), 1u) << c.name;
    EXPECT_FALSE(HasLine(events, "编译成功，数据已生成.")) << c.name;
    EXPECT_TRUE(test::FileNames(f.CompileFolder()).empty()) << c.name;
    EXPECT_FALSE(fs::exists(f.Archive())) << c.name;
  }
}

TEST(CompileRun, AFailedMacroBuildEndsTheDialogToo) {
  TwoScreens f;
  CompileRequest r = f.Request();
  // For this step 0 means failure and 1 success, the reverse of validate and checkMacroReferences,
  // where 0 means no errors.
  r.steps.buildMacros = [](CompileRun&) { return 0; };
  const auto events = RunCompile(std::move(r));
  EXPECT_EQ(FirstValue(events, K::End), 2);
  EXPECT_EQ(FirstValue(events, K::Finished), 0);
  EXPECT_FALSE(fs::exists(f.Archive()));
}

// Each limit is tested from the side that is refused, and the limit of 100 counted parts from
// both: 99 compile and 100 do not. `page` is the screen last announced when the compile stops.
TEST(CompileRun, ScreensOverTheLimitsAreRefusedBeforeAnythingIsDrawn) {
  struct Case {
    const char* name;
    std::function<void(FixtureProject&)> build;
    bool refused;
    std::string message;
    int page;
  } cases[] = {
      {"99 counted parts", [](FixtureProject& f) {
         // The remainder keeps the parts on the screen: the left edge is at most 299, and with a
         // width of 2 the part ends at 301 of 320 pixels.
         vx::VxSheet* s = f.AddScreen(320, 240);
         for (int i = 0; i < 99; ++i) f.AddPart(s, 23, i % 300, 0, 2, 2);
       }, false, "", 0},
      {"100 counted parts", [](FixtureProject& f) {
         // An acceptable screen comes first, so the full one is screen 1; the case then also shows
         // that the page number moves on to the screen at fault.
         f.AddScreen(100, 100);
         vx::VxSheet* s = f.AddScreen(320, 240, 0xFFFFFF, u"full");
         for (int i = 0; i < 100; ++i) f.AddPart(s, 23, i % 300, 0, 2, 2);
       }, true, "画面: [full] 控件数量超过 100 \r\n\r\n当前使用控件数量100个，请删除部分后再试！", 1},
      {"5 MB of pictures", [](FixtureProject& f) {
         // The screen counts with its stored size, one more each way, hence 801 x 481. 5 MB are
         // 5242880 bytes; the total is about 16000 over that, which the message rounds to 5.02 MB.
         vx::VxSheet* s = f.AddScreen(800, 480, 0xFFFFFF, u"big");
         f.AddPart(s, 22, 0, 0, 700, 458);  // 700 x 458 x 14 + 801 x 481 x 2 = 5258762
       }, true, "画面: [big] 画面容量超过 5 MB \r\n\r\n当前已使用容量5.02 MB，请删除部分后再试！", 0},
      {"no screen", [](FixtureProject&) {}, true, "工程没有画面，无法编译！", 0},
      {"66 sheets", [](FixtureProject& f) {
         // One more than the 65 sheets allowed. The screens are empty and small, so no other limit
         // is reached first.
         for (int i = 0; i < 66; ++i) f.AddScreen(10, 10);
       }, true, "画面数量超过 65 个，请删除部分后再试！", 0},
      {"301 listed parts", [](FixtureProject& f) {
         vx::VxSheet* s = f.AddScreen(320, 240, 0xFFFFFF, u"timers");
         // Parts of kind 81 are not among the counted ones, so 301 of them pass the limit of 100
         // and reach the limit of 300 listed parts.
         for (int i = 0; i < 301; ++i) f.AddPart(s, 81, i % 300, 0, 2, 2);
       }, true, "画面: [timers] 控件数量超过 300 \r\n\r\n当前使用控件数量301个，请删除部分后再试！", 0},
  };
  for (const auto& c : cases) {
    FixtureProject f;
    c.build(f);
    const auto events = RunCompile(f.Request());
    const auto boxes = OfKind(events, K::MessageBox);
    // The accepted case has to compile to its end; the checks below are about refusals and do not
    // apply to it.
    if (!c.refused) {
      EXPECT_TRUE(boxes.empty()) << c.name;
      EXPECT_EQ(FirstValue(events, K::End), 1) << c.name;
      continue;
    }
    ASSERT_EQ(boxes.size(), 1u) << c.name;
    EXPECT_EQ(boxes[0].text, c.message) << c.name;
    EXPECT_EQ(boxes[0].caption, "Kestrun");
    EXPECT_EQ(unsigned(boxes[0].value), mb::kOk | mb::kIconInformation);
    EXPECT_EQ(FirstValue(events, K::End), 2) << c.name;
    // back() needs at least one CurrentPage event, so page 0 has to be announced even for the
    // project that has no screen.
    EXPECT_EQ(OfKind(events, K::CurrentPage).back().value, c.page) << c.name;
    // An empty folder shows that the limits were checked before any page was written, for the
    // earlier, acceptable screens as well.
    EXPECT_TRUE(test::FileNames(f.CompileFolder()).empty()) << c.name;
  }
}

TEST(CompileRun, TimersBeyondTheHundredthSlotGetNone) {
  // 99 counted parts and 3 timers (not counted): 102 listed, the walk stops at 100.
  FixtureProject f;
  vx::VxSheet* s = f.AddScreen(320, 240);
  for (int i = 0; i < 3; ++i) f.AddPart(s, 81, 0, 0, 2, 2);
  for (int i = 0; i < 99; ++i) f.AddPart(s, 23, i, 10, 2, 2);
  const auto events = RunCompile(f.Request());
  ASSERT_EQ(FirstValue(events, K::End), 1);
  const std::string page = kv::test::ReadFile(f.CompileFolder() + "/WriteControlPara.dat");
  // The bytes are read into a string of char, which may be signed; the cast keeps a count above
  // 127 from turning negative.
  EXPECT_EQ(uint8_t(page[1]), 100);
  const std::string pictures = kv::test::ReadFile(f.CompileFolder() + "/0_Page.ypg");
  EXPECT_EQ(uint8_t(pictures[7]), 101) << "the background and 100 part pictures";
}

// One good part of the same kind stands before the damaged one, so the failure comes from the
// part's own data and not from its kind. The box carries the general text; the output line names
// screen and part.
TEST(CompileRun, ADamagedPartStopsTheCompileNamingIt) {
  FixtureProject f;
  vx::VxSheet* s = f.AddScreen(320, 240, 0xFFFFFF, u"main");
  f.AddPart(s, 26, 10, 10, 20, 20);
  vx::VxShape* damaged = f.AddPart(s, 26, 50, 10, 20, 20);
  // AddPart has already written the property lines, so emptying the Description afterwards is what
  // makes the part damaged.
  damaged->SetDescription(u"");
  damaged->SetName(u"broken");
  const auto events = RunCompile(f.Request());
  const auto boxes = OfKind(events, K::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "该控件已损坏,请删掉重建!");
  EXPECT_TRUE(HasLine(events, "error: 画面 [main] 控件 [broken] 该控件已损坏,请删掉重建!"));
  EXPECT_EQ(FirstValue(events, K::End), 2);
  EXPECT_TRUE(test::FileNames(f.CompileFolder()).empty());
  EXPECT_FALSE(fs::exists(f.Archive()));
}

// Each case makes one step fail and names the box or output line to expect. The checks after the
// run are shared: no success line, no archive file, no files left in the compile folder and the
// user's folder unchanged.
TEST(CompileRun, FilesThatCannotBeWrittenEndTheCompileWithTheirMessage) {
  struct Case {
    const char* name;
    // Runs after Request has taken its snapshot, so it must change the request or the disk; a
    // change to the fixture's tables would come too late.
    std::function<void(CompileRequest&, const FixtureProject&)> prepare;
    std::string message;    // "" when the step shows its own
    std::string line = "";  // the output line of a step that shows its own
  } cases[] = {
      {"page image",
       [](CompileRequest& r, const FixtureProject& f) {
         // A folder with the name of the page image takes the file's place, so the file cannot be
         // opened for writing. It is made by the renderer, when the compile is already under way.
         const std::string blocker = f.CompileFolder() + "/WriteControlPara.dat";
         PartKindEntry e;
         e.render = [blocker](PartJob& job) {
           fs::create_directories(blocker);
           // The part gets an empty picture and reports Ok, so drawing succeeds and the blocked
           // file is the only thing that can go wrong.
           job.pictures->AddEmptyPartPicture();
           return PictureStatus::Ok;
         };
         r.kinds.Set(26, e);
       },
       "[81006] 数据文件打开失败!"},
      {"parameter file",
       [](CompileRequest& r, const FixtureProject&) {
         // The step returns its error text, and an empty string means success; the text is shown
         // in the box as it stands.
         r.steps.writeParameterFiles = [](CompileRun&) { return std::string("创建系统参数文件错误! /x/systemPara.dat"); };
       },
       "创建系统参数文件错误! /x/systemPara.dat"},
      {"model images",
       [](CompileRequest& r, const FixtureProject&) { r.steps.copyModelImages = [](CompileRun&) { return false; }; },
       ""},
      {"link programs",
       [](CompileRequest& r, const FixtureProject&) { r.steps.copyLinkPrograms = [](CompileRun&) { return false; }; },
       ""},
      {"600 alarms in a damaged project",
       [](CompileRequest& r, const FixtureProject&) { Change(r).bitAlarms.sizeIndex = 600; },
       "alarmFile.dat 数位报警登录: 600个超过上限512个"},
      {"15 transfers in a damaged project",
       [](CompileRequest& r, const FixtureProject&) { Change(r).transfers.count = 15; },
       "trendParaFile.dat 资料传输: 15个超过上限10个"},
      {"font missing",
       [](CompileRequest& r, const FixtureProject&) {
         // `dat` is a link in the fixture's program folder; remove takes away the link and leaves
         // the build's folder alone.
         fs::remove(r.project.folders.programDir + "/dat");
       },
       "", "警告：系统字库文件已损坏，请重新安装软件或联系工程师！"},
      {"model image damaged",
       [](CompileRequest& r, const FixtureProject&) {
         // The link has to go before a real folder is made in its place, or the damaged image
         // would be written through it into the build's folder. The good font is copied in so that
         // the compile gets past the font and fails on the model image.
         const std::string dat = r.project.folders.programDir + "/dat";
         fs::remove(dat);
         fs::create_directories(dat);
         fs::copy_file(std::string(KV_PROGRAM_DIR) + "/dat/ziku.xbin", dat + "/ziku.xbin");
         kv::test::WriteFile(dat + "/zikuQM85.dat", "QV");
       },
       "", "[32] 警告：固件驱动文件已损坏，请重新安装软件或联系工程师！ (请双击系统参数检查型号是否正确.)"},
      {"link device not in the table",
       [](CompileRequest& r, const FixtureProject&) { r.project.linkDevices[1] = {}; },
       "", "生成COM2驱动程序失败，请联系技术支持！"},
      {"archive",
       [](CompileRequest& r, const FixtureProject& f) {
         // A folder takes the archive's path. create_directories returns true when it makes one,
         // which the step passes on as its own success, so the compile goes on and fails only at
         // the archive.
         const std::string blocker = f.Archive();
         r.steps.copyLinkPrograms = [blocker](CompileRun&) { return fs::create_directories(blocker); };
       },
       "[81009] 生成数据文件失败！"},
      // The work folder and its compile folder are the editor's own: a link in place of
      // either is refused before anything is removed or written through it, and a link put
      // in the compile folder is packed as nothing.
      {"a link in place of the compile folder",
       [](CompileRequest&, const FixtureProject& f) {
         fs::create_directories(f.project.folders.workFolder);
         fs::create_directory_symlink(UserFolder(f), f.CompileFolder());
       },
       "[81006] 数据文件打开失败!"},
      {"a link in place of the work folder",
       [](CompileRequest&, const FixtureProject& f) {
         // The work folder is removed first, since the link needs its name free; when there is
         // none yet, remove_all does nothing.
         fs::remove_all(f.project.folders.workFolder);
         fs::create_directory_symlink(UserFolder(f), f.project.folders.workFolder);
       },
       "[81006] 数据文件打开失败!"},
      {"a link put in the compile folder",
       [](CompileRequest& r, const FixtureProject& f) {
         // The link is put there by a step of the compile, after the start but before packing. The
         // comma expression makes the step report success, so it is the packing that has to refuse
         // the link.
         const std::string link = f.CompileFolder() + "/secret.dat", target = UserFolder(f) + "/private.dat";
         r.steps.copyLinkPrograms = [link, target](CompileRun&) { return fs::create_symlink(target, link), true; };
       },
       "[81009] 生成数据文件失败！"},
  };
  for (const auto& c : cases) {
    TwoScreens f;
    // Makes the user's folder before the compile, in the cases without a link too, so the checks
    // below find it everywhere.
    UserFolder(f);
    CompileRequest r = f.Request();
    c.prepare(r, f);
    const auto events = RunCompile(std::move(r));
    const auto boxes = OfKind(events, K::MessageBox);
    // A case without a message expects no box at all: its step is either replaced by one that only
    // returns false or tells of the failure in the output line.
    if (c.message.empty()) {
      EXPECT_TRUE(boxes.empty()) << c.name;
    } else {
      ASSERT_EQ(boxes.size(), 1u) << c.name;
      EXPECT_EQ(boxes[0].text, c.message) << c.name;
    }
    EXPECT_FALSE(HasLine(events, "编译成功，数据已生成.")) << c.name;
    if (!c.line.empty()) {
      EXPECT_TRUE(HasLine(events, c.line)) << c.name;
    }
    // A file that cannot be written still gives End 1, where errors and refusals give 2; only
    // Finished, with 0, tells this ending from a success.
    EXPECT_EQ(FirstValue(events, K::End), 1) << c.name;
    EXPECT_EQ(FirstValue(events, K::Finished), 0) << c.name;
    // Asks for a regular file and not for mere existence, because the archive case leaves its
    // blocking folder at this path.
    EXPECT_FALSE(fs::is_regular_file(f.Archive())) << c.name;
    EXPECT_EQ(test::FileNames(UserFolder(f)), std::vector<std::string>{"private.dat"}) << c.name;
    EXPECT_EQ(kv::test::ReadFile(UserFolder(f) + "/private.dat"), "the user's own") << c.name;
    // Listing through a link would show the user's private.dat and take it for a file left behind.
    if (fs::is_symlink(f.CompileFolder()) || fs::is_symlink(f.project.folders.workFolder)) continue;
    // Folders may remain, as the page image case puts one there itself. Files must be gone, and so
    // must the link to private.dat, since is_directory follows a link and finds a file.
    for (const auto& name : test::FileNames(f.CompileFolder()))
      EXPECT_TRUE(fs::is_directory(f.CompileFolder() + "/" + name)) << c.name << ": " << name << " left behind";
  }
}

TEST(CompileRun, ACancelAtEachCheckpointEmptiesTheCompileFolder) {
  struct Case {
    const char* checkpoint;
    // Each case replaces one step by one that asks for the cancel and then reports success.
    // Nothing but the next checkpoint can then end the compile, so a checkpoint that is dropped
    // makes its case fail.
    std::function<void(CompileRequest&, CompileWorker&)> arm;
  } cases[] = {
      {"after the validation", [](CompileRequest& r, CompileWorker& w) {
         r.steps.validate = [&w](CompileRun&) { w.RequestCancel(); return 0; };
       }},
      {"after the macro references", [](CompileRequest& r, CompileWorker& w) {
         r.steps.checkMacroReferences = [&w](CompileRun&) { w.RequestCancel(); return 0; };
       }},
      {"after the macro build", [](CompileRequest& r, CompileWorker& w) {
         r.steps.buildMacros = [&w](CompileRun&) { w.RequestCancel(); return 1; };
       }},
      {"inside the part loop", [](CompileRequest& r, CompileWorker& w) {
         // Only kind 22 gets this renderer; the parts of kind 26 are drawn as usual. The empty
         // picture and Ok leave the cancel as the only reason to stop.
         PartKindEntry e;
         e.render = [&w](PartJob& job) { w.RequestCancel(); job.pictures->AddEmptyPartPicture(); return PictureStatus::Ok; };
         r.kinds.Set(22, e);
       }},
      {"after the parameter files", [](CompileRequest& r, CompileWorker& w) {
         r.steps.writeParameterFiles = [&w](CompileRun&) { w.RequestCancel(); return std::string(); };
       }},
      {"after the model images", [](CompileRequest& r, CompileWorker& w) {
         r.steps.copyModelImages = [&w](CompileRun&) { w.RequestCancel(); return true; };
       }},
      {"after the archive", [](CompileRequest& r, CompileWorker& w) {
         // The request is made in the last step before packing, so the cancel is already pending
         // when the archive is written.
         r.steps.copyLinkPrograms = [&w](CompileRun&) { w.RequestCancel(); return true; };
       }},
  };
  for (const auto& c : cases) {
    TwoScreens f;
    // The worker is made here and handed to RunCompile, because its outcome and flags are read
    // after the run and the steps hold it by reference.
    CompileWorker worker;
    CompileRequest r = f.Request();
    c.arm(r, worker);
    const auto events = RunCompile(worker, std::move(r));
    EXPECT_EQ(worker.Outcome(), CompileOutcome::Cancelled) << c.checkpoint;
    EXPECT_TRUE(worker.Flags().cancelled.load()) << c.checkpoint;
    EXPECT_EQ(worker.Flags().compileState.load(), 2) << c.checkpoint;
    EXPECT_TRUE(test::FileNames(f.CompileFolder()).empty()) << c.checkpoint;
    EXPECT_FALSE(HasLine(events, "编译成功，数据已生成.")) << c.checkpoint;
    // A cancelled compile sends no End event, so FirstValue gives -1; a refused or failed one does
    // send it.
    EXPECT_EQ(FirstValue(events, K::End), -1) << c.checkpoint << ": the dialog closed itself";
  }
}

// Holds a compile inside its validation, so that the test can cancel it and try a second start
// while it is certainly still running. No sleeps are needed, as each side waits for the other's
// flag.
TEST(CompileRun, OneWorkerAtATime) {
  TwoScreens f;
  CompileWorker worker;
  std::mutex m;
  std::condition_variable cv;
  // Both flags are read and written under `m`: `entered` is set by the worker for the test,
  // `release` by the test for the worker.
  bool entered = false, release = false;
  CompileRequest r = f.Request();
  r.steps.validate = [&](CompileRun&) {
    std::unique_lock lock(m);
    entered = true;
    cv.notify_all();
    // The wait gives up the mutex, so the test can lock it to see `entered` and to set `release`;
    // the predicate also covers a wake-up without a notification.
    cv.wait(lock, [&] { return release; });
    return 0;
  };
  ASSERT_TRUE(worker.Start(std::move(r)));
  {
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return entered; });
  }
  EXPECT_TRUE(worker.Running());
  worker.RequestCancel();
  // A cancel is only a request: until the worker reaches a checkpoint it counts as running and
  // start has to return false.
  EXPECT_FALSE(worker.Start(f.Request())) << "the cancelled worker has not reached its checkpoint";
  {
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  // The step holds the mutex, the condition variable and the flags of this test by reference, so
  // the worker must have ended before they go out of scope.
  worker.Join();
  EXPECT_FALSE(worker.Running());
  EXPECT_EQ(worker.Outcome(), CompileOutcome::Cancelled);
  CompileEvent e;
  // Takes the cancelled compile's events off the queue, so that the list collected below holds
  // only those of the new one.
  while (worker.Events().TryTake(e)) {
  }
  const auto events = RunCompile(worker, f.Request());
  EXPECT_EQ(FirstValue(events, K::Finished), 1) << "a new compile starts once it has stopped";
  // The same worker is used again, so the cancel flag of the first run must have been cleared for
  // the second.
  EXPECT_FALSE(worker.Flags().cancelled.load());
}

// Nothing that varies from run to run, such as a time or an address, may get into the output. The
// compiled files are compared byte by byte, the archives by their entries.
TEST(CompileRun, TwoCompilesOfOneProjectGiveTheSameFiles) {
  TwoScreens f;
  std::map<std::string, std::string> first;
  ASSERT_EQ(FirstValue(RunCompile(f.Request()), K::End), 1);
  for (const auto& name : test::FileNames(f.CompileFolder()))
    first[name] = kv::test::ReadFile(f.CompileFolder() + "/" + name);
  ZipReader a;
  ASSERT_EQ(a.OpenFile(f.Archive(), kv::ArchivePassword()), ZipError::Ok);
  // Both compiles write the same archive path, so the first listing is copied before the second
  // run; the copy outlives Close, which ends the reading before the file is written again.
  const auto entries = a.Entries();
  a.Close();
  ASSERT_EQ(FirstValue(RunCompile(f.Request()), K::End), 1);
  std::map<std::string, std::string> second;
  for (const auto& name : test::FileNames(f.CompileFolder()))
    second[name] = kv::test::ReadFile(f.CompileFolder() + "/" + name);
  // Comparing the maps covers names and contents together, so a file that only one of the runs
  // produced fails as well.
  EXPECT_EQ(first, second);
  ZipReader b;
  ASSERT_EQ(b.OpenFile(f.Archive(), kv::ArchivePassword()), ZipError::Ok);
  // Checked before the loop, which reads both lists with one index.
  ASSERT_EQ(b.Entries().size(), entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    // The CRC stands for the unpacked content, so name, size and CRC show equal entries without
    // comparing the archive's raw bytes.
    EXPECT_EQ(b.Entries()[i].name, entries[i].name);
    EXPECT_EQ(b.Entries()[i].size, entries[i].size);
    EXPECT_EQ(b.Entries()[i].crc, entries[i].crc);
  }
}

}  // namespace
}  // namespace kv::compiler
