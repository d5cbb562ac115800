// A window-less menu on a project of three photos and a video, with rows clicked where the
// menu draws them (rows 34 high, separators 9, edge to edge from the top).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/automation/tests/state_fixture.h"
#include "app/state/app_state.h"
#include "app/ui/tests/ui_harness.h"
#include "core/catalogue/library.h"

namespace fotarium::app::ui {

struct MenuEntriesFixture : ::testing::Test {
  testing::UiHarness h;
  AppState state;
  std::vector<std::string> ids;  // a.jpg, b.jpg, c.jpg, d.mp4

  MenuEntriesFixture() {
    add_project(state, {"a.jpg", "b.jpg", "c.jpg", "d.mp4"});
    for (const core::MediaFile& f : project().files) ids.push_back(f.id);
  }
  core::MediaProject& project() { return *core::find_project(state.library, "p1"); }
  core::MediaFile& file(std::size_t i) { return project().files[i]; }

  // One frame of the rows; the height they took.
  float rows(const std::function<void(Ui&)>& body) {
    float height = 0;
    h.frame([&](Ui& ui) {
      ui.child(kit::Direction::top_down, Vec2(300, 0), [&](Ui& menu) {
        body(menu);
        height = menu.layout().empty() ? 0 : menu.layout().used().GetHeight();
      }, [](kit::Layout& l) { l.spacing(Vec2(8, 0)); });
    });
    return height;
  }
  void click_at(float y, const std::function<void(Ui&)>& body) {
    h.move_to(Vec2(100, y));
    rows(body);
    h.press();
    rows(body);
    h.release();
    rows(body);
    h.pointer.known = false;
  }
  // The middle of row `row` when `separators` separators lie above it.
  static float row_y(int row, int separators = 0) { return 34.0f * static_cast<float>(row) + 9.0f * separators + 17; }
};

}  // namespace fotarium::app::ui
