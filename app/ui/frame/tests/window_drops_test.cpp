#include "app/ui/frame/window_drops.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/fileops/file_ops.h"
#include "app/state/app_state.h"
#include "app/ui/frame/frame_job_results.h"
#include "app/ui/tests/ui_harness.h"
#include "core/scan/scan.h"
#include "testing/temp_folder.h"

namespace fotarium::app::ui {
namespace {

namespace fs = std::filesystem;

void write_file(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

// Files and folders to drop from "in/", and a current project "Trips" at "trips/" with a
// folder "2024" and a virtual folder "Best".
struct Drops {
  core::TempFolder temp;
  std::unique_ptr<AppState> state = std::make_unique<AppState>();
  std::vector<std::string> folders_added;
  std::vector<std::pair<std::string, std::vector<std::string>>> folder_drops;
  std::vector<std::string> presets;

  Drops() {
    write_file(temp / "in/a.jpg");
    write_file(temp / "in/\xff\xfe.jpg");  // not UTF-8
    fs::create_directories(temp / "in/one");
    fs::create_directories(temp / "in/two");
    fs::create_directories(temp / "trips/2024");
    core::MediaProject project;
    project.id = "t";
    project.name = "Trips";
    project.path = (temp / "trips").string();
    project.files.push_back(core::make_media_file(project, "2024/x.jpg", 1, 1));
    core::VirtualFolder best;
    best.id = "best";
    best.name = "Best";
    project.folders.push_back(best);
    state->library.projects.push_back(project);
    state->current_project = "t";
  }
  std::string in(std::string_view name) const { return (temp / "in" / name).string(); }
  WindowDropHooks hooks() {
    WindowDropHooks h;
    h.drop_files_on_folder = [this](AppState&, const std::string& id, const std::vector<std::string>& paths) {
      folder_drops.emplace_back(id, paths);
    };
    h.page_kind_known = [](const std::string& kind) { return kind == "gallery"; };
    h.preset_upload = [this](const std::string& kind, const std::string& id) { presets.push_back(kind + " " + id); };
    return h;
  }
  void drop(std::vector<std::string> paths, std::optional<SidebarDropTarget> target = {}, bool shift = false,
            std::optional<ServiceBadge> badge = {}) {
    kit::FileDrop d;
    d.paths = std::move(paths);
    d.modifiers.shift = shift;
    handle_drop(*state, d, target, badge, hooks());
  }
  std::vector<FileJobView> jobs() { return fileops_snapshot(*state->file_jobs); }
  const Notice* notice(std::string_view key) const {
    for (const Notice& n : state->activities.notices)
      if (n.key == key) return &n;
    return nullptr;
  }
};

SidebarDropTarget header() { return projects_header_target({}); }
SidebarDropTarget disk(std::string path) { return disk_folder_target({}, std::move(path)); }
SidebarDropTarget virtual_folder(std::string id) { return virtual_folder_target({}, std::move(id)); }

TEST(WindowDrops, FoldersBecomeProjectsWithoutAProjectOrOnTheProjectsHeader) {
  for (bool with_project : {false, true}) {
    SCOPED_TRACE(with_project ? "on the Projects header" : "no current project");
    Drops d;
    if (!with_project) d.state->current_project.reset();
    d.drop({d.in("one"), d.in("a.jpg"), d.in("two")}, with_project ? std::optional(header()) : std::nullopt);
    ASSERT_EQ(d.state->library.projects.size(), 3u);
    EXPECT_EQ(d.state->library.projects[1].path, d.in("one"));
    EXPECT_EQ(d.state->library.projects[2].path, d.in("two"));
    EXPECT_EQ(d.state->current_project, d.state->library.projects[2].id) << "the last one added is current";
    EXPECT_TRUE(d.jobs().empty()) << "the file is ignored";
  }
  Drops again;
  again.state->current_project.reset();
  again.drop({(again.temp / "trips").string()});
  EXPECT_EQ(again.state->library.projects.size(), 1u);
  EXPECT_EQ(again.state->current_project, "t") << "an existing project is selected";
  EXPECT_EQ(again.notice("add-project"), nullptr);
}

TEST(WindowDrops, FilesAreCopiedOrMovedWhereTheyLand) {
  struct Case {
    std::string name;
    std::optional<SidebarDropTarget> target;
    bool shift;
    std::string destination;  // below the temporary folder
    FileJobKind kind;
  } cases[] = {
      {"nowhere in particular: into the project's folder", {}, false, "trips", FileJobKind::Copy},
      {"nowhere in particular with Shift", {}, true, "trips", FileJobKind::Move},
      {"a folder on disk", disk("trips/2024"), false, "trips/2024", FileJobKind::Copy},
      {"a folder on disk with Shift", disk("trips/2024"), true, "trips/2024", FileJobKind::Move},
      {"the Projects header with files only", header(), false, "trips", FileJobKind::Copy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Drops d;
    std::optional<SidebarDropTarget> target = c.target;
    if (target && target->kind == SidebarDropTarget::Kind::disk_folder) target->text = (d.temp / target->text).string();
    d.drop({d.in("a.jpg"), d.in("\xff\xfe.jpg")}, target, c.shift);
    std::vector<FileJobView> jobs = d.jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].kind, c.kind);
    EXPECT_EQ(jobs[0].destination, d.temp / c.destination);
    EXPECT_EQ(jobs[0].total_files, 2u);
  }
}

TEST(WindowDrops, FoldersAndVirtualFoldersAndNoProject) {
  Drops d;
  d.drop({d.in("one")}, disk((d.temp / "trips/2024").string()));
  ASSERT_NE(d.notice("transfer"), nullptr);
  EXPECT_EQ(d.notice("transfer")->title, "Nothing to copy");
  EXPECT_EQ(d.state->library.projects.size(), 1u) << "a folder on a disk folder is no new project";

  d.drop({d.in("a.jpg"), d.in("one")}, virtual_folder("best"));
  ASSERT_EQ(d.folder_drops.size(), 1u);
  EXPECT_EQ(d.folder_drops[0].first, "best");
  EXPECT_EQ(d.folder_drops[0].second, (std::vector<std::string>{d.in("a.jpg"), d.in("one")}));

  Drops none;
  none.state->current_project.reset();
  none.drop({none.in("a.jpg")});
  EXPECT_TRUE(none.jobs().empty());
  EXPECT_TRUE(none.state->activities.notices.empty());
}

TEST(WindowDrops, DropsOnAServiceBadge) {
  Drops d;
  std::string x = d.state->library.projects[0].files[0].path;
  d.drop({d.in("a.jpg")}, {}, false, ServiceBadge{{}, {}});
  ASSERT_NE(d.notice("add-to-item"), nullptr);
  EXPECT_EQ(d.notice("add-to-item")->title, "Couldn’t add them");
  EXPECT_EQ(d.notice("add-to-item")->detail, "not on velporas.com");

  d.drop({x}, {}, false, ServiceBadge{{}, {{"Summer", "album", "7"}}});
  EXPECT_EQ(d.notice("add-to-item")->detail, "not on velporas.com") << "a page kind the service does not know";

  d.drop({d.in("a.jpg")}, {}, false, ServiceBadge{{}, {{"Summer", "gallery", "7"}}});
  EXPECT_EQ(d.notice("add-to-item")->detail, "Only photos and videos in your projects can be added to velporas.com.");
  EXPECT_FALSE(sheet_open(d.state->sheet));

  d.drop({d.in("a.jpg"), x}, {}, false, ServiceBadge{{}, {{"Summer", "gallery", "7"}, {"Winter", "gallery", "8"}}});
  EXPECT_EQ(d.presets, std::vector<std::string>{"gallery 7"});
  EXPECT_EQ(sheet_id(d.state->sheet), "velporas-upload");
  EXPECT_EQ(named_arguments(d.state->sheet), std::vector<std::string>{d.state->library.projects[0].files[0].id});
  EXPECT_TRUE(d.jobs().empty());
}

TEST(WindowDrops, TheOverlaySaysWhatLettingGoDoes) {
  Drops d;
  std::string in_2024 = (d.temp / "trips/2024").string();
  ServiceBadge one{{}, {{"Summer", "gallery", "7"}}};
  ServiceBadge three{{}, {{"", "gallery", "7"}, {"B", "gallery", "8"}, {"C", "gallery", "9"}}};
  struct Case {
    std::optional<SidebarDropTarget> target;
    std::optional<ServiceBadge> badge;
    bool move;
    bool project;
    std::string label;
  } cases[] = {
      {disk(in_2024), {}, false, true, "Copy to Trips › 2024"},
      {disk(in_2024), {}, true, true, "Move to Trips › 2024"},
      {virtual_folder("best"), {}, true, true, "Add to Best"},
      {virtual_folder("gone"), {}, false, true, "Add to "},
      {header(), {}, false, true, "Add as a project"},
      {{}, one, false, true, "Add to “Summer” on velporas.com"},
      {{}, three, false, true, "Add to its item (or another of its 3 items) on velporas.com"},
      {{}, {}, false, true, "Copy to Trips"},
      {{}, {}, true, true, "Move to Trips"},
      {{}, {}, false, false, "Add as a project"},
  };
  for (const Case& c : cases) {
    if (!c.project) d.state->current_project.reset();
    EXPECT_EQ(drop_overlay_label(*d.state, c.target, c.badge, c.move), c.label);
  }
}

TEST(WindowDrops, TheSidebarsTargetsOfTheLastFrameDecideAndTheOverlayFollowsTheDrop) {
  Drops d;
  testing::UiHarness ui;
  std::string in_2024 = (d.temp / "trips/2024").string();
  auto sidebar = [&](kit::Context& c) {
    sidebar_drop_targets_record(c, {projects_header_target(kit::Rect(0, 0, 200, 30)),
                                    disk_folder_target(kit::Rect(0, 40, 200, 80), in_2024)});
  };
  ui.raw_frame(sidebar);
  std::string label;
  ui.raw_frame([&](kit::Context& c) {
    EXPECT_EQ(sidebar_drop_target_rect_at(c), std::nullopt) << "the pointer is unknown";
    kit::FileDrop drop;
    drop.paths = {d.in("a.jpg")};
    drop.pos = kit::Vec2(50, 60);
    drop.pos_known = true;
    drop.modifiers.shift = true;
    c.input().drops = {drop};
    handle_window_drops(*d.state, c, d.hooks());
    drop_overlay(*d.state, c, d.hooks());
    sidebar(c);
  });
  std::vector<FileJobView> jobs = d.jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].kind, FileJobKind::Move);
  EXPECT_EQ(jobs[0].destination, fs::path(in_2024));

  // Without the sidebar for two frames its targets are gone: the project's folder takes it.
  ui.raw_frame([](kit::Context&) {});
  ui.raw_frame([&](kit::Context& c) {
    kit::FileDrop drop;
    drop.paths = {d.in("a.jpg")};
    drop.pos = kit::Vec2(50, 60);
    drop.pos_known = true;
    c.input().drops = {drop};
    handle_window_drops(*d.state, c, d.hooks());
  });
  jobs = d.jobs();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[1].destination, d.temp / "trips");
}

}  // namespace
}  // namespace fotarium::app::ui
