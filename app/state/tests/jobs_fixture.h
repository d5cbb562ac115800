// A state with the real file-job queue and one current project in a temporary folder, for
// the tests of what the window does with files through jobs.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/state/app_state.h"
#include "app/state/tests/state_fixtures.h"
#include "core/catalogue/library.h"

namespace fotarium::app::testing {

namespace fs = std::filesystem;

inline void write_file(const fs::path& path, std::string_view bytes = "bytes") {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A state with the real queue and its worker, one current project on `folder`, and the
// given files of that folder catalogued.
struct JobsFixture {
  TempStorage storage;
  AppState state;
  std::string project_id;

  explicit JobsFixture(const std::vector<std::string>& catalogued = {}) {
    state.file_jobs = fileops_start({});
    fs::create_directories(folder());
    project_id = *core::add_project(state.library, folder().string());
    state.current_project = project_id;
    for (const std::string& name : catalogued) {
      write_file(folder() / name);
      auto facts = core::file_facts(folder() / name);
      (void)core::project_add_files(state.library, (folder() / name).string(), (folder() / name).string(), false,
                                    *facts, true);
    }
  }
  fs::path folder() const { return storage / "Project"; }
  const core::MediaProject& project() const { return *core::find_project(state.library, project_id); }
  std::vector<std::string> record_names() const {
    std::vector<std::string> names;
    for (const core::MediaFile& file : project().files) names.push_back(file.name);
    return names;
  }
  // Waits until the worker has finished every job.
  void wait_for_jobs() {
    auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (fileops_any_unfinished(*state.file_jobs) && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  const Notice* notice(std::string_view key) const {
    for (const Notice& n : state.activities.notices) {
      if (n.key == key) return &n;
    }
    return nullptr;
  }
};

}  // namespace fotarium::app::testing
