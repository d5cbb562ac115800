#include "platform/desktop/desktop_registration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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
  // "Default application for “TYPE”: ID", the quotes as the locale has them. The program's
  // own scheme is claimed; a picture type offers it (gio names the first offered one as the
  // default when the user chose none, so mimeapps.list is what the next test reads).
  std::string answer = core::command_output("gio mime x-scheme-handler/velporas-fotarium").value_or("");
  EXPECT_TRUE(core::lines_of(answer).at(0).ends_with(": velporas-fotarium.desktop")) << answer;
  answer = core::command_output("gio mime image/jpeg").value_or("");
  EXPECT_NE(answer.find("velporas-fotarium.desktop"), std::string::npos) << answer;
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
            std::unexpected(std::string("The applications folder didn’t accept the registration (error 20).")));

  env.set("XDG_DATA_HOME", (home / "data").string()).set("PATH", (home / "empty").string());
  EXPECT_EQ(register_desktop_entry(entry),
            std::unexpected(std::string("update-desktop-database didn’t accept the registration (error 2).")));

  entry.program = "/opt/\xff/fotarium";
  EXPECT_EQ(register_desktop_entry(entry),
            std::unexpected(std::string("The applications folder didn’t accept the registration (error 84).")));
}

// The program as it registers itself: the file the desktop's validator accepts, offered
// for every type it opens and the default only for its own links.
TEST(DesktopRegistration, FileTypesOfferTheProgramAndClaimOnlyItsOwnLinks) {
  for (const char* tool : {"desktop-file-validate", "xdg-mime", "update-desktop-database"}) {
    if (core::run_command(std::string("command -v ") + tool + " >/dev/null").status != 0) {
      GTEST_SKIP() << tool << " is not installed (desktop-file-utils, xdg-utils)";
    }
  }
  core::TempFolder home;
  core::ScopedEnv env;
  env.set("XDG_DATA_HOME", (home / "data").string())
      .set("XDG_CONFIG_HOME", (home / "config").string())
      .set("XDG_CONFIG_DIRS", (home / "etc").string())
      .set("XDG_DATA_DIRS", (home / "system").string())
      .unset("XDG_CURRENT_DESKTOP")
      .unset("DESKTOP_SESSION");
  fs::path program = home / "My Programs/fotarium";
  DesktopEntry entry = file_types_entry(program);
  EXPECT_EQ(entry.id, "velporas-fotarium.desktop");
  ASSERT_TRUE(register_desktop_entry(entry));
  fs::path file = home / "data/applications/velporas-fotarium.desktop";
  std::string text = file_text(file);
  EXPECT_NE(text.find("\nExec=\"" + program.string() + "\" %U\n"), std::string::npos) << text;
  core::CommandResult validate = core::run_command("desktop-file-validate " + shell_quoted(file) + " 2>&1");
  EXPECT_EQ(validate.status, 0) << validate.output;
  EXPECT_EQ(validate.output, "");

  auto query = [](const std::string& type) {
    return core::command_output("xdg-mime query default " + type + " 2>/dev/null").value_or("");
  };
  EXPECT_EQ(query("x-scheme-handler/velporas-fotarium"), "velporas-fotarium.desktop\n");
  // Nothing else is made the default: the user's choices list only the scheme.
  std::vector<std::string> defaults = core::lines_of(file_text(home / "config/mimeapps.list"));
  EXPECT_EQ(std::ranges::count_if(defaults, [](const std::string& line) { return line.find('=') != std::string::npos; }),
            1);
  // update-desktop-database's cache is what offers the program for every type it opens.
  std::vector<std::string> cache = core::lines_of(file_text(home / "data/applications/mimeinfo.cache"));
  for (const std::string& type : file_type_mime_types()) {
    EXPECT_NE(std::ranges::find(cache, type + "=velporas-fotarium.desktop;"), cache.end()) << type;
  }
  EXPECT_EQ(file_type_mime_types().size(), 27u);

  // A tool that refuses is named with its exit status; the file stays written.
  fs::create_directories(home / "bin");
  std::ofstream(home / "bin/update-desktop-database") << "#!/bin/sh\nexit 3\n";
  fs::permissions(home / "bin/update-desktop-database", fs::perms(0755));
  env.set("PATH", (home / "bin").string() + ":" + std::getenv("PATH"));
  EXPECT_EQ(register_desktop_entry(entry),
            std::unexpected(std::string("update-desktop-database didn’t accept the registration (error 3).")));
  fs::rename(home / "bin/update-desktop-database", home / "bin/xdg-mime");
  EXPECT_EQ(register_desktop_entry(entry),
            std::unexpected(std::string("xdg-mime didn’t accept the registration (error 3).")));
}

}  // namespace
}  // namespace fotarium::platform::desktop
