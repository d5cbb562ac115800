// A viewer over a real project in a temporary folder, with the real file-job queue, and a
// host that writes down what the viewer asked of the parts it does not own.
#pragma once

#include <string>
#include <vector>

#include "app/state/library_edits.h"
#include "app/state/selection.h"
#include "app/state/tests/jobs_fixture.h"
#include "app/state/view_cache.h"
#include "app/ui/preview/viewer_host.h"
#include "app/ui/preview/viewer_keys.h"
#include "app/ui/preview/viewer_state.h"
#include "testing/scoped_env.h"

namespace fotarium::app::ui::testing {

namespace fs = std::filesystem;

class ViewerRecordingHost : public ViewerHost {
 public:
  std::vector<std::string> log;
  // Videos with these extensions play in the viewer's own player.
  std::vector<std::string> playable_extensions{".mp4", ".mov", ".m4v"};

  bool viewer_can_play(const core::MediaFile& file) override {
    for (const std::string& e : playable_extensions)
      if (file.extension == e) return true;
    return false;
  }
  void viewer_video_toggle() override { log.push_back("toggle"); }
  void viewer_video_skip(double seconds) override { log.push_back("skip " + std::to_string(static_cast<int>(seconds))); }
  void viewer_video_stop() override { log.push_back("stop"); }
  void copy_area_end() override { log.push_back("end selection"); }
  void open_videos_in_editor(AppState&, const std::vector<std::string>& ids) override {
    log.push_back("video editor " + ids.at(0));
  }
  void photo_editor_open(AppState&, const std::string& id) override { log.push_back("photo editor " + id); }
  void open_watermark(AppState&, const std::vector<std::string>& ids) override { log.push_back("watermark " + ids.at(0)); }
  void open_with_default_app(const std::filesystem::path& path) override {
    log.push_back("open " + path.filename().string());
  }
  void show_in_file_manager(const std::filesystem::path& path) override {
    log.push_back("show " + path.filename().string());
  }
};

struct ViewerFixture : app::testing::JobsFixture {
  core::ScopedEnv trash_home{"XDG_DATA_HOME", (storage / "xdg").string()};
  ViewerRecordingHost host;
  ViewerState viewer;

  explicit ViewerFixture(const std::vector<std::string>& names) : JobsFixture(names) {}

  std::string id(std::string_view name) const {
    for (const core::MediaFile& file : project().files)
      if (file.name == name) return file.id;
    ADD_FAILURE() << "no record " << name;
    return {};
  }
  std::string name_of(const std::optional<std::string>& file_id) const {
    if (!file_id) return "(closed)";
    for (const core::MediaFile& file : project().files)
      if (file.id == *file_id) return file.name;
    return "(unknown)";
  }
  // Catalogues a file already written into the project's folder.
  void catalogue(const std::string& name) {
    auto facts = core::file_facts(folder() / name);
    ASSERT_TRUE(facts);
    (void)core::project_add_files(state.library, (folder() / name).string(), (folder() / name).string(), false,
                                  *facts, true);
  }
  void open(std::string_view name) { open_in_viewer(state, id(name)); }
  std::string open_name() const { return name_of(state.viewer_file); }
  core::MediaFile open_file() { return *current_project_file(state, *state.viewer_file); }
  bool key(kit::Key k, bool ctrl = false, bool shift = false, bool alt = false, double now = 10) {
    kit::KeyEvent e;
    e.key = k;
    e.pressed = true;
    e.modifiers = {alt, ctrl, shift, ctrl};
    return viewer_handle_key(state, viewer, host, open_file(), e, now, 1);
  }
  const core::MediaFile& record(std::string_view name) const {
    for (const core::MediaFile& file : project().files)
      if (file.name == name) return file;
    throw std::runtime_error("no record");
  }
};

}  // namespace fotarium::app::ui::testing
