// The Copy or Move To sheet: its rows from projects, recent folders and disks, the recent
// list it keeps, and the sheet on a window-less toolkit over a real project folder with a
// folder picker and disks of the test's own.
#include "app/ui/sheets/transfer.h"

#include <gtest/gtest.h>

#include "app/state/file_job_results.h"
#include "app/ui/sheets/tests/sheets_fixture.h"
#include "core/settings_lists.h"

namespace fotarium::app::ui {
namespace {

using platform::files::MountedFileSystem;
namespace fs = std::filesystem;
using testing::SheetsFixture;

core::MediaProject project_at(std::string name, std::string path, std::vector<std::string> folders = {""}) {
  core::MediaProject project;
  project.id = name;
  project.name = std::move(name);
  project.path = std::move(path);
  project.disk_folders = std::move(folders);
  return project;
}

TEST(TransferPlaces, ProjectsWithTheirFoldersThenRecentFoldersThatStillAreThenDisks) {
  core::TempFolder root;
  fs::create_directories(root / "Exports");
  fs::create_directories(root / "Other Place");
  fs::create_directory_symlink(root / "Exports", root / "Link");
  std::ofstream(root / "file.txt") << "x";
  core::Library library;
  library.projects = {project_at("Trips", "/data/Trips", {"", "2024", "2024/Rome"}), project_at("Empty", "/data/E/")};
  const std::string r = root.path().native();
  std::vector<std::string> recent{r + "/Exports", r + "/gone", r + "/Link", r + "/file.txt", r + "/Other Place/"};
  std::vector<MountedFileSystem> disks(3);
  disks[0].mount_point = "/";
  disks[1].mount_point = "/media/ann/CARD";
  disks[1].removable = true;
  disks[2].mount_point = "/mnt/nas";
  disks[2].remote = true;
  disks[2].label = "Photos";

  std::vector<TransferPlace> expected{
      {"/data/Trips", "Trips", 0},
      {"/data/Trips/2024", "2024", 1},
      {"/data/Trips/2024/Rome", "Rome", 2},
      {"/data/E/", "Empty", 0},
      {r + "/Exports", "Exports \u2014 " + r, recent_place_kind},
      {r + "/Other Place/", "Other Place \u2014 " + r, recent_place_kind},
      {"/", "Local Disk (/)", disk_place_kind},
      {"/media/ann/CARD", "Removable Disk (/media/ann/CARD)", disk_place_kind},
      {"/mnt/nas", "Photos (/mnt/nas)", disk_place_kind},
  };
  EXPECT_EQ(transfer_places(library, recent, disks), expected);
}

TEST(TransferPlaces, ARecentRootFolderIsLabelledByItsWholePath) {
  std::vector<TransferPlace> places = transfer_places({}, {"/"}, {});
  ASSERT_EQ(places.size(), 1u);
  EXPECT_EQ(places[0].label, "/ \u2014 ");
}

TEST(TransferSheetTitle, VerbCountAndTo) {
  EXPECT_EQ(transfer_sheet_title(1, false), "Copy 1 file To");
  EXPECT_EQ(transfer_sheet_title(12, false), "Copy 12 files To");
  EXPECT_EQ(transfer_sheet_title(1234, true), "Move 1,234 files To");
}

TEST(RememberRecentFolder, SkipsProjectsByWholeFoldersPutsTheTargetFirstAndKeepsTwelve) {
  core::Library library;
  library.projects = {project_at("Trips", "/data/Trips")};
  struct Case {
    const char* what;
    std::vector<std::string> recent;
    std::string target;
    std::optional<std::vector<std::string>> after;
  };
  std::vector<std::string> twelve;
  for (int i = 1; i <= 12; ++i) twelve.push_back("/out/" + std::to_string(i));
  std::vector<std::string> pushed{"/out/new"};
  pushed.insert(pushed.end(), twelve.begin(), twelve.begin() + 11);
  const Case cases[] = {
      {"the project itself", {}, "/data/Trips", std::nullopt},
      {"inside the project", {"/a"}, "/data/Trips/2024", std::nullopt},
      {"a sibling whose name begins alike", {"/a"}, "/data/Trips 2", std::vector<std::string>{"/data/Trips 2", "/a"}},
      {"a repeat moves to the front", {"/a", "/b", "/c"}, "/c", std::vector<std::string>{"/c", "/a", "/b"}},
      {"a trailing separator is the same folder", {"/a", "/b/"}, "/b", std::vector<std::string>{"/b", "/a"}},
      {"letter case tells folders apart here", {"/srv/out"}, "/srv/Out",
       std::vector<std::string>{"/srv/Out", "/srv/out"}},
      {"a thirteenth pushes the oldest out", twelve, "/out/new", pushed},
  };
  for (const Case& c : cases) EXPECT_EQ(remember_recent_folder(library, c.recent, c.target), c.after) << c.what;
}

class TransferSheet : public ::testing::Test {
 protected:
  TransferSheet() : f({"a.jpg", "b.jpg"}) {
    fs::create_directories(f.folder() / "2024");
    fs::create_directories(f.storage / "Backup");
    fs::create_directories(f.storage / "Exports");
    core::find_project(f.state.library, f.project_id)->disk_folders = {"", "2024"};
    MountedFileSystem disk;
    disk.mount_point = (f.storage / "Backup").native();
    disk.label = "Backup";
    set_transfer_services(TransferServices{[this](std::string_view title) {
                                             picker_titles.emplace_back(title);
                                             return picked;
                                           },
                                           [disk] { return std::vector<MountedFileSystem>{disk}; }});
    open(false);
  }
  ~TransferSheet() override { set_transfer_services(std::nullopt); }

  void open(bool move) { f.state.sheet = sheet::Transfer{shared_ids({f.id_of("a.jpg")}), move}; }
  std::function<void(kit::Context&)> draw() {
    return [&](kit::Context& ctx) {
      if (const auto* open = std::get_if<sheet::Transfer>(&f.state.sheet)) {
        transfer_sheet(f.state, ctx, open->ids, open->ids->size(), open->move);
      }
    };
  }
  void frame(std::vector<kit::KeyEvent> keys = {}) { f.frame(draw(), std::move(keys)); }
  void tabs(int n) {
    for (int i = 0; i < n; ++i) frame({SheetsFixture::key(SDLK_TAB)});
  }
  bool open_now() const { return std::holds_alternative<sheet::Transfer>(f.state.sheet); }
  std::optional<std::string> target() {
    auto* kept = f.h.ctx.memory().find_kept<std::optional<std::string>>(transfer_target_key());
    return kept ? *kept : std::nullopt;
  }
  std::vector<std::string> recent() const {
    return core::settings_string_list(f.state.settings, recent_folders_key).value_or(std::vector<std::string>{});
  }

  SheetsFixture f;
  std::optional<fs::path> picked;
  std::vector<std::string> picker_titles;
};

// Rows in Tab order: the project, its folder 2024, the disk; then Other Folder, the primary
// button and Cancel.
TEST_F(TransferSheet, ARowChosenByKeyboardAndTheCopyButtonCopyIntoTheProjectFolder) {
  frame();
  tabs(2);
  frame({SheetsFixture::key(SDLK_RETURN)});
  EXPECT_EQ(target(), (f.folder() / "2024").native());
  EXPECT_TRUE(open_now()) << "choosing a row only selects it";
  tabs(3);
  frame({SheetsFixture::key(SDLK_RETURN)});
  EXPECT_FALSE(open_now());
  f.wait_for_jobs();
  EXPECT_TRUE(fs::exists(f.folder() / "2024/a.jpg"));
  EXPECT_TRUE(fs::exists(f.folder() / "a.jpg")) << "a copy leaves the original";
  EXPECT_EQ(recent(), std::vector<std::string>{}) << "a project's folder is not remembered";
  EXPECT_EQ(target(), std::nullopt);
}

// The sheet stands in the middle of the 1280 × 800 screen: its second row, the folder 2024,
// lies 396 pt down.
TEST_F(TransferSheet, ASingleClickOnlySelectsAndADoubleClickConfirms) {
  frame();
  f.click_at(draw(), {640, 396});
  EXPECT_EQ(target(), (f.folder() / "2024").native());
  EXPECT_TRUE(open_now());
  f.h.press();
  frame();
  f.h.release();
  frame();
  EXPECT_FALSE(open_now()) << "the second click within the double-click time confirms";
  f.wait_for_jobs();
  EXPECT_TRUE(fs::exists(f.folder() / "2024/a.jpg"));
}

TEST_F(TransferSheet, OtherFolderMovesAtOnceAndRemembersTheFolder) {
  open(true);
  picked = f.storage / "Exports";
  frame();
  tabs(4);
  frame({SheetsFixture::key(SDLK_RETURN)});
  EXPECT_EQ(picker_titles, std::vector<std::string>{"Move to a Folder"});
  EXPECT_FALSE(open_now());
  f.wait_for_jobs();
  EXPECT_TRUE(fs::exists(f.storage / "Exports/a.jpg"));
  EXPECT_FALSE(fs::exists(f.folder() / "a.jpg"));
  EXPECT_EQ(recent(), std::vector<std::string>{(f.storage / "Exports").native()});
  EXPECT_TRUE(f.state.settings_dirty_since.has_value()) << "the settings are saved";
}

TEST_F(TransferSheet, ACancelledPickerLeavesTheSheetAsItWas) {
  frame();
  tabs(4);
  frame({SheetsFixture::key(SDLK_RETURN)});
  EXPECT_EQ(picker_titles, std::vector<std::string>{"Copy to a Folder"});
  EXPECT_TRUE(open_now());
  EXPECT_EQ(target(), std::nullopt);
  EXPECT_TRUE(fileops_snapshot(*f.state.file_jobs).empty());
}

TEST_F(TransferSheet, EscapeTheBackdropAndCancelCloseWithoutCopyingAndForgetTheTarget) {
  struct Way {
    const char* name;
    std::function<void()> close;
  };
  // With a row chosen, Tab order from it: the disk, Other Folder, Copy, Cancel.
  const Way ways[] = {
      {"Escape", [&] { frame({SheetsFixture::key(SDLK_ESCAPE)}); }},
      {"backdrop", [&] { f.click_at(draw(), {4, 4}); }},
      {"Cancel", [&] { tabs(4); frame({SheetsFixture::key(SDLK_RETURN)}); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    open(true);
    frame();
    tabs(2);
    frame({SheetsFixture::key(SDLK_RETURN)});
    ASSERT_TRUE(target().has_value());
    way.close();
    EXPECT_FALSE(open_now());
    EXPECT_EQ(target(), std::nullopt);
    EXPECT_TRUE(fileops_snapshot(*f.state.file_jobs).empty());
    EXPECT_EQ(f.names_on_disk(), (std::vector<std::string>{"2024", "a.jpg", "b.jpg"}));
  }
}

}  // namespace
}  // namespace fotarium::app::ui
