// A state with a real project folder and file-job queue, and a window-less toolkit on which
// one sheet is drawn per frame, for the tests of the sheets that act on files.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/state/tests/jobs_fixture.h"
#include "app/ui/tests/ui_harness.h"

namespace fotarium::app::ui::testing {

using namespace app::testing;

struct SheetsFixture : JobsFixture {
  explicit SheetsFixture(const std::vector<std::string>& catalogued = {}) : JobsFixture(catalogued) {}

  std::string id_of(std::string_view name) const {
    for (const core::MediaFile& file : project().files) {
      if (file.name == name) return file.id;
    }
    ADD_FAILURE() << "no record " << name;
    return {};
  }
  std::vector<std::string> names_on_disk() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder())) names.push_back(entry.path().filename().native());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<std::string> sorted_record_names() const {
    std::vector<std::string> names = record_names();
    std::sort(names.begin(), names.end());
    return names;
  }

  // One frame of the sheet with these key events; a pointer press and release at `click`
  // when given.
  void frame(const std::function<void(kit::Context&)>& sheet, std::vector<kit::KeyEvent> keys = {}) {
    h.raw_frame(sheet, std::move(keys));
  }
  void click_at(const std::function<void(kit::Context&)>& sheet, kit::Vec2 at) {
    h.move_to(at);
    frame(sheet);
    h.press();
    frame(sheet);
    h.release();
    frame(sheet);
  }

  static kit::KeyEvent typed(std::string text) {
    kit::KeyEvent e;
    e.pressed = true;
    e.text = std::move(text);
    return e;
  }
  static kit::KeyEvent key(kit::Key k, bool ctrl = false) { return UiHarness::key(k, ctrl); }

  UiHarness h;
};

}  // namespace fotarium::app::ui::testing
