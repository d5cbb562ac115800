#include "app/state/state_dates.h"

#include "app/filedates/dates_jobs.h"
#include "app/state/tests/state_fixtures.h"
#include "core/catalogue/library.h"
#include "platform/files/file_times.h"
#include "testing/time_zone.h"

namespace fotarium::app {
namespace {

using namespace testing;
namespace fs = std::filesystem;

TEST(StateDates, TheFinishedRunIsAppliedByThePollAndItsUndoStepPutsTheTimesBack) {
  TempStorage storage;
  AppState state;
  fs::path photo = storage / "Project/a.jpg";
  make_jpeg(photo, 16, 16, "-DateTimeOriginal='2020:01:02 03:04:05' -OffsetTimeOriginal='+00:00'");
  std::string id = *core::add_project(state.library, (storage / "Project").string());
  (void)core::project_add_files(state.library, photo.string(), photo.string(), false, *core::file_facts(photo), true);
  double before = platform::files::file_times_ms(photo)->modified;

  start_set_dates_job({DateItem{photo.string(), core::MediaKind::Image}}, {});
  ASSERT_TRUE(run_frames_until(state, [&] { return !state.undo_stack.empty(); }, std::chrono::seconds(30)));
  EXPECT_EQ(state.undo_stack.back().label, "Set Dates to Capture Time");
  double dated = platform::files::file_times_ms(photo)->modified;
  EXPECT_NE(dated, before);
  EXPECT_EQ(core::find_project(state.library, id)->files[0].modified, dated) << "the catalogue follows the file";
  ASSERT_FALSE(state.activities.notices.empty());
  EXPECT_EQ(state.activities.notices.back().key, "file-dates");
  EXPECT_FALSE(state.activities.notices.back().error);

  undo(state);
  EXPECT_EQ(platform::files::file_times_ms(photo)->modified, before);
  EXPECT_EQ(core::find_project(state.library, id)->files[0].modified, before);
  redo(state);
  EXPECT_EQ(platform::files::file_times_ms(photo)->modified, dated) << "undo and redo alternate";
}

}  // namespace
}  // namespace fotarium::app
