// The Find Duplicates and Find Music sheet frames: the tick rules and cached counts, the
// record's reset on closing, and the music sheet over the reel sheet with real files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/state/app_state.h"
#include "app/state/job_results.h"
#include "app/ui/sheets/duplicates_frame.h"
#include "app/ui/sheets/find_music_frame.h"
#include "app/ui/sheets/reel_frame.h"
#include "app/ui/tests/ui_harness.h"
#include "testing/temp_folder.h"

namespace fotarium::app::ui {
namespace {

namespace fs = std::filesystem;
using testing::UiHarness;

std::vector<DuplicateFile> three_copies() { return {{"/p/a.jpg", 10}, {"/p/b.jpg", 10}, {"/p/c.jpg", 10}}; }

TEST(DuplicateTicks, ATickNeverLeavesASetWithoutACopy) {
  struct Case {
    const char* what;
    TickedSet before;
    std::string path;
    TickedSet after;
  } cases[] = {
      {"tick one", {}, "/p/a.jpg", {"/p/a.jpg"}},
      {"untick one", {"/p/a.jpg", "/p/b.jpg"}, "/p/a.jpg", {"/p/b.jpg"}},
      {"the last copy is undone", {"/p/a.jpg", "/p/b.jpg"}, "/p/c.jpg", {"/p/a.jpg", "/p/b.jpg"}},
  };
  for (const Case& c : cases) {
    TickedSet ticked = c.before;
    toggle_duplicate_pick(ticked, three_copies(), c.path);
    EXPECT_EQ(ticked, c.after) << c.what;
  }
  TickedSet ticked{"/p/b.jpg", "/elsewhere.jpg"};
  keep_only_duplicate(ticked, three_copies(), "/p/b.jpg");
  EXPECT_EQ(ticked, (TickedSet{"/p/a.jpg", "/p/c.jpg", "/elsewhere.jpg"}));
}

TEST(DuplicateCounts, WorkedOutOncePerChangeAndChangesSkipUnknownSets) {
  DuplicatesState record;
  record.sets = std::make_shared<const std::vector<DuplicateSet>>(
      std::vector<DuplicateSet>{{three_copies()}, {{{"/p/x.mov", 500}, {"/p/y.mov", 500}}}});
  EXPECT_TRUE(refresh_duplicate_counts(record));
  EXPECT_EQ(record.tick_count, 0u);
  EXPECT_FALSE(refresh_duplicate_counts(record));

  DuplicatesView view;
  view.toggles = {{1, "/p/y.mov"}, {7, "/p/a.jpg"}};
  view.keeps = {{0, "/p/c.jpg"}};
  apply_duplicate_changes(record, view);
  EXPECT_EQ(record.changes, 1u);
  EXPECT_TRUE(refresh_duplicate_counts(record));
  EXPECT_EQ(record.tick_count, 3u);
  EXPECT_EQ(record.ticked_bytes, 520u);
  EXPECT_FALSE(refresh_duplicate_counts(record));
  // Stale counts are never shown: a change the cache did not see is counted anew.
  record.ticked.erase("/p/y.mov");
  ++record.changes;
  EXPECT_TRUE(refresh_duplicate_counts(record));
  EXPECT_EQ(record.ticked_bytes, 20u);
  apply_duplicate_changes(record, DuplicatesView{});
  EXPECT_EQ(record.changes, 2u);
}

class DuplicatesFrame : public ::testing::Test {
 protected:
  DuplicatesFrame() {
    duplicates_slot().state = DuplicatesState{};
    core::MediaProject project;
    project.id = "p";
    project.name = "Family";
    state.library.projects.push_back(project);
    state.current_project = "p";
    state.sheet = sheet::Duplicates{};
  }
  ~DuplicatesFrame() override { duplicates_slot().state = DuplicatesState{}; }
  void frame(std::vector<kit::KeyEvent> keys = {}) {
    h.raw_frame([&](kit::Context& ctx) {
      if (std::holds_alternative<sheet::Duplicates>(state.sheet)) duplicates_sheet_frame(state, ctx);
    }, std::move(keys));
  }
  UiHarness h;
  AppState state;
};

TEST_F(DuplicatesFrame, SubtitleIsTheProjectsNameOrNothing) {
  EXPECT_EQ(duplicates_project_name(state), "Family");
  state.library.projects[0].name = "";
  EXPECT_EQ(duplicates_project_name(state), std::nullopt);
  state.current_project = "gone";
  EXPECT_EQ(duplicates_project_name(state), std::nullopt);
  state.current_project.reset();
  EXPECT_EQ(duplicates_project_name(state), std::nullopt);
}

TEST_F(DuplicatesFrame, FirstSearchIsAskedAndClosingForgetsTheTicks) {
  frame();
  // The body's one button asks for the search; it refuses in its message for now.
  frame({UiHarness::key(SDLK_TAB)});
  frame({UiHarness::key(SDLK_RETURN)});
  {
    std::lock_guard lock(duplicates_slot().lock);
    EXPECT_EQ(duplicates_slot().state.scope, 1);
    EXPECT_EQ(duplicates_slot().state.message, duplicates_scan_unavailable);
    duplicates_slot().state.sets =
        std::make_shared<const std::vector<DuplicateSet>>(std::vector<DuplicateSet>{{three_copies()}});
    duplicates_slot().state.ticked = {"/p/b.jpg"};
    ++duplicates_slot().state.changes;
  }
  frame();
  EXPECT_EQ(duplicates_slot().state.tick_count, 1u);
  frame({UiHarness::key(SDLK_ESCAPE)});
  EXPECT_TRUE(std::holds_alternative<sheet::None>(state.sheet));
  EXPECT_TRUE(duplicates_slot().state.ticked.empty());
  EXPECT_EQ(duplicates_slot().state.sets, nullptr);
  EXPECT_EQ(duplicates_slot().state.scope, duplicates_scope_unchosen);
}

TEST(OpenDuplicates, AsksForAProjectWithoutOne) {
  AppState state;
  open_duplicates(state);
  EXPECT_TRUE(std::holds_alternative<sheet::None>(state.sheet));
  ASSERT_EQ(state.activities.notices.size(), 1u);
  EXPECT_EQ(state.activities.notices[0].detail, "Duplicates are looked for in its folders.");
}

class FindMusicFrame : public ::testing::Test {
 protected:
  FindMusicFrame() {
    close_find_music();
    reel_sheet_stash().reset();
    fs::create_directories(folder.path() / "Music");
    fs::create_directories(folder.path() / "Downloads");
    song = folder.path() / "Downloads" / "Sommer \xE9t\xE9.mp3";  // not UTF-8
    std::ofstream(song) << "ID3 some music";
    state.sheet = sheet::MakeReel{std::make_shared<const ViewContext>()};
    open_find_music(MusicTarget::reel, folder.path() / "Music");
  }
  ~FindMusicFrame() override {
    close_find_music();
    reel_sheet_stash().reset();
  }
  void frame(std::vector<kit::KeyEvent> keys = {}) {
    h.raw_frame([&](kit::Context& ctx) {
      if (const auto* reel = std::get_if<sheet::MakeReel>(&state.sheet)) reel_sheet_frame(state, ctx, reel->request);
      find_music_frame(state, ctx, [&](std::string_view title, const platform::desktop::FileTypeFilter&) {
        asked_title = std::string(title);
        ++picks;
        return picked;
      });
    }, std::move(keys));
  }
  // The body's first stop is its choose-a-file button.
  void choose_a_file() {
    frame();
    h.ctx.interaction().clear_focus();
    frame({UiHarness::key(SDLK_TAB)});
    frame({UiHarness::key(SDLK_RETURN)});
  }
  std::optional<FindMusicState> music() {
    std::lock_guard lock(find_music_slot().lock);
    return find_music_slot().state;
  }
  core::TempFolder folder;
  fs::path song;
  std::optional<fs::path> picked;
  std::string asked_title;
  int picks = 0;
  UiHarness h;
  AppState state;
};

TEST_F(FindMusicFrame, TheSameFileChosenTwiceIsListedOnce) {
  picked = song;
  for (int i = 0; i < 2; ++i) choose_a_file();
  EXPECT_EQ(picks, 2);
  EXPECT_EQ(asked_title, "Choose Music");
  ASSERT_TRUE(music());
  ASSERT_EQ(music()->tracks.size(), 1u) << music()->error.value_or("");
  EXPECT_EQ(music()->tracks[0].path, folder.path() / "Music" / song.filename());
  EXPECT_TRUE(fs::exists(folder.path() / "Music" / song.filename()));
  // A different file of the same name gets a free name, and the first stays.
  fs::path other = folder.path() / "other" / song.filename();
  fs::create_directories(other.parent_path());
  std::ofstream(other) << "other music";
  auto track = import_music_file(other, folder.path() / "Music", "");
  ASSERT_TRUE(track);
  EXPECT_NE(track->path, music()->tracks[0].path);
  std::ifstream first(music()->tracks[0].path);
  std::string content;
  std::getline(first, content);
  EXPECT_EQ(content, "ID3 some music");
  EXPECT_EQ(import_music_file(song, folder.path() / "none", "").error(), "There is no Music folder on this computer.");
  // A cancelled chooser changes nothing.
  picked.reset();
  choose_a_file();
  EXPECT_EQ(picks, 3);
  EXPECT_EQ(music()->tracks.size(), 1u);
  EXPECT_FALSE(music()->error);
}

TEST_F(FindMusicFrame, EscapeClosesOnlyTheMusicSheet) {
  frame();
  frame();
  frame({UiHarness::key(SDLK_ESCAPE)});
  EXPECT_FALSE(music());
  EXPECT_TRUE(std::holds_alternative<sheet::MakeReel>(state.sheet));
}

TEST_F(FindMusicFrame, ClosesWhenWhatItServesIsGone) {
  frame();
  EXPECT_TRUE(music());
  state.sheet = sheet::None{};
  frame();
  EXPECT_FALSE(music());
  // For the editor, while no edit is open.
  open_find_music(MusicTarget::video_editor, folder.path() / "Music");
  frame();
  EXPECT_FALSE(music());
}

TEST_F(FindMusicFrame, UsingATrackPutsItIntoTheReelOrSaysWhyNot) {
  frame();
  ASSERT_NE(stashed_reel_sheet(), nullptr);
  EXPECT_EQ(use_music_track(state, MusicTarget::reel, song), std::nullopt);
  EXPECT_EQ(stashed_reel_sheet()->music, song);
  state.sheet = sheet::None{};
  EXPECT_EQ(use_music_track(state, MusicTarget::reel, song), "Make a Reel isn’t open.");
  EXPECT_EQ(use_music_track(state, MusicTarget::video_editor, song), "The video editor isn’t open.");
}

}  // namespace
}  // namespace fotarium::app::ui
