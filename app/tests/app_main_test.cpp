// The program's entry, run as the program itself: the version line, the hand-over of
// links to a stand-in for the running instance (a Python listener on the link socket),
// and a start without a display.
#include "app/app_main.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "app/program_links.h"
#include "app/version.h"
#include "platform/ipc/link_socket.h"
#include "platform/ipc/tests/python_listener.h"
#include "platform/system/program_version.h"
#include "testing/run_command.h"
#include "testing/temp_folder.h"

namespace fotarium::app {
namespace {

using namespace std::chrono_literals;

std::string program() { return core::shell_quoted(std::string(FOTARIUM_PROGRAM)); }

TEST(AppMain, VersionPrintsTheProductVersionAndBuildOnlyAsTheFirstArgument) {
  auto result = core::run_command(program() + " --version");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, fmt::format("Velporas Fotarium {} ({})\n", platform::system::product_version(), build_number));
  EXPECT_EQ(std::string(build_number).size(), 12u);
  auto second = core::run_command("env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR= " + program() + " x --version 2>&1");
  EXPECT_NE(second.output.find("Velporas Fotarium couldn’t start: "), std::string::npos) << second.output;
}

TEST(AppMain, WithoutADisplayTheProgramSaysWhyAndEndsWithAFailure) {
  core::TempFolder folder;
  auto result = core::run_command("env -u DISPLAY -u WAYLAND_DISPLAY FOTARIUM_DATA_DIR=" + core::shell_quoted(folder / "d") +
                                  " FOTARIUM_CACHE_DIR=" + core::shell_quoted(folder / "c") + " " + program() + " 2>&1");
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.output.starts_with("Velporas Fotarium couldn’t start: No display is available")) << result.output;
}

TEST(AppMain, FilesOnTheCommandLineBecomeOneViewerLinkThatPythonReadsBack) {
  core::TempFolder folder;
  std::ofstream(folder / "a b&c+é.jpg") << "x";
  std::filesystem::create_directories(folder / "sub");
  std::vector<std::string> arguments = {(folder / "a b&c+é.jpg").string(), "--switch", "missing.jpg",
                                        (folder / "sub").string(), "velporas-fotarium://auth?code=1"};
  std::vector<std::string> list = arguments_with_viewer_link(arguments);
  ASSERT_EQ(list.size(), 1u) << "the files win; the program link is dropped";
  auto parsed = core::command_output(
      "python3 -c " + core::shell_quoted("import sys, urllib.parse as u; r = u.urlsplit(sys.argv[1]); "
                                         "print(r.scheme, r.netloc); [print(p) for p in u.parse_qs(r.query)['path']]") +
      " " + core::shell_quoted(list[0]));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(*parsed, "velporas-fotarium viewer\n" + arguments[0] + "\n" + arguments[3] + "\n");
  EXPECT_EQ(arguments_with_viewer_link({"--update-test", "velporas-fotarium://x"}),
            (std::vector<std::string>{"--update-test", "velporas-fotarium://x"}));
}

TEST(AppMain, ASecondInstanceHandsItsLinkToTheRunningOneAndEnds) {
  core::TempFolder runtime;
  std::string socket_name = platform::ipc::link_socket_name();
  struct Case {
    std::vector<std::string> arguments;
    std::string sent;
  } cases[] = {
      {{"VELPORAS-FOTARIUM://auth?code=abc&state=x y", "velporas-fotarium://second"}, "VELPORAS-FOTARIUM://auth?code=abc&state=x y"},
      {{(runtime / "photo.jpg").string()}, viewer_url_for_files({(runtime / "photo.jpg").string()})},
  };
  std::ofstream(runtime / "photo.jpg") << "x";
  for (const Case& c : cases) {
    std::filesystem::remove(runtime / socket_name);
    std::filesystem::remove(runtime.path() / (socket_name + ".ready"));
    platform::ipc::testing::Listener instance(runtime / socket_name, "plain");
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR=" + core::shell_quoted(runtime.path()) + " " +
                          program();
    for (const std::string& argument : c.arguments) command += " " + core::shell_quoted(argument);
    auto result = core::run_command(command + " 2>&1");
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, "") << "no window was opened";
    EXPECT_EQ(instance.output(), platform::ipc::testing::hex(c.sent) + " " + std::to_string(::getuid()) + "\n");
  }
}

}  // namespace
}  // namespace fotarium::app
