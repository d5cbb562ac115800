#include "app/state/projects.h"

#include "app/state/selection.h"
#include "app/state/tests/state_fixtures.h"
#include "core/catalogue/library.h"
#include "core/scan/scan.h"

namespace fotarium::app {
namespace {

using namespace testing;

// A state without threads whose library holds projects for the given folders.
std::unique_ptr<AppState> state_with(const std::vector<std::filesystem::path>& folders) {
  auto state = std::make_unique<AppState>();
  for (const auto& folder : folders) {
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(core::add_project(state->library, folder.string()));
  }
  return state;
}

TEST(Projects, SelectingOpensTheRememberedCollectionWhenItStillExists) {
  TempStorage storage;
  auto state = state_with({storage / "a"});
  std::string id = state->library.projects[0].id;
  state->library.projects[0].disk_folders = {"", "trips/2019"};
  struct Case {
    core::Json remembered;
    Collection expected;
  } cases[] = {
      {core::Json("disk:trips/2019"), {Collection::Kind::disk, "trips/2019"}},
      {core::Json("disk:Trips/2019"), {}},  // no such folder: letter case counts
      {core::Json("recent"), {}},
      {core::Json("folder:"), {Collection::Kind::folder, ""}},
      {core::Json("camera-originals"), {Collection::Kind::camera_originals, ""}},
      {core::Json(7), {}},  // a malformed map counts as none
  };
  for (const Case& c : cases) {
    state->settings.extra["lastCollections"] = core::Json(core::JsonObject{{id, c.remembered}});
    select_project(*state, id);
    EXPECT_EQ(state->collection, c.expected) << core::json_to_compact_text(c.remembered);
  }
  state->search = "x";
  state->selection = {"f"};
  std::uint64_t revision = state->view_revision;
  select_project(*state, "unknown");
  EXPECT_EQ(state->search, "x");
  EXPECT_EQ(state->selection.size(), 1u);
  EXPECT_EQ(state->view_revision, revision);
}

TEST(Projects, AddingAFolderThatIsAlreadyAProjectSelectsItAndANewOneIsScannedOnce) {
  TempStorage storage;
  auto state = state_with({storage / "a", storage / "b"});
  std::filesystem::create_symlink(storage / "a", storage / "link");
  for (std::string typed : {"  " + (storage / "a").string() + "//  ", (storage / "link").string()}) {
    auto id = add_project_folder(*state, typed);
    ASSERT_TRUE(id) << id.error();
    EXPECT_EQ(*id, state->library.projects[0].id) << typed;
    EXPECT_EQ(state->library.projects.size(), 2u);
  }
  std::filesystem::create_directories(storage / "A");
  auto added = add_project_folder(*state, (storage / "A").string());
  ASSERT_TRUE(added) << "a folder named in other letters is another folder";
  EXPECT_EQ(state->current_project, *added);
  EXPECT_EQ(state->collection, Collection{});
  EXPECT_EQ(state->scan_queue.size(), 1u);
  EXPECT_TRUE(state->library_dirty_since);
  request_scan(*state, *added);
  EXPECT_EQ(state->scan_queue.size(), 1u) << "a project is queued once";
  auto missing = add_project_folder(*state, (storage / "none").string());
  ASSERT_FALSE(missing);
  EXPECT_EQ(state->library.projects.size(), 3u);
}

TEST(Projects, RemovingTheCurrentProjectMovesToTheFirstAndForgetsItsSettings) {
  TempStorage storage;
  auto state = state_with({storage / "a", storage / "b", storage / "c"});
  std::string a = state->library.projects[0].id, b = state->library.projects[1].id;
  select_project(*state, b);
  set_collection(*state, Collection{Collection::Kind::disk, "x"});
  ASSERT_EQ(state->settings.library.last_folder.at(b), "x");
  remove_project(*state, b);
  EXPECT_EQ(state->current_project, a);
  EXPECT_EQ(state->settings.library.last_project, a);
  EXPECT_FALSE(state->settings.library.last_folder.contains(b));
  EXPECT_FALSE(last_collections(state->settings)->contains(b));
  remove_project(*state, state->library.projects[1].id);
  remove_project(*state, a);
  EXPECT_FALSE(state->current_project);
  EXPECT_FALSE(state->settings.library.last_project);
}

TEST(Projects, ViewSettingsAndTheirRevisions) {
  AppState state;
  std::uint64_t revision = state.view_revision;
  set_collection(state, Collection{});
  EXPECT_EQ(state.view_revision, revision) << "the same collection changes nothing";
  EXPECT_FALSE(state.settings_dirty_since);
  struct Case {
    double metres;
    std::int64_t stored;
  } cases[] = {{4.5, 10}, {123456.7, 100000}, {249.5, 250}, {-3, 10}};
  for (const Case& c : cases) {
    set_location_radius(state, c.metres);
    EXPECT_EQ(state.settings.extra.at("locationRadius").as_double(), c.stored) << c.metres;
  }
  EXPECT_TRUE(state.settings_dirty_since);
  set_view_mode(state, ViewMode::List);
  EXPECT_EQ(view_mode(state), ViewMode::List);
  set_view_mode(state, ViewMode::Cull);
  EXPECT_EQ(view_mode(state), ViewMode::Cull);
  state.settings.extra["cullMode"] = core::Json("yes");
  EXPECT_EQ(view_mode(state), ViewMode::List) << "a cullMode that is no boolean counts as absent";
}

TEST(Projects, TheCullingStageSelectsTheViewsFirstFileWhenNoneIsFocused) {
  AppState state;
  core::MediaProject project;
  project.id = "p";
  project.path = "/p";
  for (const char* name : {"c.jpg", "a.jpg", "b.jpg"}) project.files.push_back(core::make_media_file(project, name, 1, 1));
  state.library.projects.push_back(project);
  state.current_project = "p";
  set_view_mode(state, ViewMode::Cull);
  ASSERT_TRUE(state.focused_file);
  EXPECT_EQ(*state.focused_file, project.files[1].id) << "a.jpg comes first by name";
  EXPECT_EQ(state.selection.size(), 1u);
  EXPECT_TRUE(state.scroll_to_focused);
}

}  // namespace
}  // namespace fotarium::app
