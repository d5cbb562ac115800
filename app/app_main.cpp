#include "app/app_main.h"

#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>

#include "app/app.h"
#include "app/program_links.h"
#include "app/self_test.h"
#include "app/updater.h"
#include "app/version.h"
#include "app/viewer/start_links.h"
#include "app/window.h"
#include "core/catalogue/library.h"
#include "core/persist/data_folders.h"
#include "core/settings.h"
#include "platform/ipc/link_socket.h"
#include "platform/named_thread.h"
#include "platform/system/program_version.h"

namespace fotarium::app {

namespace {

bool names_existing_path(const std::string& argument) {
  struct stat st {};
  return ::stat(argument.c_str(), &st) == 0;
}

// Waits up to the limit for the process to end; one that cannot be watched is not waited for.
void wait_for_process(std::uint32_t pid, int milliseconds) {
  int fd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
  if (fd < 0) return;
  pollfd watch{fd, POLLIN, 0};
  ::poll(&watch, 1, milliseconds);
  ::close(fd);
}

void tidy_after_update(const std::vector<std::string>& arguments) {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return;
  std::filesystem::path old = old_program_path(program);
  if (auto pid = updated_from_process(arguments)) {
    update_log(fmt::format("started {} ({}) after the update", platform::system::product_version(), build_number));
    wait_for_process(*pid, 15000);
  }
  // On this system a running program may be replaced, so usually nothing is left to remove.
  if (!std::filesystem::exists(std::filesystem::symlink_status(old, error))) return;
  if (remove_file_retrying(old, 8)) {
    update_log("removed " + old.string());
    return;
  }
  // Let go: start-up does not wait for it, and the program may close before its last try.
  try {
    platform::start_named_thread({}, [old] {
      update_log(remove_file_retrying(old, 120) ? "removed " + old.string() : "couldn't remove " + old.string());
    }).detach();
  } catch (const std::system_error&) {
    update_log("couldn't remove " + old.string());
  }
}

WindowOptions window_options() {
  core::Settings settings = core::settings_load();
  WindowOptions options;
  options.width = settings.window.width ? std::max(static_cast<int>(*settings.window.width), 900) : 1320;
  options.height = settings.window.height ? std::max(static_cast<int>(*settings.window.height), 560) : 820;
  options.maximized = settings.window.maximized;
  return options;
}

}  // namespace

std::vector<std::string> arguments_with_viewer_link(const std::vector<std::string>& arguments) {
  std::vector<std::string> files;
  for (const std::string& given : arguments) {
    if (given.starts_with("--")) continue;
    // The desktop hands files over as file:// URIs ("%U"); any other scheme names nothing
    // on this machine.
    std::string argument = given;
    if (given.find("://") != std::string::npos) {
      std::optional<std::string> local = local_path_of_file_uri(given);
      if (!local) continue;
      argument = std::move(*local);
    }
    if (!names_existing_path(argument)) continue;
    // The running instance has another working folder: it gets the whole path.
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(argument, error);
    files.push_back(error ? argument : absolute.string());
  }
  if (files.empty()) return arguments;
  return {viewer_url_for_files(files)};
}

int app_main(const std::vector<std::string>& arguments) {
  if (!arguments.empty() && arguments[0] == "--version") {
    fmt::print("Velporas Fotarium {} ({})\n", platform::system::product_version(), build_number);
    return 0;
  }
  if (!arguments.empty() && arguments[0] == "--self-test") return run_self_test() ? 0 : 1;

  std::vector<std::string> links = arguments_with_viewer_link(arguments);
  // A link made here from the program's own file arguments opens without asking.
  if (links != arguments && !links.empty()) note_own_viewer_link(links.front());
  auto link = std::ranges::find_if(links, [](const std::string& a) { return is_program_link(a); });
  if (link != links.end()) {
    auto socket = platform::ipc::link_socket_path();
    if (socket && platform::ipc::hand_over_link(*socket, *link)) return 0;
  }
  keep_callback_argument(links);

  if (std::ranges::find(arguments, "--update-test") != arguments.end()) return run_update_test(arguments);
  tidy_after_update(arguments);

  // library.json is read while the window opens, which takes about as long: a large
  // library then costs the start little more than an empty one. Only a file that reads
  // whole is taken; anything else is left for the state to load and report.
  std::optional<core::Library> library;
  std::optional<std::jthread> reader;
  try {
    reader.emplace([&library, path = core::data_dir() / "library.json"] { library = core::library_read_whole(path); });
  } catch (const std::system_error&) {
  }
  auto window = Window::open(window_options());
  reader.reset();
  if (!window) {
    std::fprintf(stderr, "Velporas Fotarium couldn’t start: %s\n", window.error().c_str());
    // Not 0: whoever started the program learns that it did not run.
    return 1;
  }
  std::unique_ptr<App> app = app_new(**window, std::move(library));
  run_app(**window, *app);
  app.reset();
  return 0;
}

}  // namespace fotarium::app
