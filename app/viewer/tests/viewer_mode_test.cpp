// The stand-alone viewer on real folders: what a link opens, the kept marks across a
// restart, a marks file that cannot be written, keeping and closing a viewer folder, links
// from outside, and the automation commands' lines as Python reads them.
#include "app/viewer/viewer_mode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/state/activity.h"
#include "app/state/app_state.h"
#include "app/state/projects.h"
#include "app/state/view_cache.h"
#include "core/catalogue/library.h"
#include "core/viewer.h"
#include "testing/canonical_json.h"
#include "testing/scoped_env.h"
#include "testing/temp_folder.h"

namespace fotarium::app {
namespace {

namespace fs = std::filesystem;

void write_file(const fs::path& path, std::string_view bytes = "x") {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

struct ViewerMode : ::testing::Test {
  core::TempFolder root;
  core::ScopedEnv env;
  std::unique_ptr<AppState> state = std::make_unique<AppState>();

  ViewerMode() {
    env.set("FOTARIUM_DATA_DIR", (root / "data").string()).set("FOTARIUM_CACHE_DIR", (root / "cache").string());
    viewer_marks_record_reset();
  }
  ~ViewerMode() override { viewer_marks_record_reset(); }

  void open(const std::vector<std::string>& paths) { viewer_open(*state, AppUrl{paths}); }
  const core::MediaProject* current() { return current_project(*state); }
  core::MediaFile& file(std::string_view name) {
    for (core::MediaProject& project : state->library.projects) {
      for (core::MediaFile& f : project.files) {
        if (f.name == name && state->current_project == project.id) return f;
      }
    }
    throw std::runtime_error("no file " + std::string(name));
  }
  std::vector<std::string> selected_names() {
    std::vector<std::string> names;
    for (const core::MediaFile& f : current()->files) {
      if (state->selection.contains(f.id)) names.push_back(f.name);
    }
    return names;
  }
  void restart() {
    state = std::make_unique<AppState>();
    viewer_marks_record_reset();
  }
  std::string run(std::string_view name, std::string_view argument = {}) {
    AutomationRunner runner;
    for (const AutomationCommand& command : viewer_commands()) {
      if (command.name != name) continue;
      auto outcome = command.run(runner, *state, argument);
      return outcome ? "ok" : outcome.error();
    }
    return "unknown";
  }
  std::string printed() {
    ::testing::internal::CaptureStdout();
    run("print-viewer");
    return ::testing::internal::GetCapturedStdout();
  }
};

TEST_F(ViewerMode, AFolderOfPhotosOpensAsAViewerProjectInTheCullingViewWithTheNamedFileSelected) {
  fs::path pics = root / "pics";
  for (const char* name : {"a.jpg", "A.jpg", "b.jpg", "c.mp4", "1.psd", "2.psd", "3.psd", "logo.svg", "notes.txt"}) {
    write_file(pics / name);
  }
  write_file(pics / "caf\xe9.jpg");  // a Latin-1 name: not UTF-8
  // A named file that is missing is passed over; the next one is found; names keep their case.
  open({(pics / "gone.jpg").string(), (pics / "A.jpg").string(), (pics / "a.jpg").string()});

  const core::MediaProject* project = current();
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(project->id, core::viewer_project_id(pics.string()));
  EXPECT_TRUE(project->temporary);
  std::vector<std::string> names;
  for (const core::MediaFile& f : project->files) names.push_back(f.name);
  EXPECT_EQ(names, (std::vector<std::string>{"A.jpg", "a.jpg", "b.jpg", "c.mp4"})) << "case apart, natural order";
  EXPECT_EQ(selected_names(), std::vector<std::string>{"A.jpg"});
  EXPECT_EQ(project->warnings, std::vector<std::string>{"Not shown: 3 psd, 1 svg (formats the viewer can’t show)."});
  EXPECT_EQ(view_mode(*state), ViewMode::Cull);
  EXPECT_EQ(collection_key(state->collection), "all");

  std::string line = printed();
  EXPECT_EQ(line,
            R"({"collection":"all","files":4,"inLibraryJson":false,"keptMarks":0,"mode":"Cull","project":"pics",)"
            R"("projects":1,"selected":["A.jpg"],"viewer":true,)"
            R"("warnings":["Not shown: 3 psd, 1 svg (formats the viewer can’t show)."]})"
            "\n");
  EXPECT_EQ(core::canonical_json_failures({line.substr(0, line.size() - 1)}, root.path()), "");
}

TEST_F(ViewerMode, FoldersOfALinkOpenOnceEachAndOnlyTheFirstThatOpensBecomesCurrent) {
  fs::path lib = root / "lib", first = root / "one", second = root / "two\xff", third = root / "three";
  write_file(lib / "sub" / "in.jpg");
  write_file(first / "f.jpg");
  write_file(second / "s.jpg");
  write_file(third / "t.jpg");
  ASSERT_TRUE(core::add_project(state->library, lib.string()));
  std::string lib_id = state->library.projects.front().id;

  struct Case {
    std::vector<std::string> paths;
    std::string current;     // project id, "" for the library project
    std::string collection;
    std::size_t projects;
    std::vector<std::string> selected;
  };
  const Case cases[] = {
      // Inside a library project: that project and its disk folder, nothing new.
      {{(lib / "sub" / "in.jpg").string()}, "", "disk:sub", 1, {}},
      {{lib.string() + "/"}, "", "disk:", 1, {}},
      // A folder that cannot be listed gives its notice; the next one is the first to open;
      // a folder whose name is not UTF-8 is opened by its bytes; paths from elsewhere are
      // never listed.
      {{(root / "missing" / "m.jpg").string(), "relative/x.jpg", "/run/user/1/gvfs/sftp:host=h/x.jpg",
        second.string(), (first / "f.jpg").string()},
       core::viewer_project_id(second.string()), "all", 3, {"s.jpg"}},
      // Open again, written differently: the same projects, the first current again.
      {{(first / "f.jpg").string(), third.string() + "//"}, core::viewer_project_id(first.string()), "all", 4,
       {"f.jpg"}},
  };
  for (const Case& c : cases) {
    open(c.paths);
    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(current()->id, c.current.empty() ? lib_id : c.current) << c.paths.front();
    EXPECT_EQ(collection_key(state->collection), c.collection) << c.paths.front();
    EXPECT_EQ(state->library.projects.size(), c.projects) << c.paths.front();
    EXPECT_EQ(view_mode(*state), ViewMode::Cull);
    if (!c.selected.empty()) {
      EXPECT_EQ(selected_names(), c.selected) << c.paths.front();
    }
  }
  ASSERT_EQ(state->activities.notices.size(), 1u);
  EXPECT_EQ(state->activities.notices[0].key, "viewer");
  EXPECT_EQ(state->activities.notices[0].title, "“" + (root / "missing").string() + "” isn’t available");
  EXPECT_TRUE(state->activities.notices[0].error);
}

TEST_F(ViewerMode, AFolderOfMoreThanTwentyThousandFilesShowsTheFirstOnesAndSaysSo) {
  fs::path big = root / "big";
  fs::create_directories(big);
  for (int i = 0; i <= 20000; ++i) std::ofstream(big / ("p" + std::to_string(i) + ".jpg"));
  open({big.string()});
  ASSERT_NE(current(), nullptr);
  EXPECT_EQ(current()->files.size(), core::max_viewer_files);
  EXPECT_EQ(current()->files.back().name, "p19999.jpg");
  EXPECT_EQ(current()->warnings, std::vector<std::string>{"Only the first 20000 files are shown."});
}

TEST_F(ViewerMode, MarksComeBackAfterARestartWhileTheFileIsStillTheOneThatWasMarked) {
  fs::path pics = root / "pics";
  struct Case {
    const char* name;
    std::string_view rewritten;  // new contents after the mark; empty keeps them
    int seconds_moved;           // the modification time moved by this much after the mark
    bool kept;
  };
  const Case cases[] = {
      {"same.jpg", "", 0, true},
      {"touched.jpg", "", 1, true},
      {"later.jpg", "", -2, true},
      {"moved.jpg", "", 3, false},
      {"grown.jpg", "xx", 0, false},
      {"clip.mp4", "", 0, false},  // videos keep what the listing gives them
  };
  for (const Case& c : cases) write_file(pics / c.name);
  // Whole seconds, so that the 2-second tolerance is measured from an exact mark.
  fs::file_time_type base = std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::now()) - std::chrono::hours(1);
  for (const Case& c : cases) fs::last_write_time(pics / c.name, base);

  open({pics.string()});
  for (const Case& c : cases) {
    file(c.name).rating = 4;
    file(c.name).flag = core::Flag::Pick;
  }
  core::note_change(state->library);
  viewer_save_marks(*state);
  EXPECT_EQ(core::viewer_marks_load(pics.string()).files.size(), std::size(cases));

  for (const Case& c : cases) {
    if (!c.rewritten.empty()) write_file(pics / c.name, c.rewritten);
    fs::last_write_time(pics / c.name, base + std::chrono::seconds(c.seconds_moved));
  }
  restart();
  open({pics.string()});
  for (const Case& c : cases) {
    EXPECT_EQ(file(c.name).rating, c.kept ? std::optional<std::uint8_t>(4) : std::nullopt) << c.name;
    EXPECT_EQ(file(c.name).flag, c.kept ? std::optional(core::Flag::Pick) : std::nullopt) << c.name;
  }
}

TEST_F(ViewerMode, AMarksWriteThatFailsIsTriedAgainAtTheNextChangeAndAtExitAndTheUserIsToldOnce) {
  fs::path pics = root / "pics";
  write_file(pics / "a.jpg");
  open({pics.string()});
  // A file where the marks folder should be: no write can succeed.
  write_file(root / "data" / "viewer-marks");
  auto rate = [&](std::uint8_t stars) {
    file("a.jpg").rating = stars;
    core::note_change(state->library);
  };
  auto error_notices = [&] {
    return std::ranges::count_if(state->activities.notices, [](const Notice& n) { return n.key == "viewer" && n.error; });
  };

  rate(1);
  for (int frame = 0; frame < 5; ++frame) viewer_save_marks(*state);
  EXPECT_EQ(error_notices(), 0) << "one try per change, not one per frame";
  rate(2);
  viewer_save_marks(*state);
  EXPECT_EQ(error_notices(), 0);
  rate(3);
  viewer_save_marks(*state);
  ASSERT_EQ(error_notices(), 1);
  EXPECT_EQ(state->activities.notices.back().title, "Flags and stars of “pics” couldn’t be kept");
  rate(4);
  viewer_save_marks(*state);
  EXPECT_EQ(error_notices(), 1);

  // The folder is writable again: the exit writes what the frames could not.
  fs::remove(root / "data" / "viewer-marks");
  viewer_save_marks(*state);
  EXPECT_TRUE(core::viewer_marks_load(pics.string()).files.empty()) << "no retry without a change";
  viewer_save_marks_at_exit(*state);
  core::Marks kept = core::viewer_marks_load(pics.string());
  ASSERT_EQ(kept.files.size(), 1u);
  EXPECT_EQ(kept.files.at("a.jpg").rating, 4);
}

TEST_F(ViewerMode, KeepingAViewerFolderChecksItLikeTheSidebarAndScansIt) {
  fs::path pics = root / "pics";
  write_file(pics / "a.jpg");
  write_file(pics / "deeper" / "b.jpg");
  open({(pics / "a.jpg").string()});
  file("a.jpg").rating = 5;
  core::note_change(state->library);
  viewer_save_marks(*state);
  ASSERT_TRUE(fs::exists(core::viewer_marks_path(pics.string())));
  std::string id = current()->id;

  EXPECT_EQ(run("viewer-add-project"), "ok");
  EXPECT_FALSE(current()->temporary);
  EXPECT_EQ(file("a.jpg").rating, 5);
  EXPECT_FALSE(fs::exists(core::viewer_marks_path(pics.string())));
  ASSERT_EQ(state->scan_queue.size(), 1u);
  EXPECT_EQ(state->scan_queue.front().project_id, id);
  EXPECT_EQ(state->activities.notices.back().title, "Added as a project");
  EXPECT_EQ(state->activities.notices.back().detail, pics.string());
  EXPECT_NE(printed().find(R"("viewer":false)"), std::string::npos);
  EXPECT_EQ(run("viewer-add-project"), "no viewer folder open");

  // A folder in the program's own storage never becomes a project.
  fs::path stored = root / "cache" / "pics";
  write_file(stored / "c.jpg");
  open({stored.string()});
  ASSERT_TRUE(current()->temporary);
  viewer_add_project(*state, current()->id);
  EXPECT_TRUE(current()->temporary);
  EXPECT_EQ(state->scan_queue.size(), 1u);
  EXPECT_EQ(state->activities.notices.back().title, "Couldn’t add the folder as a project");
  EXPECT_EQ(state->activities.notices.back().detail, "Choose a source folder outside the application's library storage.");
}

TEST_F(ViewerMode, ClosingSavesTheMarksAndRemovesOnlyAViewerProject) {
  fs::path lib = root / "lib", pics = root / "pics";
  write_file(lib / "l.jpg");
  write_file(pics / "a.jpg");
  ASSERT_TRUE(core::add_project(state->library, lib.string()));
  select_project(*state, state->library.projects.front().id);
  EXPECT_EQ(run("viewer-close"), "no viewer folder open");
  EXPECT_EQ(state->library.projects.size(), 1u);

  EXPECT_EQ(run("viewer-open", "  " + (pics / "a.jpg").string() + "  "), "ok");
  file("a.jpg").flag = core::Flag::Reject;
  core::note_change(state->library);
  EXPECT_EQ(run("viewer-close"), "ok");
  EXPECT_EQ(state->library.projects.size(), 1u);
  EXPECT_EQ(state->current_project, state->library.projects.front().id);
  EXPECT_EQ(core::viewer_marks_load(pics.string()).files.at("a.jpg").flag, core::Flag::Reject);

  std::string line = printed();
  EXPECT_NE(line.find(R"("viewer":false,"warnings":[])"), std::string::npos) << line;
  EXPECT_EQ(core::canonical_json_failures({line.substr(0, line.size() - 1)}, root.path()), "");
}

TEST_F(ViewerMode, ALinkFromOutsideWaitsForTheUsersYes) {
  fs::path pics = root / "pics";
  write_file(pics / "a.jpg");
  std::string link = viewer_url_for_files({(pics / "a.jpg").string()});

  EXPECT_FALSE(viewer_link_arrived(*state, "velporas-fotarium://auth?code=1", LinkOrigin::outside));
  EXPECT_TRUE(viewer_link_arrived(*state, viewer_url_for_files({"smb://host/share", "relative"}), LinkOrigin::outside));
  EXPECT_FALSE(viewer_link_waiting()) << "nothing local: nothing to ask";

  EXPECT_TRUE(viewer_link_arrived(*state, link, LinkOrigin::outside));
  EXPECT_TRUE(state->library.projects.empty()) << "nothing listed before the answer";
  EXPECT_EQ(viewer_link_waiting(), std::vector<std::string>{pics.string()});
  viewer_link_answer(*state, false);
  EXPECT_FALSE(viewer_link_waiting());
  EXPECT_TRUE(state->library.projects.empty());

  viewer_link_arrived(*state, link, LinkOrigin::outside);
  viewer_link_answer(*state, true);
  ASSERT_NE(current(), nullptr);
  EXPECT_EQ(selected_names(), std::vector<std::string>{"a.jpg"});

  restart();
  EXPECT_TRUE(viewer_link_arrived(*state, link, LinkOrigin::own_arguments));
  ASSERT_NE(current(), nullptr) << "the program's own arguments open at once";
  EXPECT_FALSE(viewer_link_waiting());
}

}  // namespace
}  // namespace fotarium::app
