// The library window's frame in the real window under a virtual X server: the top bar, the
// sidebar's and the inspector's panels, the central panel's strips with the status bar, and
// toasts, light and dark at 1× and 2×, with a project named in four scripts. Screenshots go
// to build/test-artifacts/; a few pixels are checked against the palette.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stb/stb_image_write.h>

#include "app/fileops/file_ops.h"
#include "app/state/app_state.h"
#include "app/state/projects.h"
#include "app/state/selection.h"
#include "app/tests/display_window.h"
#include "app/tests/program_process.h"
#include "app/tests/screen_colors.h"
#include "app/ui/folders/folder_counts.h"
#include "app/ui/frame/app_panels.h"
#include "app/ui/frame/root_frame.h"
#include "app/window.h"
#include "core/scan/scan.h"
#include "testing/run_command.h"
#include "testing/scoped_env.h"
#include "testing/temp_folder.h"

namespace fotarium::app {
namespace {

using testing::distance;
using testing::over;
using testing::Rgb;
using ui::kit::Vec2;

struct Script {
  const char* name;
  const char* project;
  const char* folder;
  const char* files[3];
  const char* toast;
  const char* detail;
};

const Script scripts[] = {
    {"latin", "Holiday in the Lake District", "Grasmere", {"IMG_0001.jpg", "Grasmere/IMG_0002.jpg", "walk.mp4"},
     "Copied 3 files to “Grasmere”", "The copies are in the project’s folder."},
    {"arabic", "رحلة الصيف إلى الإسكندرية", "الإسكندرية", {"صورة ١.jpg", "الإسكندرية/البحر.jpg", "فيديو.mp4"},
     "نُسخت ٣ ملفات إلى «الإسكندرية»", "النسخ في مجلد المشروع."},
    {"cjk", "東京の夏休み", "浅草", {"写真1.jpg", "浅草/雷門.jpg", "動画.mp4"}, "3 個のファイルを「浅草」にコピーしました",
     "コピーはプロジェクトのフォルダーにあります。"},
    {"cyrillic", "Отпуск на Байкале", "Листвянка", {"Фото 1.jpg", "Листвянка/Берег.jpg", "Видео.mp4"},
     "Скопировано 3 файла в «Листвянка»", "Копии лежат в папке проекта."},
};

void fill_state(AppState& state, const Script& script) {
  core::MediaProject project;
  project.id = "p1";
  project.name = script.project;
  project.path = "/photos/p1";
  project.disk_folders = {"", script.folder};
  for (const char* path : script.files) project.files.push_back(core::make_media_file(project, path, 2400000, 1.7e12));
  project.files[0].marked = true;
  core::VirtualFolder manual;
  manual.id = "f1";
  manual.name = script.folder;
  project.files[1].folder_ids = {"f1"};
  core::VirtualFolder smart;
  smart.id = "f2";
  smart.name = script.toast;
  smart.type = core::FolderType::Smart;
  smart.rules.kind = core::MediaKind::Video;
  project.folders = {manual, smart};
  state.library.projects.push_back(project);
  state.current_project = "p1";
  click_select(state, state.library.projects[0].files[1].id, false, false);
  notice_post(state.activities, notice_info("copy", script.toast, script.detail));
  notice_post(state.activities, notice_error("exclude", "The folder couldn’t be changed", script.folder));
}

Rgb pixel(const Screenshot& shot, Vec2 point, float scale) {
  std::size_t x = static_cast<std::size_t>(point.x * scale), y = static_cast<std::size_t>(point.y * scale);
  const std::uint8_t* px = shot.rgba.data() + (y * static_cast<std::size_t>(shot.width) + x) * 4;
  return Rgb{px[0], px[1], px[2]};
}

class FrameOnScreen : public ::testing::TestWithParam<const char*> {};

TEST_P(FrameOnScreen, TheLibraryWindowInBothLooksAndFourScripts) {
  const std::string scale = GetParam();
  std::unique_ptr<Window> window = testing::open_test_window(1400, 760, GetParam());
  ASSERT_NE(window, nullptr);
  for (bool dark : {false, true}) {
    window->context().use_dark(dark);
    const ui::ThemeColors& c = ui::theme_colors(dark);
    for (const Script& script : scripts) {
      AppState state;
      fill_state(state, script);
      ActivityHandle copying = activity_start(state.activities, std::string("Copying to ") + script.folder, "", true);
      // The program's own panels: sidebar, folders, toolbar and status bar as the window has them.
      ui::folder_counts_forget();
      ui::AppPanels panels(state);
      auto draw = [&](ui::kit::Context& ctx) { ui::root_frame(state, ctx, panels); };
      for (int i = 0; i < 6; ++i) window->frame(draw, false);
      window->capture_next_frame();
      window->frame(draw, false);
      Screenshot shot = window->last_frame_pixels();
      ASSERT_GT(shot.width, 0);
      std::string file = std::string("frame-") + script.name + "-" + (dark ? "dark" : "light") + "-" + scale + "x.png";
      EXPECT_TRUE(testing::save_test_artifact(shot, file));

      const float s = window->ui_scale();
      const Vec2 size = window->context().screen_size();
      // The sidebar's fill beside its top, below the top bar's height; the status bar's
      // fill at the window's bottom left of the central panel; the inspector's fill.
      EXPECT_LE(distance(pixel(shot, Vec2(120, size.y - 4), s), over(c.sidebar, c.background)), 2) << file;
      EXPECT_LE(distance(pixel(shot, Vec2(250, size.y - 3), s), over(c.bar, c.background)), 2) << file;
      EXPECT_LE(distance(pixel(shot, Vec2(size.x - 100, size.y / 2), s), over(c.background, c.background)), 2) << file;
      // The toasts' cards: the lowest card's fill just inside its left edge, 52 pt up.
      float toast_left = size.x - 16 - std::min(size.x - 32, 380.0f);
      EXPECT_LE(distance(pixel(shot, Vec2(toast_left + 4, size.y - 52 - 8), s), over(c.control, c.background)), 2)
          << file;
      // The marked count follows the summary in its own colour.
      bool marked_seen = false;
      for (float y = size.y - 28; y < size.y - 12 && !marked_seen; y += 0.5f) {
        for (float x = 250; x < 700 && !marked_seen; x += 0.5f) {
          marked_seen = distance(pixel(shot, Vec2(x, y), s), Rgb{142, 68, 207}) <= 30;
        }
      }
      EXPECT_TRUE(marked_seen) << file;
      activity_finish(copying, ActivityOutcome::done());
    }
  }
}

// A pixel of a PNG file as ImageMagick reads it.
Rgb png_pixel(const std::filesystem::path& png, int x, int y) {
  std::string at = "p{" + std::to_string(x) + "," + std::to_string(y) + "}";
  core::CommandResult read = core::run_command("convert " + core::shell_quoted(png.string()) + " -format '%[fx:round(255*" +
                                               at + ".r)] %[fx:round(255*" + at + ".g)] %[fx:round(255*" + at +
                                               ".b)]' info:");
  Rgb rgb{-1, -1, -1};
  std::sscanf(read.output.c_str(), "%d %d %d", &rgb.r, &rgb.g, &rgb.b);
  return rgb;
}

TEST(FrameInTheProgram, TheProgramOpensOnTheLibraryWindowsFrame) {
  core::TempFolder root;
  std::filesystem::path photos = root / "photos" / "Байкал";
  std::filesystem::create_directories(photos);
  ASSERT_EQ(core::run_command("convert -size 40x30 xc:red " + core::shell_quoted((photos / "берег.jpg").string())).status,
            0);
  std::filesystem::path shot = root / "shot.png";
  std::ofstream(root / "script.txt") << "add-project " << (root / "photos").string() << "\n"
                                     << "wait-scan\n"
                                     << "screenshot " << shot.string() << "\n"
                                     << "quit\n";
  core::ScopedEnv appearance("FOTARIUM_APPEARANCE", "light");
  core::ScopedEnv scale("FOTARIUM_SCALE", "1");
  Program program(root.path(), root / "script.txt");
  std::vector<std::string> lines = program.lines_until_end(std::chrono::seconds(90));
  EXPECT_EQ(program.wait(), 0) << ::testing::PrintToString(lines);
  ASSERT_TRUE(std::filesystem::exists(shot)) << ::testing::PrintToString(lines);
  core::CommandResult size = core::run_command("identify -format '%w %h' " + core::shell_quoted(shot.string()));
  int width = 0, height = 0;
  ASSERT_EQ(std::sscanf(size.output.c_str(), "%d %d", &width, &height), 2);
  const ui::ThemeColors& c = ui::theme_colors(false);
  // The sidebar's fill at the window's left, the status bar's along the bottom of the
  // central panel, the top bar's above it.
  EXPECT_LE(distance(png_pixel(shot, 120, height - 4), over(c.sidebar, c.background)), 2);
  EXPECT_LE(distance(png_pixel(shot, 300, height - 3), over(c.bar, c.background)), 2);
  EXPECT_LE(distance(png_pixel(shot, width - 40, 4), over(c.bar, c.background)), 2);
}

TEST_P(FrameOnScreen, TheQuitGuardOverTheLibraryWindow) {
  const std::string scale = GetParam();
  std::unique_ptr<Window> window = testing::open_test_window(1400, 760, GetParam());
  ASSERT_NE(window, nullptr);
  for (bool dark : {false, true}) {
    window->context().use_dark(dark);
    AppState state;
    fill_state(state, scripts[3]);
    ActivityHandle copying = activity_start(state.activities, "Copying to Листвянка", "", true);
    ActivityHandle reading = activity_start(state.activities, "Reading photo dates", "", false);
    std::uint64_t job = fileops_queue_copy(*state.file_jobs, {"/nonexistent/a.jpg"}, "/nonexistent/to", "東京");
    state.sheet = named_sheet("quit-guard");
    ui::LibraryPanels panels;
    auto draw = [&](ui::kit::Context& ctx) { ui::root_frame(state, ctx, panels); };
    for (int i = 0; i < 6; ++i) window->frame(draw, false);
    window->capture_next_frame();
    window->frame(draw, false);
    Screenshot shot = window->last_frame_pixels();
    ASSERT_GT(shot.width, 0);
    std::string file = std::string("frame-quit-guard-") + (dark ? "dark" : "light") + "-" + scale + "x.png";
    EXPECT_TRUE(testing::save_test_artifact(shot, file));
    EXPECT_EQ(sheet_id(state.sheet), "quit-guard") << "work still runs";
    fileops_cancel(*state.file_jobs, job);
    activity_finish(copying, ActivityOutcome::done());
    activity_finish(reading, ActivityOutcome::done());
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, FrameOnScreen, ::testing::Values("1", "2"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string("x") + info.param;
                         });

}  // namespace
}  // namespace fotarium::app
