#include "platform/desktop/pictures_dir.h"

#include <cstdlib>
#include <string>

#include "core/automation_mode.h"
#include "core/scan/paths.h"
#include "platform/desktop/run_program.h"

namespace fotarium::platform::desktop {

std::optional<std::filesystem::path> pictures_dir() { return pictures_dir(core::automation_enabled()); }

std::optional<std::filesystem::path> pictures_dir(bool automation) {
  if (const char* set = std::getenv("FOTARIUM_PICTURES_DIR"); set && *set) return std::filesystem::path(set);
  if (automation) return std::nullopt;
  const char* home_variable = std::getenv("HOME");
  std::string home = home_variable && *home_variable == '/' ? home_variable : "";
  if (auto asked = run_program({"xdg-user-dir", "PICTURES"}); asked && asked->exit_status == 0) {
    std::string folder = asked->output;
    if (folder.ends_with('\n')) folder.pop_back();
    // xdg-user-dir answers the home folder itself when no Pictures folder is set.
    if (folder.starts_with('/') && !core::paths_equal(folder, home)) return std::filesystem::path(folder);
  }
  if (home.empty()) return std::nullopt;
  return std::filesystem::path(home) / "Pictures";
}

}  // namespace fotarium::platform::desktop
