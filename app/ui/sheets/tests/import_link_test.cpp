// The import link sheet: which handed-over paths it can take (real files, links and folders
// in a temporary folder, the program's own data and cache folders), its texts, and the sheet
// on a window-less toolkit with the real file-job queue copying into the chosen project.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "app/program_links.h"
#include "app/state/file_job_results.h"
#include "app/state/sheet.h"
#include "app/state/tests/jobs_fixture.h"
#include "app/ui/sheets/import_link.h"
#include "app/ui/tests/ui_harness.h"
#include "app/viewer/start_links.h"
#include "core/catalogue/library.h"

namespace fotarium::app::ui {
namespace {

namespace fs = std::filesystem;
using app::testing::JobsFixture;
using app::testing::write_file;
using testing::UiHarness;

std::vector<std::string> texts_of(const std::vector<fs::path>& paths) {
  std::vector<std::string> texts;
  for (const fs::path& path : paths) texts.push_back(path.string());
  return texts;
}

TEST(ImportLinkFiles, OnlyReadableFilesOutsideTheProgramsOwnFoldersAreTaken) {
  JobsFixture f;
  fs::path in = f.storage / "Handed";
  write_file(in / "a.jpg");
  write_file(in / "\xE9t\xE9.jpg");  // Latin-1 bytes: not UTF-8, still a file name
  fs::create_directories(in / "folder");
  fs::create_symlink(in / "a.jpg", in / "link.jpg");
  fs::create_symlink(in / "gone.jpg", in / "dangling.jpg");
  ASSERT_EQ(::mkfifo((in / "pipe").c_str(), 0600), 0);
  // The program's own files, and ways to reach them from outside.
  write_file(f.storage.data() / "library.json");
  write_file(f.storage.cache() / "thumbnails/x.jpg");
  fs::create_symlink(f.storage.data() / "library.json", in / "library-link.json");
  fs::create_symlink(f.storage.data(), in / "data-link");
  // A sibling whose name starts like the data folder's is not inside it.
  write_file(f.storage / "data 2/b.jpg");

  struct Case {
    std::string path;
    bool taken;
  };
  const Case cases[] = {
      {(in / "a.jpg").string(), true},
      {(in / "\xE9t\xE9.jpg").string(), true},
      {(in / "link.jpg").string(), true},
      {(in / "folder").string(), false},
      {(in / "missing.jpg").string(), false},
      {(in / "dangling.jpg").string(), false},
      {(in / "pipe").string(), false},
      {"Handed/a.jpg", false},  // relative
      {"", false},
      {(f.storage.data() / "library.json").string(), false},
      {(f.storage.cache() / "thumbnails/x.jpg").string(), false},
      {(in / "library-link.json").string(), false},
      {(in / "data-link/library.json").string(), false},
      {(in / "folder/../../data/library.json").string(), false},
      {(f.storage / "data 2/b.jpg").string(), true},
  };
  std::vector<std::string> all;
  std::vector<fs::path> expected;
  for (const Case& c : cases) {
    all.push_back(c.path);
    if (c.taken) expected.emplace_back(c.path);
    EXPECT_EQ(import_link_files({c.path}).size(), c.taken ? 1u : 0u) << c.path;
  }
  // In the order handed over, as handed over.
  EXPECT_EQ(import_link_files(all), expected);
}

TEST(ImportLinkSheet, TextsCountTheAcceptedFilesAndShowTheSenderAsAClaim) {
  EXPECT_EQ(import_link_title(0, "another app"), "Add 0 Files from another app");
  EXPECT_EQ(import_link_title(1, "Scanner"), "Add a File from Scanner");
  EXPECT_EQ(import_link_title(1234, "Scanner"), "Add 1,234 Files from Scanner");
  EXPECT_EQ(import_link_add_label(0), "Add 0 Files");
  EXPECT_EQ(import_link_add_label(1), "Add File");
  EXPECT_EQ(import_link_add_label(3), "Add 3 Files");
  struct Case {
    std::vector<std::string> texts;
    std::string shown;
  };
  const std::string long_name(100, 'x'), late_name = std::string(70, ' ').append("Late");
  const std::vector<Case> sources = {
      {{}, "another app"},
      {{""}, "another app"},
      {{" \t"}, "another app"},
      {{"Scanner", "/a.jpg"}, "Scanner"},
      // Reordering and hiding marks go; so do line breaks and other controls.
      {{"Photos\u202E gpj.exe"}, "Photos gpj.exe"},
      {{"\u2067Bank\u2069 \u200Fapp"}, "Bank app"},
      {{"Two\nLines\r\x1B[31m"}, "TwoLines[31m"},
      {{"\xFF\xFEScan"}, "\uFFFD\uFFFDScan"},
      {{long_name}, std::string(60, 'x')},
      {{late_name}, "Late"},
  };
  for (const Case& c : sources) EXPECT_EQ(import_link_source(c.texts), c.shown);
}

class ImportLinkOnHarness : public ::testing::Test {
 protected:
  ImportLinkOnHarness() {
    write_file(f.storage / "Handed/a.jpg", "aaa");
    write_file(f.storage / "Handed/b.jpg", "bbbb");
    fs::create_directories(f.storage / "Other");
    other_id = *core::add_project(f.state.library, (f.storage / "Other").string());
  }
  void TearDown() override { import_link_choice_slot().reset(); }
  void sheets(std::vector<kit::KeyEvent> keys = {}) {
    h.raw_frame([&](kit::Context& c) {
      if (const sheet::Named* named = open_named_sheet(f.state.sheet, import_link_sheet_id)) {
        import_link_sheet(f.state, c, named->args ? *named->args : std::vector<std::string>{});
      }
    }, std::move(keys));
  }
  JobsFixture f;
  std::string other_id;
  UiHarness h;
};

TEST_F(ImportLinkOnHarness, AddCopiesTheAcceptedFilesIntoTheChosenProjectAndLeavesTheOriginals) {
  std::vector<std::string> paths = texts_of({f.storage / "Handed/a.jpg", f.storage / "Handed/folder",
                                             f.storage.data() / "library.json", f.storage / "Handed/b.jpg"});
  open_import_link_sheet(f.state, "Scanner", paths);
  sheets();
  // The current project is chosen when the sheet opens.
  ASSERT_TRUE(import_link_choice_slot());
  EXPECT_EQ(*import_link_choice_slot(), f.project_id);
  sheets();
  sheets({UiHarness::key(SDLK_RETURN)});
  EXPECT_FALSE(sheet_open(f.state.sheet));
  EXPECT_FALSE(import_link_choice_slot());
  f.wait_for_jobs();
  collect_file_job_results(f.state);
  EXPECT_EQ(f.record_names(), (std::vector<std::string>{"a.jpg", "b.jpg"}));
  EXPECT_TRUE(fs::exists(f.folder() / "a.jpg"));
  EXPECT_TRUE(fs::exists(f.storage / "Handed/a.jpg"));
  EXPECT_TRUE(fs::exists(f.storage / "Handed/b.jpg"));
}

TEST_F(ImportLinkOnHarness, WithoutFilesOrProjectsNothingCanBeAddedAndEveryWayOutCopiesNothing) {
  // Nothing acceptable: Enter does not press the disabled "Add 0 Files".
  open_import_link_sheet(f.state, "", {(f.storage / "Handed/missing.jpg").string()});
  for (int i = 0; i < 2; ++i) sheets();
  sheets({UiHarness::key(SDLK_RETURN)});
  EXPECT_TRUE(named_sheet_open(f.state.sheet, import_link_sheet_id));
  sheets({UiHarness::key(SDLK_ESCAPE)});
  EXPECT_FALSE(sheet_open(f.state.sheet));

  // No current project: the first project of the library is chosen.
  f.state.current_project.reset();
  open_import_link_sheet(f.state, "Scanner", {(f.storage / "Handed/a.jpg").string()});
  sheets();
  ASSERT_TRUE(import_link_choice_slot());
  EXPECT_EQ(*import_link_choice_slot(), f.state.library.projects.front().id);
  // A newer link replaces the open one; the choice carries over.
  *import_link_choice_slot() = other_id;
  open_import_link_sheet(f.state, "Card", {(f.storage / "Handed/b.jpg").string()});
  sheets();
  EXPECT_EQ(*import_link_choice_slot(), other_id);
  EXPECT_EQ(named_arguments(f.state.sheet).front(), "Card");
  sheets({UiHarness::key(SDLK_ESCAPE)});
  EXPECT_FALSE(sheet_open(f.state.sheet));
  f.wait_for_jobs();
  EXPECT_TRUE(fs::is_empty(f.storage / "Other"));

  // An empty library: Add stays disabled.
  f.state.library.projects.clear();
  open_import_link_sheet(f.state, "Scanner", {(f.storage / "Handed/a.jpg").string()});
  for (int i = 0; i < 2; ++i) sheets();
  EXPECT_FALSE(import_link_choice_slot());
  sheets({UiHarness::key(SDLK_RETURN)});
  EXPECT_TRUE(named_sheet_open(f.state.sheet, import_link_sheet_id));
}

TEST(ImportLinkHandOver, AnImportLinkReplacesTheOpenSheetAndAsksForTheWindow) {
  AppState state;
  state.sheet = sheet::Rename{"f1"};
  keep_callback_argument({"--x", "velporas-fotarium://import?source=Card%0AReader&path=%2Fa.jpg&paths=%2Fb.jpg"});
  EXPECT_TRUE(take_up_pending_link(state));
  EXPECT_EQ(sheet_id(state.sheet), import_link_sheet_id);
  EXPECT_EQ(named_arguments(state.sheet), (std::vector<std::string>{"Card\nReader", "/a.jpg", "/b.jpg"}));
  EXPECT_EQ(import_link_source(named_arguments(state.sheet)), "CardReader");
  // Nothing pending: nothing changes.
  EXPECT_FALSE(take_up_pending_link(state));
  EXPECT_EQ(sheet_id(state.sheet), import_link_sheet_id);
}

}  // namespace
}  // namespace fotarium::app::ui
