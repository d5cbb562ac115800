#include "platform/desktop/desktop_registration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/desktop/tests/stand_in_bus.h"
#include "testing/run_command.h"
#include "testing/scoped_env.h"
#include "testing/temp_folder.h"

namespace fotarium::platform::desktop {
namespace {

namespace fs = std::filesystem;
using core::shell_quoted;

TEST(DesktopRegistration, ExecArgumentsAreQuotedOnlyWhenTheyMustBe) {
  EXPECT_EQ(desktop_exec_argument("/usr/bin/fotarium"), "/usr/bin/fotarium");
  EXPECT_EQ(desktop_exec_argument("/opt/My Apps/fotarium"), "\"/opt/My Apps/fotarium\"");
  EXPECT_EQ(desktop_exec_argument("/opt/100%/f"), "/opt/100%%/f");
  // A backslash: escaped for the quotes, then both escaped for the file.
  EXPECT_EQ(desktop_exec_argument("/opt/a\\b"), "\"/opt/a\\\\\\\\b\"");
  EXPECT_EQ(desktop_exec_argument("/opt/$HOME/`id`"), "\"/opt/\\\\$HOME/\\\\`id\\\\`\"");
  EXPECT_EQ(desktop_exec_argument(""), "\"\"");
}

// The program is registered from a folder whose name holds every character the rules
// reserve; the desktop's own tools must read the file and start exactly that program.
TEST(DesktopRegistration, TheDesktopsToolsFindTheEntryAndStartExactlyThisProgram) {
  core::TempFolder home;
  core::ScopedEnv env;
  env.set("XDG_DATA_HOME", (home / "data").string())
      .set("XDG_CONFIG_HOME", (home / "config").string())
      .set("XDG_CONFIG_DIRS", (home / "etc").string())
      .unset("XDG_CURRENT_DESKTOP")
      .set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (home / "no-bus").string());
  // Not "%": the rules double it, and GIO 2.74 then looks for the program under the doubled
  // name before it starts anything.
  fs::path folder = home / "we ird $HOME `id` \"q\" 'a' \\ semi;pipe|amp&~*?#()<>\ttab";
  fs::create_directories(folder);
  fs::path program = folder / "fotarium";
  std::ofstream(program) << "#!" << kDebianPython << "\nimport json, sys\nopen(" << shell_quoted(home / "argv.json")
                         << ", 'w').write(json.dumps(sys.argv))\n";
  fs::permissions(program, fs::perms(0755));
  DesktopEntry entry{"velporas-fotarium.desktop", "Velporas Fotarium", program, "%u",
                     {"x-scheme-handler/velporas-fotarium", "image/jpeg"}};
  auto registered = register_desktop_entry(entry);
  ASSERT_TRUE(registered) << registered.error();
  fs::path file = home / "data/applications/velporas-fotarium.desktop";
  ASSERT_TRUE(fs::exists(file));

  core::CommandResult validate = core::run_command("desktop-file-validate " + shell_quoted(file) + " 2>&1");
  EXPECT_EQ(validate.status, 0) << validate.output;
  for (const char* type : {"x-scheme-handler/velporas-fotarium", "image/jpeg"}) {
    // "Default application for “TYPE”: ID", the quotes as the locale has them.
    std::string answer = core::command_output("gio mime " + std::string(type)).value_or("");
    EXPECT_TRUE(core::lines_of(answer).at(0).ends_with(": velporas-fotarium.desktop")) << answer;
  }
  auto launched = core::run_command("gio launch " + shell_quoted(file) + " 'velporas-fotarium://open?id=1' 2>&1");
  ASSERT_EQ(launched.status, 0) << launched.output;
  ASSERT_TRUE(wait_until([&] { return fs::exists(home / "argv.json"); }));
  auto argv = core::command_output(std::string(kDebianPython) +
                                   " -c 'import json, sys; a = json.load(open(sys.argv[1])); print(a[0]); print(a[1])' " +
                                   shell_quoted(home / "argv.json"));
  ASSERT_TRUE(argv);
  EXPECT_EQ(core::lines_of(*argv), (std::vector<std::string>{program.string(), "velporas-fotarium://open?id=1"}));

  // Registering again replaces the file.
  entry.name = "Velporas Fotarium Viewer";
  ASSERT_TRUE(register_desktop_entry(entry));
  EXPECT_NE(file_text(file).find("Name=Velporas Fotarium Viewer\n"), std::string::npos);
}

TEST(DesktopRegistration, WhatTheSystemRefusesIsSaidWithItsNumber) {
  core::TempFolder home;
  core::ScopedEnv env("XDG_DATA_HOME", "/dev/null/data");
  env.set("XDG_CONFIG_HOME", (home / "config").string());
  DesktopEntry entry{"velporas-fotarium.desktop", "Velporas Fotarium", "/usr/bin/fotarium", "%u",
                     {"x-scheme-handler/velporas-fotarium"}};
  EXPECT_EQ(register_desktop_entry(entry),
            std::unexpected(std::string("The system didn’t accept the registration (error 20).")));

  env.set("XDG_DATA_HOME", (home / "data").string()).set("PATH", (home / "empty").string());
  EXPECT_EQ(register_desktop_entry(entry),
            std::unexpected(std::string("The system didn’t accept the registration (error 2).")));

  entry.program = "/opt/\xff/fotarium";
  EXPECT_EQ(register_desktop_entry(entry),
            std::unexpected(std::string("The system didn’t accept the registration (error 84).")));
}

}  // namespace
}  // namespace fotarium::platform::desktop
