#include "core/persist/data_folders.h"

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace fotarium::core {

namespace {

constexpr const char* product_folder = "Velporas Fotarium";

// A variable counts only when it is set and not empty.
std::optional<std::filesystem::path> present(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::filesystem::path(value);
}

}  // namespace

std::filesystem::path data_dir() {
  if (auto data = present("FOTARIUM_DATA_DIR")) return *data;
  if (auto xdg = present("XDG_DATA_HOME")) return *xdg / product_folder;
  if (auto home = present("HOME")) return *home / ".local" / "share" / product_folder;
  return std::filesystem::path(".") / product_folder;
}

std::filesystem::path cache_dir() {
  if (auto cache = present("FOTARIUM_CACHE_DIR")) return *cache;
  if (auto xdg = present("XDG_CACHE_HOME")) return *xdg / product_folder;
  if (auto home = present("HOME")) return *home / ".cache" / product_folder;
  return data_dir() / "Cache";
}

std::filesystem::path thumbnails_dir() { return cache_dir() / "thumbnails"; }

double timespec_to_ms(const timespec& time) {
  if (time.tv_sec < 0) return 0;
  return static_cast<double>(static_cast<std::int64_t>(time.tv_sec) * 1000 + time.tv_nsec / 1'000'000);
}

double now_ms() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return timespec_to_ms(now);
}

}  // namespace fotarium::core
