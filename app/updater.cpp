#include "app/updater.h"

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <thread>

#include "app/version.h"
#include "core/persist/data_folders.h"
#include "platform/system/program_version.h"

namespace fotarium::app {

std::optional<std::uint32_t> updated_from_process(const std::vector<std::string>& arguments) {
  constexpr std::string_view prefix = "--updated=";
  for (const std::string& argument : arguments) {
    if (!argument.starts_with(prefix)) continue;
    std::string_view rest = std::string_view(argument).substr(prefix.size());
    if (rest.starts_with('+')) rest.remove_prefix(1);
    if (rest.empty() || rest.front() < '0' || rest.front() > '9') continue;
    std::uint32_t pid = 0;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    if (ec == std::errc() && end == rest.data() + rest.size()) return pid;
  }
  return std::nullopt;
}

void update_log(std::string_view text) {
  std::filesystem::path folder = core::cache_dir() / "Logs";
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  std::ofstream log(folder / "updates.log", std::ios::app);
  std::string line = fmt::format("{:%Y-%m-%dT%H:%M:%SZ} [{}] {}\n", fmt::gmtime(std::time(nullptr)), ::getpid(), text);
  log << line;
}

std::filesystem::path old_program_path(const std::filesystem::path& program) {
  std::filesystem::path old = program;
  old += ".old";
  return old;
}

bool remove_file_retrying(const std::filesystem::path& path, int tries, std::chrono::milliseconds pause) {
  for (int i = 0; i < tries; ++i) {
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) return true;
    if (std::filesystem::remove(path, error) && !error) return true;
    if (i + 1 < tries) std::this_thread::sleep_for(pause);
  }
  return false;
}

UpdaterShared& updater_shared() {
  static UpdaterShared shared;
  return shared;
}

int run_update_test(const std::vector<std::string>&) {
  fmt::print("update test: this is Velporas Fotarium {} ({})\n", platform::system::product_version(), build_number);
  std::printf("update test: no update feed is set for this build\n");
  std::fflush(stdout);
  return 1;
}

}  // namespace fotarium::app
