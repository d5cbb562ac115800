// A catalogued project folder for the file context menu's tests: two photos, a RAW+JPEG
// pair, two videos, a sound file and a document, with the project current.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/app_state.h"
#include "app/state/selection.h"
#include "app/state/tests/state_fixtures.h"
#include "app/ui/menus/file_context_menu.h"
#include "core/catalogue/library.h"
#include "core/catalogue/library_records.h"
#include "testing/file_fixtures.h"

namespace fotarium::app::ui::testing {

namespace fs = std::filesystem;
using app::testing::TempStorage;

inline const std::vector<std::string> names = {"a.jpg",    "b.jpg",    "IMG_1.JPG", "IMG_1.CR2",
                                        "clip.mp4", "clip2.mov", "song.mp3", "notes.pdf"};

struct MenuFixture {
  TempStorage storage;
  AppState state;
  std::string project_id;

  explicit MenuFixture(bool temporary = false) {
    fs::create_directories(folder());
    project_id = *core::add_project(state.library, folder().string());
    core::find_project(state.library, project_id)->temporary = temporary;
    state.current_project = project_id;
    for (const std::string& name : names) {
      core::write_bytes(folder() / name, name);
      auto facts = core::file_facts(folder() / name);
      (void)core::project_add_files(state.library, (folder() / name).string(), (folder() / name).string(), false,
                                    *facts, true);
    }
  }
  fs::path folder() const { return storage / "Project"; }
  core::MediaFile& file(std::string_view name) {
    for (core::MediaFile& record : core::find_project(state.library, project_id)->files)
      if (record.name == name) return record;
    throw std::runtime_error("no record " + std::string(name));
  }
  std::string id(std::string_view name) { return file(name).id; }
  void select(std::initializer_list<std::string_view> chosen) {
    clear_selection(state);
    for (std::string_view name : chosen) state.selection.insert(id(name));
  }
  std::vector<FileMenuRow> rows(std::string_view clicked, const FileMenuServices& services = {}) {
    auto targets = file_menu_targets(state, id(clicked));
    return targets ? file_menu_rows(state, *targets, services) : std::vector<FileMenuRow>{};
  }
};

}  // namespace fotarium::app::ui::testing
