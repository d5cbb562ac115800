// The library sidebar on a window-less toolkit: its sections and counts, the rows a click
// chooses, and the drop targets it records.
#include <gtest/gtest.h>

#include <fstream>

#include "app/state/saving.h"
#include "app/ui/sidebar/folder_tree.h"
#include "app/ui/sidebar/tests/sidebar_fixture.h"
#include "testing/temp_folder.h"

namespace fotarium::app::ui {
namespace {

using testing::add_memory_project;
using testing::RecordingHost;
using testing::SidebarDriver;
using testing::UiHarness;
using Kind = SidebarDropTarget::Kind;

Vec2 center(const Rect& r) { return r.GetCenter(); }

TEST(SidebarProjectRows, CountFilesAndShowAFirstScanStillRunning) {
  AppState state;
  std::vector<std::string> many;
  for (int i = 0; i < 1234; ++i) many.push_back("f" + std::to_string(i) + ".jpg");
  add_memory_project(state, "p1", "Holiday", "/photos/holiday", many);
  add_memory_project(state, "p2", "Новый", "/photos/new", {});
  add_memory_project(state, "p3", "空", "/photos/empty", {});
  add_memory_project(state, "p4", "Scanned again", "/photos/again", {"a.jpg"});
  state.scanning = {"p2", "p4"};
  state.current_project = "p3";
  std::vector<SidebarProjectRow> rows = sidebar_project_rows(state);
  ASSERT_EQ(rows.size(), 4u);
  const SidebarProjectRow expected[] = {
      {"p1", "Holiday", "/photos/holiday", "1,234", false},
      {"p2", "Новый", "/photos/new", "…", false},          // no files yet, its scan runs
      {"p3", "空", "/photos/empty", "0", true},            // scanned, and empty
      {"p4", "Scanned again", "/photos/again", "1", false},  // a rescan keeps the count
  };
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i], expected[i]) << i;
}

TEST(LibraryEntryRows, MarkedAndCameraOriginalsShowWhenTheyCountOrAreShown) {
  using CK = Collection::Kind;
  struct Case {
    CK current;
    ProjectSummary summary;
    std::uint64_t originals;
    std::vector<std::string_view> labels;
    std::vector<std::uint64_t> counts;
    std::string_view selected;
  };
  const Case cases[] = {
      {CK::all, {10, 2, 0}, 0, {"All Files", "Favorites"}, {10, 2}, "All Files"},
      {CK::favorites, {10, 0, 3}, 0, {"All Files", "Favorites", "Marked"}, {10, 0, 3}, "Favorites"},
      {CK::marked, {10, 0, 0}, 0, {"All Files", "Favorites", "Marked"}, {10, 0, 0}, "Marked"},
      {CK::all, {10, 0, 0}, 4, {"All Files", "Favorites", "Camera Originals"}, {10, 0, 4}, "All Files"},
      {CK::camera_originals, {0, 0, 0}, 0, {"All Files", "Favorites", "Camera Originals"}, {0, 0, 0},
       "Camera Originals"},
      {CK::disk, {5, 1, 1}, 1, {"All Files", "Favorites", "Marked", "Camera Originals"}, {5, 1, 1, 1}, ""},
  };
  for (const Case& c : cases) {
    std::vector<LibraryEntryRow> rows = library_entry_rows(Collection{c.current, {}}, c.summary, c.originals);
    ASSERT_EQ(rows.size(), c.labels.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].label, c.labels[i]);
      EXPECT_EQ(rows[i].count, c.counts[i]) << rows[i].label;
      EXPECT_EQ(rows[i].selected, rows[i].label == c.selected) << rows[i].label;
      EXPECT_EQ(rows[i].marked, rows[i].label == "Marked");
    }
  }
}

TEST(SidebarServiceSection, ShowsWhenSignedInOrUnlessHiddenWhileSignedOut) {
  struct Case {
    bool signed_in;
    std::optional<core::Json> hide;
    bool shown;
  };
  const Case cases[] = {
      {false, std::nullopt, true},           {false, core::Json(true), false},
      {false, core::Json(false), true},      {false, core::Json("true"), true},  // not a boolean: false
      {true, core::Json(true), true},        {true, std::nullopt, true},
  };
  for (const Case& c : cases) {
    core::Settings settings;
    if (c.hide) settings.extra["hideVelporasSignedOut"] = *c.hide;
    EXPECT_EQ(service_section_shown(c.signed_in, settings), c.shown) << c.signed_in;
  }
}

TEST(SidebarPhones, IconCountAndHintFollowThePhonesState) {
  using S = core::PhoneState;
  struct Case {
    S state;
    std::optional<std::uint64_t> new_files;
    bool reading;
    Icon icon;
    std::optional<std::string> count, hint;
  };
  const Case cases[] = {
      {S{S::Ready{}}, 1234, false, 56, "1,234 new", std::nullopt},
      {S{S::Ready{}}, 0, false, 56, std::nullopt, std::nullopt},
      {S{S::Ready{}}, std::nullopt, true, 56, std::nullopt, "Reading…"},
      {S{S::Ready{}}, 3, true, 56, "3 new", std::nullopt},  // a summary has come: no "Reading…"
      {S{S::Locked{}}, std::nullopt, false, 54, std::nullopt, "Unlock it and choose File transfer"},
      {S{S::NotTrusted{}}, std::nullopt, false, 54, std::nullopt, "Unlock it and tap Trust"},
      {S{S::Busy{"Shotwell"}}, std::nullopt, false, 34, std::nullopt, "Shotwell is using the phone"},
      {S{S::Busy{}}, std::nullopt, false, 34, std::nullopt, "Another app is using the phone"},
      {S{S::Failed{"x"}}, std::nullopt, false, 34, std::nullopt, "Can’t be read now"},
  };
  for (const Case& c : cases) {
    SidebarPhone phone{"id", "Pixel", c.state, false, c.new_files, c.reading};
    EXPECT_EQ(sidebar_phone_icon(phone.state), c.icon);
    EXPECT_EQ(sidebar_phone_count(phone), c.count);
    EXPECT_EQ(sidebar_phone_hint(phone), c.hint);
  }
}

// Two projects, the first current with folders a, a/b and c; the folders panel draws one
// smart folder row and two manual ones.
struct TwoProjects {
  TwoProjects() {
    add_memory_project(state, "p1", "Holiday", "/photos/holiday", {"a/1.jpg", "a/b/2.jpg", "c/3.jpg", "4.jpg"});
    add_memory_project(state, "p2", "Отпуск", "/photos/otpusk", {"x.jpg"});
    host.smart_rows_to_draw = 1;
    host.folder_rows_to_draw = {ManualFolderRow{Rect(), "v1"}, ManualFolderRow{Rect(), "v2"}};
  }
  const SidebarDropTarget& target(Kind kind, std::string_view text) {
    for (const SidebarDropTarget& t : driver.targets())
      if (t.kind == kind && t.text == text) return t;
    ADD_FAILURE() << "no target " << text;
    static SidebarDropTarget none;
    return none;
  }
  AppState state;
  RecordingHost host;
  SidebarDriver driver;
};

TEST(Sidebar, RecordsItsDropTargetsInDrawingOrder) {
  TwoProjects t;
  t.driver.settle(t.state, t.host);
  std::vector<std::pair<Kind, std::string>> got;
  for (const SidebarDropTarget& target : t.driver.targets()) got.emplace_back(target.kind, target.text);
  const std::vector<std::pair<Kind, std::string>> expected = {
      {Kind::projects_header, ""},
      {Kind::disk_folder, "/photos/holiday"},
      {Kind::disk_folder, "/photos/otpusk"},
      {Kind::virtual_folder, "v1"},
      {Kind::virtual_folder, "v2"},
      {Kind::disk_folder, "/photos/holiday"},  // the project's own row in the folder tree
      {Kind::disk_folder, "/photos/holiday/a"},
      {Kind::disk_folder, "/photos/holiday/a/b"},
      {Kind::disk_folder, "/photos/holiday/c"},
  };
  EXPECT_EQ(got, expected);
  const std::vector<SidebarDropTarget>& targets = t.driver.targets();
  ASSERT_EQ(targets.size(), expected.size());
  EXPECT_FLOAT_EQ(targets[0].rect.GetHeight(), 32);
  EXPECT_FLOAT_EQ(targets[1].rect.GetHeight(), 44);
  EXPECT_FLOAT_EQ(targets[1].rect.Min.y, targets[0].rect.Max.y) << "rows and headers touch";
  EXPECT_FLOAT_EQ(targets[3].rect.Min.x, t.host.drawn_folder_rows[1].Min.x);
  EXPECT_FLOAT_EQ(targets[3].rect.Min.y, t.host.drawn_folder_rows[1].Min.y);

  // Each target is found at its own centre; elsewhere none is.
  kit::Context& ctx = t.driver.h.ctx;
  for (const SidebarDropTarget& target : targets) {
    std::optional<SidebarDropTarget> found = sidebar_drop_target_at(ctx, center(target.rect));
    ASSERT_TRUE(found) << target.text;
    EXPECT_EQ(*found, target);
  }
  // Below the projects: 12 pt, the "Library" header and its first entry.
  float library_top = targets[2].rect.Max.y + 12;
  const Vec2 no_target[] = {
      Vec2(100, library_top + 16),                                    // the "Library" header
      Vec2(100, library_top + 32 + 22),                               // "All Files"
      center(t.host.drawn_folder_rows[0]),                            // a smart folder row
      Vec2(100, targets[5].rect.Min.y - 16),                          // the "On Disk" header
      Vec2(100, targets.back().rect.Max.y + 6),                       // below everything
      Vec2(400, center(targets[1].rect).y),                           // beside the sidebar
  };
  for (Vec2 at : no_target) EXPECT_FALSE(sidebar_drop_target_at(ctx, at)) << at.x << "," << at.y;
}

TEST(Sidebar, ItsDropTargetsLastOneFrameAfterIt) {
  TwoProjects t;
  t.driver.settle(t.state, t.host);
  ASSERT_NE(sidebar_drop_targets(t.driver.h.ctx), nullptr);
  t.driver.h.frame([](Ui&) {});
  // A drop handled before this frame's sidebar finds what was on screen.
  ASSERT_NE(sidebar_drop_targets(t.driver.h.ctx), nullptr);
  t.driver.h.move_to(center(t.driver.targets()[1].rect));
  t.driver.h.frame([](Ui&) {});
  EXPECT_EQ(sidebar_drop_targets(t.driver.h.ctx), nullptr) << "no sidebar, no list";
  EXPECT_FALSE(sidebar_drop_target_rect_at(t.driver.h.ctx));
  t.driver.frame(t.state, t.host);
  std::optional<Rect> under = sidebar_drop_target_rect_at(t.driver.h.ctx);
  ASSERT_TRUE(under);
  EXPECT_FLOAT_EQ(under->Min.y, t.driver.targets()[1].rect.Min.y);
}

TEST(Sidebar, ChoosingAProjectAnEntryOrAFolderSetsTheCollectionAndTheSettings) {
  TwoProjects t;
  t.driver.settle(t.state, t.host);
  std::vector<SidebarDropTarget> before = t.driver.targets();
  t.driver.click(t.state, t.host, center(before[2].rect));
  EXPECT_EQ(t.state.current_project, "p2");
  EXPECT_EQ(t.state.settings.library.last_project, "p2");
  t.driver.click(t.state, t.host, center(before[1].rect));
  ASSERT_EQ(t.state.current_project, "p1");
  t.driver.settle(t.state, t.host);

  // "Favorites", the second entry of the Library section.
  float library_top = t.driver.targets()[2].rect.Max.y + 12;
  std::uint64_t revision = t.state.view_revision;
  t.driver.click(t.state, t.host, Vec2(100, library_top + 32 + 44 + 22));
  EXPECT_EQ(t.state.collection, (Collection{Collection::Kind::favorites, {}}));
  EXPECT_EQ(t.state.view_revision, revision + 1);
  auto remembered = last_collections(t.state.settings);
  ASSERT_TRUE(remembered);
  EXPECT_EQ(remembered->at("p1"), "favorites");
  // Choosing it again changes nothing.
  t.state.settings_dirty_since.reset();
  t.driver.click(t.state, t.host, Vec2(100, library_top + 32 + 44 + 22));
  EXPECT_EQ(t.state.view_revision, revision + 1);
  EXPECT_FALSE(t.state.settings_dirty_since);

  t.driver.click(t.state, t.host, center(t.target(Kind::disk_folder, "/photos/holiday/a").rect));
  EXPECT_EQ(t.state.collection, (Collection{Collection::Kind::disk, "a"}));
  EXPECT_EQ(last_collections(t.state.settings)->at("p1"), "disk:a");
}

TEST(Sidebar, TheChevronFoldsAFolderWithoutChoosingIt) {
  TwoProjects t;
  t.driver.settle(t.state, t.host);
  Rect a = t.target(Kind::disk_folder, "/photos/holiday/a").rect;
  // The chevron of a depth-1 row: 8 + 14 pt in, its centre 8 pt further.
  Vec2 chevron(a.Min.x + 8 + 14 + 8, a.GetCenter().y);
  t.driver.click(t.state, t.host, chevron);
  EXPECT_EQ(t.state.collection, Collection{}) << "a click on the chevron is not one on the row";
  EXPECT_EQ(t.state.settings.library.collapsed_folders["p1"], std::vector<std::string>{"a"});
  EXPECT_TRUE(t.state.settings_dirty_since);
  std::size_t folders = 0;
  for (const SidebarDropTarget& target : t.driver.targets()) folders += target.text == "/photos/holiday/a/b";
  EXPECT_EQ(folders, 0u) << "a folded folder hides what lies below it";
  t.driver.click(t.state, t.host, chevron);
  EXPECT_FALSE(t.state.settings.library.collapsed_folders.contains("p1"));
  EXPECT_NO_FATAL_FAILURE(t.target(Kind::disk_folder, "/photos/holiday/a/b"));
}

TEST(Sidebar, FoldedFoldersCompareExactly) {
  AppState state;
  add_memory_project(state, "p1", "Holiday", "/photos/holiday", {"A/1.jpg", "A/x/2.jpg", "a/3.jpg", "a/y/4.jpg"});
  toggle_collapsed_folder(state, "p1", "a");
  kit::Context ctx;
  auto rows = current_disk_folder_rows(state, ctx);
  std::vector<std::string> paths;
  for (const core::FolderRow& row : *rows) paths.push_back(row.path);
  std::ranges::sort(paths);
  EXPECT_EQ(paths, (std::vector<std::string>{"", "A", "A/x", "a"})) << "folding a leaves A unfolded";
  toggle_collapsed_folder(state, "p1", "A");
  EXPECT_EQ(state.settings.library.collapsed_folders["p1"], (std::vector<std::string>{"a", "A"}));
  toggle_collapsed_folder(state, "p1", "a");
  EXPECT_EQ(state.settings.library.collapsed_folders["p1"], (std::vector<std::string>{"A"}));
}

TEST(Sidebar, AnEmptyLibraryOffersOnlyAddProject) {
  AppState state;
  RecordingHost host;
  SidebarDriver driver;
  driver.settle(state, host);
  ASSERT_EQ(driver.targets().size(), 1u);
  EXPECT_EQ(driver.targets()[0].kind, Kind::projects_header);
  EXPECT_TRUE(host.drawn_folder_rows.empty()) << "no Library, Folders or On Disk section";
  EXPECT_GT(host.service_sections, 0) << "signed out and not hidden";
  Rect header = driver.targets()[0].rect;
  driver.click(state, host, Vec2(100, header.Max.y + 22));
  EXPECT_EQ(host.picker_titles, std::vector<std::string>{"Add a Folder as a Project"});
  driver.click(state, host, Vec2(header.Max.x - 16, header.GetCenter().y));
  EXPECT_EQ(host.picker_titles.size(), 2u) << "the header's button adds a project too";
  EXPECT_TRUE(state.library.projects.empty());
  EXPECT_TRUE(state.activities.notices.empty()) << "a cancelled picker is no failure";
}

TEST(Sidebar, ACurrentProjectGoneFromTheLibraryHidesItsSections) {
  TwoProjects t;
  t.state.current_project = "removed";
  t.driver.settle(t.state, t.host);
  EXPECT_EQ(t.driver.targets().size(), 3u) << "the header and the two projects";
  EXPECT_TRUE(t.host.drawn_folder_rows.empty());
}

TEST(Sidebar, PhonesShowOnlyWhenConnectedAndOpenTheirView) {
  TwoProjects t;
  t.host.is_signed_in = true;
  t.state.settings.extra["hideVelporasSignedOut"] = core::Json(true);
  t.driver.settle(t.state, t.host);
  int sections = t.host.service_sections;
  EXPECT_GT(sections, 0) << "signed in, whatever the setting";
  float after_disk = t.driver.targets().back().rect.Max.y + 12;
  t.host.phones = {SidebarPhone{"ph1", "Pixel 8", core::PhoneState{core::PhoneState::Ready{}}, false, 12, false},
                   SidebarPhone{"ph2", "iPhone", core::PhoneState{core::PhoneState::NotTrusted{}}, true, {}, false}};
  t.driver.settle(t.state, t.host);
  // The "Phones" header, the first phone, then the second one below the first (no hint).
  t.driver.click(t.state, t.host, Vec2(100, after_disk + 32 + 44 + 22));
  EXPECT_EQ(t.host.phones_opened, std::vector<std::string>{"ph2"});
  t.host.is_signed_in = false;
  sections = t.host.service_sections;
  t.driver.settle(t.state, t.host);
  EXPECT_EQ(t.host.service_sections, sections) << "signed out and hidden";
}

TEST(Sidebar, TheKeyboardReachesTheRows) {
  TwoProjects t;
  t.driver.settle(t.state, t.host);
  // The "Projects" header's button first, then the projects in order.
  for (int i = 0; i < 3; ++i) t.driver.frame(t.state, t.host, {UiHarness::key(SDLK_TAB)});
  t.driver.frame(t.state, t.host, {UiHarness::key(SDLK_RETURN)});
  t.driver.frame(t.state, t.host);
  EXPECT_EQ(t.state.current_project, "p2");
  EXPECT_TRUE(t.host.picker_titles.empty());
}

TEST(Sidebar, RowsScrolledOutOfSightTakeNoDrops) {
  TwoProjects t;
  t.driver.height = 200;
  t.driver.settle(t.state, t.host);
  const std::vector<SidebarDropTarget>& targets = t.driver.targets();
  ASSERT_FALSE(targets.empty());
  float bottom = targets.front().rect.Min.y + 200;
  for (const SidebarDropTarget& target : targets) EXPECT_LE(target.rect.Max.y, bottom) << target.text;
  // The header, both projects; the folders below the fold are not there.
  EXPECT_EQ(targets.size(), 3u);
  EXPECT_FALSE(sidebar_drop_target_at(t.driver.h.ctx, Vec2(100, bottom + 30)));
}

TEST(Sidebar, AProjectOfThousandsOfFoldersDrawsOnlyTheRowsInSight) {
  AppState state;
  std::vector<std::string> files;
  for (int i = 0; i < 6000; ++i) files.push_back("folder " + std::to_string(i) + "/photo.jpg");
  add_memory_project(state, "p1", "Many", "/photos/many", files);
  RecordingHost host;
  SidebarDriver driver;
  driver.settle(state, host);  // drawing every row would overflow the frame's 16-bit vertex indices
  const std::vector<SidebarDropTarget>& targets = driver.targets();
  EXPECT_LT(targets.size(), 20u);
  EXPECT_EQ(targets.back().kind, Kind::disk_folder) << "the folders as far as the area shows";
}

TEST(FolderLockState, ReadsTheStoreBesideTheFolder) {
  core::TempFolder temp;
  struct Case {
    std::string name;
    std::optional<std::string> lock_json;  // none: no store beside it
    FolderLockState expected;
  };
  const Case cases[] = {
      {"plain", std::nullopt, FolderLockState::not_locked},
      {"open", R"({"open": true})", FolderLockState::open},
      {"shut", R"({"open": false})", FolderLockState::locked},
      {"damaged", "{not json", FolderLockState::locked},
      {std::string("caf\xE9"), R"({"open": true})", FolderLockState::open},
  };
  for (const Case& c : cases) {
    std::filesystem::path folder = temp.path() / c.name;
    std::filesystem::create_directories(folder);
    if (c.lock_json) {
      std::filesystem::path store = temp.path() / (c.name + ".ztvault");
      std::filesystem::create_directories(store);
      std::ofstream(store / "lock.json") << *c.lock_json;
    }
    EXPECT_EQ(folder_lock_state_on_disk(folder.string()), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace fotarium::app::ui
