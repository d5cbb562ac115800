// The Remove project sheet on a window-less toolkit: its title, and what each way of
// closing it does to the library.
#include "app/ui/sheets/remove_project_sheet.h"

#include <gtest/gtest.h>

#include <imgui_internal.h>

#include "app/state/app_state.h"
#include "app/state/projects.h"
#include "app/ui/tests/ui_harness.h"
#include "core/catalogue/library.h"

namespace fotarium::app::ui {
namespace {

using testing::UiHarness;

core::MediaProject project(std::string id, std::string name, std::string path) {
  core::MediaProject p;
  p.id = std::move(id);
  p.name = std::move(name);
  p.path = std::move(path);
  return p;
}

TEST(RemoveProjectSheet, TheTitleQuotesTheNameAndTheSubtitleIsTheFolder) {
  SheetParams params = remove_project_sheet_params(project("p1", "Trip", "/photos/Trip"));
  EXPECT_EQ(params.id, "remove-project");
  EXPECT_EQ(params.title, "Remove “Trip”?");
  EXPECT_EQ(params.subtitle, "/photos/Trip");
  EXPECT_FLOAT_EQ(params.width, 500);
  EXPECT_FLOAT_EQ(params.body_height, 560);
  EXPECT_EQ(params.accent, kit::rgb(0x0A, 0x64, 0xD8));
  EXPECT_EQ(params.icon, 1);
  EXPECT_EQ(remove_project_sheet_params(project("p2", "Лето “24”", "/x")).title, "Remove “Лето “24””?");
}

class RemoveProject : public ::testing::Test {
 protected:
  RemoveProject() {
    state.library.projects = {project("p1", "Trip", "/photos/Trip"), project("p2", "Home", "/photos/Home")};
    state.current_project = "p1";
  }
  void frame(std::vector<kit::KeyEvent> keys = {}) {
    h.raw_frame([&](kit::Context& ctx) {
      if (auto* open = std::get_if<sheet::RemoveProject>(&state.sheet)) remove_project_sheet(state, ctx, open->project_id);
    }, std::move(keys));
  }
  std::vector<std::string> project_ids() const {
    std::vector<std::string> ids;
    for (const core::MediaProject& p : state.library.projects) ids.push_back(p.id);
    return ids;
  }
  bool drawn() const {
    ImGuiWindow* window = ImGui::FindWindowByName("##sheet-remove-project");
    return window != nullptr && window->LastFrameActive == ImGui::GetFrameCount();
  }

  UiHarness h;
  AppState state;
};

TEST_F(RemoveProject, OnlyRemoveProjectRemovesAndEveryWayCloses) {
  using Ids = std::vector<std::string>;
  struct Case {
    std::string name;
    std::vector<kit::KeyEvent> keys;
    bool backdrop;
    Ids left;
  } cases[] = {
      {"Enter presses Remove Project", {UiHarness::key(SDLK_RETURN)}, false, {"p2"}},
      {"Remove Project wins over Escape in the same frame",
       {UiHarness::key(SDLK_ESCAPE), UiHarness::key(SDLK_RETURN)}, false, {"p2"}},
      {"Escape keeps the project", {UiHarness::key(SDLK_ESCAPE)}, false, {"p1", "p2"}},
      {"the backdrop keeps the project", {}, true, {"p1", "p2"}},
  };
  for (const Case& c : cases) {
    state.library.projects = {project("p1", "Trip", "/photos/Trip"), project("p2", "Home", "/photos/Home")};
    state.sheet = sheet::RemoveProject{"p1"};
    frame();
    frame();
    ASSERT_TRUE(drawn()) << c.name;
    if (c.backdrop) {
      h.move_to({5, 5});
      frame();
      h.press();
      frame();
      h.release();
    }
    frame(c.keys);
    EXPECT_FALSE(sheet_open(state.sheet)) << c.name;
    EXPECT_EQ(project_ids(), c.left) << c.name;
  }
}

TEST_F(RemoveProject, AProjectThatIsGoneClosesTheSheetWithoutDrawingIt) {
  for (std::string id : {"gone", "P1", "p1 ", ""}) {
    state.sheet = sheet::RemoveProject{id};
    frame({UiHarness::key(SDLK_RETURN)});
    EXPECT_FALSE(sheet_open(state.sheet)) << id;
    EXPECT_FALSE(drawn()) << id;
    EXPECT_EQ(project_ids(), (std::vector<std::string>{"p1", "p2"})) << id;
  }
  // Removed elsewhere while open: the next frame closes it.
  state.sheet = sheet::RemoveProject{"p2"};
  frame();
  frame();
  EXPECT_TRUE(drawn());
  remove_project(state, "p2");
  frame({UiHarness::key(SDLK_RETURN)});
  EXPECT_FALSE(sheet_open(state.sheet));
  EXPECT_FALSE(drawn());
  EXPECT_EQ(project_ids(), std::vector<std::string>{"p1"});
}

}  // namespace
}  // namespace fotarium::app::ui
