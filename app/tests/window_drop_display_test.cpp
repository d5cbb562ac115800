// A real drag and drop under a virtual X server: files dragged with xdotool from a small
// GTK window (an XDND source of another program) onto the window, where the drop handling
// copies them into the project's folder, or moves them into a folder of the sidebar with
// Shift held; the window follows the drag while it is over it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include <stb/stb_image_write.h>

#include "app/fileops/file_ops.h"
#include "app/state/app_state.h"
#include "app/tests/display_window.h"
#include "app/ui/sidebar/sidebar_drop_targets.h"
#include "app/ui/frame/window_drops.h"
#include "testing/run_command.h"
#include "testing/temp_folder.h"

namespace fotarium::app {
namespace {

namespace fs = std::filesystem;

// The drag source: a window at (x, y) that offers its files as text/uri-list, for copying
// or moving, and says "ready" once it is shown; it ends after its drag (or half a minute).
constexpr const char* kSourceWindow = R"(
import sys, gi
gi.require_version('Gtk', '3.0')
gi.require_version('Gdk', '3.0')
from gi.repository import Gtk, Gdk, GLib
uris = sys.argv[3:]
win = Gtk.Window(title='drag source')
win.set_default_size(160, 160)
win.move(int(sys.argv[1]), int(sys.argv[2]))
box = Gtk.EventBox()
box.add(Gtk.Label(label='files'))
win.add(box)
box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY | Gdk.DragAction.MOVE)
box.drag_source_add_uri_targets()
box.connect('drag-data-get', lambda w, c, data, i, t: data.set_uris(uris))
win.connect('map-event', lambda *a: print('ready', flush=True))
win.connect('destroy', Gtk.main_quit)
box.connect('drag-end', lambda *a: GLib.timeout_add(200, Gtk.main_quit))
GLib.timeout_add_seconds(30, Gtk.main_quit)
win.show_all()
Gtk.main()
)";

std::string file_uri(const fs::path& path) {
  std::string uri = "file://";
  for (unsigned char c : path.string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      uri += hex;
    }
  }
  return uri;
}

class RealDrops : public ::testing::Test {
 protected:
  virtual const char* scale() const { return "1"; }
  virtual bool dark() const { return false; }

  void SetUp() override {
    if (core::run_command("command -v xdotool").status != 0) GTEST_SKIP() << "xdotool is not installed";
    if (core::run_command("/usr/bin/python3 -c \"import gi; gi.require_version('Gtk', '3.0')\"").status != 0)
      GTEST_SKIP() << "GTK's Python bindings are not installed";
    window_ = testing::open_test_window(1000, 700, scale());
    ASSERT_TRUE(window_);
    window_->context().use_dark(dark());
    fs::create_directories(temp_ / "project/dest");
    fs::create_directories(temp_ / "in");
    for (const char* name : {"a.jpg", "\xc3\xa9t\xc3\xa9 \xff.jpg"}) std::ofstream(temp_ / "in" / name) << "x";
    core::MediaProject project;
    project.id = "p";
    project.name = "Project";
    project.path = (temp_ / "project").string();
    state_.library.projects.push_back(project);
    state_.current_project = "p";
    state_.file_jobs = fileops_start([] {});
    std::ofstream(temp_ / "source.py") << kSourceWindow;
  }
  void TearDown() override {
    if (source_) pclose(source_);
  }

  // One frame of the library window as the root frame runs it: the drops first, the sidebar
  // with its one folder target over the left half, the overlay last.
  void frame() {
    // A frame of the drag over the window goes to the test's artifacts: the first after the
    // window learnt of it, or of the move (which a loaded machine may not show before the
    // drop: then there is no picture).
    bool shoot = seen_over_ && !shot_ && (!shoot_move_ || seen_move_);
    if (shoot) window_->capture_next_frame();
    window_->frame([&](ui::kit::Context& ctx) {
      ui::handle_window_drops(state_, ctx, {});
      ui::sidebar_drop_targets_record(
          ctx, {ui::disk_folder_target(ui::kit::Rect(0, 0, 500, 700), (temp_ / "project/dest").string())});
      if (std::optional<ui::kit::DragOver> over = ctx.input().drag_over; over && over->pos_known) {
        seen_over_ = true;
        seen_move_ = seen_move_ || over->move;
      }
      ui::drop_overlay(state_, ctx, {});
    });
    if (shoot) {
      shot_ = true;
      const Screenshot& shot = window_->last_frame_pixels();
      fs::create_directories(FOTARIUM_TEST_ARTIFACTS);
      std::string path = std::string(FOTARIUM_TEST_ARTIFACTS) + "/" + shot_name_;
      EXPECT_TRUE(stbi_write_png(path.c_str(), shot.width, shot.height, 4, shot.rgba.data(), shot.width * 4));
    }
  }

  void start_source() {
    std::string command = "/usr/bin/python3 " + core::shell_quoted((temp_ / "source.py").string()) + " 40 40";
    for (const fs::path& file : {temp_ / "in/a.jpg", temp_ / "in" / "\xc3\xa9t\xc3\xa9 \xff.jpg"})
      command += " " + core::shell_quoted(file_uri(file));
    source_ = popen((command + " 2>&1").c_str(), "r");
    ASSERT_NE(source_, nullptr);
    char line[256] = {};
    ASSERT_NE(fgets(line, sizeof line, source_), nullptr);
    ASSERT_EQ(std::string(line), "ready\n");
  }

  // Drags from the source to (x, y) of the window (points at scale 1), Shift held at the end.
  void drag_to(int x, int y, bool shift) {
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(SDL_GL_GetCurrentWindow(), &wx, &wy);
    float k = window_->ui_scale();
    auto at = [&](int dx, int dy) {
      return std::to_string(wx + static_cast<int>((x + dx) * k)) + " " + std::to_string(wy + static_cast<int>((y + dy) * k));
    };
    std::string to = at(0, 0), near = at(6, 4);
    std::string hand = "xdotool mousemove 120 120 sleep 0.2 mousedown 1 sleep 0.1 mousemove 130 130 sleep 0.1 "
                       "mousemove 160 160 sleep 0.2 mousemove " + to + " sleep 0.3 mousemove " + near + " sleep 0.3";
    if (shift) hand += " keydown shift sleep 0.2 mousemove " + to + " sleep 0.3";
    hand += " mouseup 1";
    if (shift) hand += " sleep 0.5 keyup shift";
    std::atomic<bool> done = false;
    std::thread driver([&] {
      core::run_command(hand);
      done = true;
    });
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done && std::chrono::steady_clock::now() < until) frame();
    driver.join();
    // The data comes after the button is let go: a few more frames take the drop in.
    for (int i = 0; i < 60 && fileops_snapshot(*state_.file_jobs).empty(); ++i) {
      frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  std::vector<FileJobView> finished_jobs() {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      std::vector<FileJobView> jobs = fileops_snapshot(*state_.file_jobs);
      bool all = !jobs.empty() && std::all_of(jobs.begin(), jobs.end(), [](const FileJobView& j) {
        return j.state != FileJobState::Waiting && j.state != FileJobState::Running;
      });
      if (all || std::chrono::steady_clock::now() > until) return jobs;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  std::unique_ptr<Window> window_;
  core::TempFolder temp_;
  AppState state_;
  FILE* source_ = nullptr;
  bool seen_over_ = false;
  bool seen_move_ = false;
  bool shot_ = false;
  bool shoot_move_ = false;
  std::string shot_name_ = "drop-overlay.png";
};

TEST_F(RealDrops, FilesDroppedOnTheWindowAreCopiedIntoTheProject) {
  shot_name_ = "drop-overlay-copy.png";
  start_source();
  drag_to(800, 350, false);
  std::vector<FileJobView> jobs = finished_jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].kind, FileJobKind::Copy);
  EXPECT_TRUE(fs::exists(temp_ / "project/a.jpg"));
  EXPECT_TRUE(fs::exists(temp_ / "project" / "\xc3\xa9t\xc3\xa9 \xff.jpg")) << "names are bytes";
  EXPECT_TRUE(fs::exists(temp_ / "in/a.jpg")) << "copied, not moved";
  EXPECT_TRUE(seen_over_) << "the window followed the drag";
}

TEST_F(RealDrops, WithShiftOnASidebarFolderTheyAreMovedThere) {
  shot_name_ = "drop-overlay-move.png";
  shoot_move_ = true;
  start_source();
  drag_to(200, 350, true);
  std::vector<FileJobView> jobs = finished_jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].kind, FileJobKind::Move);
  EXPECT_TRUE(fs::exists(temp_ / "project/dest/a.jpg"));
  EXPECT_TRUE(fs::exists(temp_ / "project/dest" / "\xc3\xa9t\xc3\xa9 \xff.jpg"));
  EXPECT_FALSE(fs::exists(temp_ / "in/a.jpg")) << "moved";
  EXPECT_TRUE(seen_over_);
}

// The same drag in the dark look at twice the scale, for its picture.
class RealDropsDarkLarge : public RealDrops {
 protected:
  const char* scale() const override { return "2"; }
  bool dark() const override { return true; }
};

TEST_F(RealDropsDarkLarge, TheOverlaySaysMoveWhileShiftIsHeld) {
  shot_name_ = "drop-overlay-move-dark-2x.png";
  shoot_move_ = true;
  start_source();
  drag_to(200, 350, true);
  std::vector<FileJobView> jobs = finished_jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].kind, FileJobKind::Move);
}

}  // namespace
}  // namespace fotarium::app
