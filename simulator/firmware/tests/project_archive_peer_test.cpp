// A project archive packed by the zip tool under the archive password loads like one of
// our own writer.
#include <gtest/gtest.h>

#include "platform/settings.h"
#include "simulator/firmware/alarm_file.h"
#include "simulator/firmware/flash_drive.h"
#include "simulator/firmware/host_services.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/project_files.h"
#include "simulator/firmware/recipe_file.h"
#include "simulator/firmware/screen_files.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/tests/fixture/project_test.h"

namespace {

// Packs a project into a password-protected archive with the external zip program and checks that
// the firmware loads it. The fixture's file images are written to a temporary Compile folder, zip
// packs them to the place where the Flash fixture expects its archive, and reload() followed by
// project_files_load() brings the content into the global tables. The reload has to come first, as
// the load works on the files it has read. The test needs a zip command on the host.
class ProjectArchivePeer : public fixture::ProjectTest {};

TEST_F(ProjectArchivePeer, ZipToolArchiveLoads) {
  fixture::SystemPara para;
  para.start_screen = 1;
  project.set("systemPara.dat", para.bytes());
  fixture::RecipeFile recipe;
  recipe.group_names = {"only"};
  recipe.words = {77};
  project.set("recipeFile.dat", recipe.bytes());
  fixture::AlarmFile alarms;
  alarms.bits_on = true;
  alarms.bit_alarms = {{1, "low oil", 0, 0}, {1, "high oil", 0, 0}};
  project.set("alarmFile.dat", alarms.bytes());
  fixture::PageImage pages;
  // Setting a count for page 1 makes an image of two pages, which is why screen_count is 2 below.
  pages.set_part_count(1, 4);
  project.set("WriteControlPara.dat", pages.bytes());

  const kv::test::TempDir work("qvhmi_zip");
  for (const auto& f : project.files()) {
    kv::test::WriteFile(work.path() / "Compile" / f.first, f.second.data(), f.second.size());
  }
  int status = -1;
  // Changing into the work folder first keeps the entry names relative, starting with "Compile/".
  const std::string out = kv::test::RunCommand("cd " + kv::test::Quote(work.path().string()) + " && zip -q -r -P " +
                                                   kv::test::Quote(kv::ArchivePassword()) + " " +
                                                   kv::test::Quote(flash.archive()) + " Compile 2>&1",
                                               &status);
  ASSERT_EQ(status, 0) << out;

  // The tool's folder entry ("Compile/") is no file; the names keep the compiler's case.
  EXPECT_EQ(flash.reload(), int(project.size())) << flash_last_error();
  project_files_load();
  EXPECT_EQ(system_params.start_screen, 1);
  EXPECT_EQ(screen_count, 2);
  EXPECT_EQ(page_part_count[1], 4);
  EXPECT_EQ(recipe_settings.enabled, 1);
  // Recipe word 0 is the group number, so the single word of group 0 lands at index 1.
  EXPECT_EQ(local_memory.recipe_words[1], 77);
  EXPECT_EQ(bit_alarms.count, 2);
  EXPECT_EQ(std::string(bit_alarms.alarms[1].message), "high oil");
  host_set_retained_saver(nullptr);
}

}  // namespace
