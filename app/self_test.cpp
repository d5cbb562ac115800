#include "app/self_test.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/catalogue/library.h"
#include "core/catalogue/library_json.h"
#include "core/settings.h"

namespace fotarium::app {

namespace {

struct Check {
  const char* name;
  std::function<std::optional<std::string>()> run;  // the detail of a failure
};

std::optional<std::string> library_round_trip(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder / "photos");
  core::Library library;
  auto added = core::add_project(library, (folder / "photos").string());
  if (!added) return added.error();
  auto written = core::library_write_json(folder / "library.json", library);
  if (!written) return written.error().message();
  core::Library read = core::library_parse(folder / "library.json");
  if (read.projects.size() != 1 || read.projects[0].id != *added) return "the project did not come back";
  return std::nullopt;
}

std::optional<std::string> settings_round_trip(const std::filesystem::path& folder) {
  core::Settings settings = core::default_settings();
  settings.library.last_project = "self-test";
  auto written = core::settings_to_json(settings, folder / "settings.json");
  if (!written) return written.error().message();
  if (core::settings_read_file(folder / "settings.json") != settings) return "the settings did not come back";
  return std::nullopt;
}

}  // namespace

bool run_self_test() {
  const char* chosen = std::getenv("FOTARIUM_SELFTEST_DIR");
  std::string pattern = (std::filesystem::temp_directory_path() / "fotarium-self-test-XXXXXX").string();
  std::filesystem::path folder = chosen && *chosen ? std::filesystem::path(chosen) : std::filesystem::path();
  if (folder.empty()) {
    if (!::mkdtemp(pattern.data())) {
      std::printf("FAILED scratch folder: it couldn’t be made\n");
      return false;
    }
    folder = pattern;
  }
  std::vector<Check> checks = {{"library round trip", [&] { return library_round_trip(folder); }},
                               {"settings round trip", [&] { return settings_round_trip(folder); }}};
  bool passed = true;
  for (const Check& check : checks) {
    std::optional<std::string> failure = check.run();
    if (failure) {
      std::printf("FAILED %s: %s\n", check.name, failure->c_str());
      passed = false;
    } else {
      std::printf("ok  %s\n", check.name);
    }
  }
  if (!chosen || !*chosen) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  std::fflush(stdout);
  return passed;
}

}  // namespace fotarium::app
