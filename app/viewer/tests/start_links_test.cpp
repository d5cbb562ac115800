// The start-up's links and desktop registration: file URIs from the desktop, the trust of
// the program's own link, and the registration as the start-up makes it, in a temporary
// desktop data folder.
#include "app/viewer/start_links.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/app_main.h"
#include "app/program_links.h"
#include "app/state/app_state.h"
#include "app/state/threads.h"
#include "app/state/view_cache.h"
#include "app/viewer/viewer_mode.h"
#include "platform/desktop/desktop_registration.h"
#include "testing/run_command.h"
#include "testing/scoped_env.h"
#include "testing/temp_folder.h"

namespace fotarium::app {
namespace {

namespace fs = std::filesystem;

TEST(StartLinks, FilesFromTheDesktopAsFileUrisBecomeTheViewerLinkAndOtherSchemesNameNothing) {
  core::TempFolder folder;
  std::ofstream(folder / "a b+c.jpg") << "x";
  std::ofstream(folder / "caf\xe9.jpg") << "x";
  std::string a = (folder / "a b+c.jpg").string(), latin = (folder / "caf\xe9.jpg").string();
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> paths;  // of the viewer link; none: the arguments stay as they are
  };
  const Case cases[] = {
      {{"file://" + folder.path().string() + "/a%20b+c.jpg"}, {a}},
      {{"FILE://localhost" + folder.path().string() + "/caf%E9.jpg", a}, {latin, a}},
      {{"smb://host/share/a.jpg", "sftp://host" + a, "file://otherhost" + a, "file://" + a + "?x"}, {}},
      {{"https://example.com/a.jpg", "file://" + folder.path().string() + "/missing.jpg"}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> list = arguments_with_viewer_link(c.arguments);
    if (c.paths.empty()) {
      EXPECT_EQ(list, c.arguments) << c.arguments.front();
      continue;
    }
    ASSERT_EQ(list.size(), 1u) << c.arguments.front();
    std::optional<AppUrl> url = parse_app_url(list.front());
    ASSERT_TRUE(url) << list.front();
    EXPECT_EQ(url->paths, c.paths) << c.arguments.front();
  }
}

TEST(StartLinks, ThePendingLinkOpensAtOnceOnlyWhenTheProgramBuiltIt) {
  core::TempFolder folder;
  core::ScopedEnv env("FOTARIUM_DATA_DIR", (folder / "data").string());
  fs::create_directories(folder / "pics");
  std::ofstream(folder / "pics" / "a.jpg") << "x";
  std::string link = viewer_url_for_files({(folder / "pics" / "a.jpg").string()});

  AppState given;
  keep_callback_argument({link});
  take_up_pending_link(given);
  EXPECT_TRUE(given.library.projects.empty()) << "a link given as text waits for the user";
  EXPECT_TRUE(viewer_link_waiting());
  viewer_link_answer(given, false);

  AppState built;
  note_own_viewer_link(link);
  keep_callback_argument({link});
  take_up_pending_link(built);
  ASSERT_NE(current_project(built), nullptr);
  EXPECT_TRUE(current_project(built)->temporary);
  EXPECT_FALSE(viewer_link_waiting());
  take_up_pending_link(built);  // taken once
  EXPECT_EQ(built.library.projects.size(), 1u);
  note_own_viewer_link({});
}

TEST(StartLinks, TheStartRegistersWithTheDesktopOutsideAutomationOnlyAndSaysWhatFailed) {
  for (const char* tool : {"desktop-file-validate", "xdg-mime", "update-desktop-database"}) {
    if (core::run_command(std::string("command -v ") + tool + " >/dev/null").status != 0) {
      GTEST_SKIP() << tool << " is not installed (desktop-file-utils, xdg-utils)";
    }
  }
  core::TempFolder home;
  core::ScopedEnv env;
  env.set("HOME", home.path().string())
      .set("XDG_DATA_HOME", (home / "data").string())
      .set("XDG_CONFIG_HOME", (home / "config").string())
      .set("XDG_CONFIG_DIRS", (home / "etc").string())
      .set("XDG_DATA_DIRS", (home / "system").string())
      .unset("XDG_CURRENT_DESKTOP")
      .unset("DESKTOP_SESSION");
  fs::path file = home / "data/applications/velporas-fotarium.desktop";

  {
    ThreadSet threads;
    EXPECT_FALSE(register_with_desktop_at_start(threads, true, platform::desktop::register_file_types));
  }
  EXPECT_FALSE(fs::exists(home / "data")) << "automation leaves the desktop alone";

  {
    ThreadSet threads;
    EXPECT_TRUE(register_with_desktop_at_start(threads, false, platform::desktop::register_file_types));
  }
  ASSERT_TRUE(fs::exists(file));
  core::CommandResult validate = core::run_command("desktop-file-validate " + core::shell_quoted(file) + " 2>&1");
  EXPECT_EQ(validate.status, 0) << validate.output;
  EXPECT_EQ(validate.output, "");
  EXPECT_EQ(core::command_output("xdg-mime query default x-scheme-handler/velporas-fotarium 2>/dev/null"),
            "velporas-fotarium.desktop\n");

  ::testing::internal::CaptureStderr();
  {
    ThreadSet threads;
    register_with_desktop_at_start(threads, false, [] {
      return std::expected<void, std::string>(std::unexpect, "xdg-mime didn’t accept the registration (error 3).");
    });
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Velporas Fotarium: xdg-mime didn’t accept the registration (error 3).\n");
}

}  // namespace
}  // namespace fotarium::app
