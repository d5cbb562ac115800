// The status bar's texts for the states of the library, its selection cache and its
// reserve of room, on application states without a window.
#include "app/ui/status/status_bar.h"

#include <gtest/gtest.h>

#include "app/fileops/file_ops.h"
#include "app/state/app_state.h"
#include "app/state/projects.h"
#include "app/ui/tests/ui_harness.h"
#include "core/scan/scan.h"

namespace fotarium::app::ui {
namespace {

// "Отпуск" (id "p1") at /photos/otpusk: two files in its own folder and three below it,
// in a Cyrillic, a Japanese and an Arabic folder; 1,000,000 bytes each.
void add_holiday(AppState& state) {
  core::MediaProject project;
  project.id = "p1";
  project.name = "Отпуск";
  project.path = "/photos/otpusk";
  project.disk_folders = {"", "Байкал", "東京", "الإسكندرية"};
  const char* paths[] = {"a.jpg", "b.mp4", "Байкал/c.jpg", "東京/d.jpg", "الإسكندرية/e.jpg"};
  for (const char* path : paths) project.files.push_back(core::make_media_file(project, path, 1000000, 1.6e12));
  project.files[0].flag = core::Flag::Pick;
  project.files[2].flag = core::Flag::Reject;
  state.library.projects.push_back(project);
  state.current_project = "p1";
}

std::string summary(AppState& state) {
  SharedFiles selected = state.selection.empty() ? SharedFiles() : selected_files_cached(state);
  return status_summary_text(state, selected, current_view_files(state));
}

TEST(StatusBar, TheSummaryNamesTheViewAndTheSelection) {
  struct Case {
    const char* what;
    std::function<void(AppState&)> arrange;
    std::string text;
  };
  const Case cases[] = {
      {"no current project", [](AppState&) {}, ""},
      {"a project that left the library", [](AppState& s) { add_holiday(s); s.library.projects.clear(); }, ""},
      {"every file", [](AppState& s) { add_holiday(s); }, "5 files · 5.0 MB · 1 pick · 1 reject"},
      {"a search narrows the view",
       [](AppState& s) { add_holiday(s); set_search_text(s, "байкал"); },
       "1 of 5 files · 1.0 MB · 1 reject"},
      {"the project's folder with files below it",
       [](AppState& s) { add_holiday(s); set_collection(s, Collection{Collection::Kind::disk, ""}); },
       "5 files · 3 in subfolders · 5.0 MB · 1 pick · 1 reject"},
      {"a folder without subfolders",
       [](AppState& s) { add_holiday(s); set_collection(s, Collection{Collection::Kind::disk, "東京"}); },
       "1 file · 1.0 MB"},
      {"subfolders hidden",
       [](AppState& s) {
         add_holiday(s);
         set_collection(s, Collection{Collection::Kind::disk, ""});
         core::ProjectFilters filters;
         filters.this_folder_only = true;
         core::set_project_filters(s.settings.library.filters, "p1", filters);
         ++s.view_revision;
       },
       "2 of 5 files · 2.0 MB · subfolders hidden · 1 pick"},
      {"two files selected, one a pick",
       [](AppState& s) {
         add_holiday(s);
         const auto& files = s.library.projects[0].files;
         click_select(s, files[0].id, false, false);
         click_select(s, files[3].id, true, false);
       },
       "2 of 5 files selected · 2.0 MB · 1 pick"},
  };
  for (const Case& c : cases) {
    AppState state;
    c.arrange(state);
    EXPECT_EQ(summary(state), c.text) << c.what;
  }
}

TEST(StatusBar, TheSelectionTextIsCachedByTheSharedListsThemselves) {
  AppState state;
  add_holiday(state);
  const auto& files = state.library.projects[0].files;
  click_select(state, files[0].id, false, false);
  SharedFiles first = selected_files_cached(state);
  auto view = current_view_files(state);
  EXPECT_EQ(status_summary_text(state, first, view), "1 of 5 files selected · 1.0 MB · 1 pick");
  // The same lists give the cached text, even after a change the lists do not show yet.
  state.library.projects[0].files[0].size = 7000000;
  EXPECT_EQ(status_summary_text(state, first, view), "1 of 5 files selected · 1.0 MB · 1 pick");
  // A new list, even one as long as the old: the text is built again. The cache keeps the
  // old list alive, so the new one can never lie where the old one did.
  SharedFiles second = std::make_shared<const std::vector<core::MediaFile>>(
      std::vector<core::MediaFile>{state.library.projects[0].files[0]});
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(status_summary_text(state, second, view), "1 of 5 files selected · 7.0 MB · 1 pick");
  EXPECT_EQ(selection_summary_cache().selected, second);
}

TEST(StatusBar, StackedRawPartnersCountInTheSelectionSize) {
  ViewFiles view;
  view.evaluation.order = {0, 1};
  view.evaluation.raw_pairs = {{"jpg", "raw"}};
  core::MediaFile jpg, other, raw;
  jpg.id = "jpg";
  jpg.size = 2000000;
  other.id = "other";
  other.size = 1000000;
  raw.id = "raw";
  raw.size = 25000000;
  auto by_id = [&](std::string_view id) -> const core::MediaFile* { return id == "raw" ? &raw : nullptr; };
  EXPECT_EQ(selection_summary_text({jpg}, view, by_id), "1 of 3 files selected · 27.0 MB");
  EXPECT_EQ(selection_summary_text({jpg, other}, view, by_id), "2 of 3 files selected · 28.0 MB");
}

TEST(StatusBar, TheRunningChipNamesTheFirstJobAndCountsTheOthers) {
  EXPECT_EQ(running_chip_label("Copying to “東京”", 1), "Copying to “東京”");
  EXPECT_EQ(running_chip_label("Copying to “الإسكندرية”", 2), "Copying to “الإسكندرية” and 1 more");
  EXPECT_EQ(running_chip_label("", 4), " and 3 more");
}

TEST(StatusBar, FinishedFileJobsNeitherCountNorShowWhileActivitiesCountUntilCollected) {
  AppState state;
  std::uint64_t waiting = fileops_queue_copy(*state.file_jobs, {"/nonexistent/a.jpg"}, "/nonexistent/to", "Байкал");
  std::uint64_t stopped = fileops_queue_copy(*state.file_jobs, {"/nonexistent/b.jpg"}, "/nonexistent/to", "東京");
  fileops_cancel(*state.file_jobs, stopped);
  ActivityHandle reading = activity_start(state.activities, "Reading dates", "", false);
  ActivityHandle done = activity_start(state.activities, "Making a reel", "", false);
  activity_finish(done, ActivityOutcome::done("Made"));
  RunningWork work = running_work(state);
  ASSERT_EQ(work.jobs.size(), 1u);
  EXPECT_EQ(work.jobs[0].id, waiting);
  EXPECT_EQ(work.activities.size(), 2u);
  EXPECT_EQ(work.total(), 3u);
}

TEST(StatusBar, TheRightSideNamesTheRunningWorkOrTheFolderReading) {
  AppState state;
  auto text = [&](bool scanning) { return status_activity_text(running_work(state), scanning); };
  EXPECT_EQ(text(false), "") << "nothing runs";
  EXPECT_EQ(text(true), "Reading folders…") << "only folders are read";
  ActivityHandle dates = activity_start(state.activities, "Reading dates of “Листвянка”", "", false);
  EXPECT_EQ(text(true), "Reading dates of “Листвянка”") << "running work wins over the folder reading";
  ActivityHandle reel = activity_start(state.activities, "Making a reel", "", true);
  EXPECT_EQ(text(false), "Reading dates of “Листвянка” and 1 more");
  fileops_queue_copy(*state.file_jobs, {"/nonexistent/a.jpg"}, "/nonexistent/東京", "東京");
  std::string job_title = fileops_snapshot(*state.file_jobs).front().title;
  EXPECT_EQ(text(false), job_title + " and 2 more") << "a file job's title comes first";
}

TEST(StatusBar, TheLeftSideKeepsWhatTheSliderAndTheWorkLeaveAndAtLeast60) {
  struct Case {
    float available;
    bool slider, busy;
    float left;
  };
  const Case cases[] = {
      {1000, false, false, 992}, {1000, true, false, 812}, {1000, false, true, 770},
      {1000, true, true, 590},   {300, true, true, 60},    {0, false, false, 60},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(status_left_width(c.available, c.slider, c.busy), c.left) << c.available << c.slider << c.busy;
  }
}

TEST(StatusBar, TheThumbnailSizeIsHeldInItsRangeAndMarksTheSettingsOnce) {
  AppState state;
  store_thumbnail_size(state, 80);
  EXPECT_EQ(state.settings.library.thumbnail_size, 120.0f);
  ASSERT_TRUE(state.settings_dirty_since);
  auto first = *state.settings_dirty_since;
  store_thumbnail_size(state, 900);
  EXPECT_EQ(state.settings.library.thumbnail_size, 400.0f);
  EXPECT_EQ(state.settings_dirty_since, first) << "a change already waits to be saved";
}

TEST(StatusBar, TheChipsPopupCancelsARunningActivity) {
  testing::UiHarness h;
  AppState state;  // no project: the right side alone, the chip its only Tab stop
  ActivityHandle reading = activity_start(state.activities, "Reading dates", "", true);
  auto frame = [&](std::vector<kit::KeyEvent> keys = {}) {
    h.frame([&](Ui& ui) { status_bar(ui, state); }, std::move(keys));
  };
  frame();
  frame({testing::UiHarness::key(SDLK_TAB)});
  frame({testing::UiHarness::key(SDLK_RETURN)});
  frame();
  frame();
  frame({testing::UiHarness::key(SDLK_TAB)});
  frame({testing::UiHarness::key(SDLK_RETURN)});
  EXPECT_TRUE(reading.cancel->load());
  EXPECT_EQ(activity_snapshot(reading).outcome.kind, ActivityOutcome::Kind::running)
      << "the worker ends it on its own schedule";
}

}  // namespace
}  // namespace fotarium::app::ui
