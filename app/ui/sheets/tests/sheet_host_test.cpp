// The sheet host on a window-less toolkit: the routing of named sheets, what a frame without
// a sheet empties, "Add Project", and the marked-files question standing in for the open sheet.
#include "app/ui/sheets/sheet_host.h"

#include <gtest/gtest.h>

#include <imgui_internal.h>

#include "app/state/app_state.h"
#include "app/ui/tests/ui_harness.h"

namespace fotarium::app::ui {
namespace {

using testing::UiHarness;

// Whether the sheet with this id was drawn in the last frame.
bool drawn(std::string_view id) {
  ImGuiWindow* window = ImGui::FindWindowByName(("##sheet-" + std::string(id)).c_str());
  return window != nullptr && window->LastFrameActive == ImGui::GetFrameCount();
}

TEST(SheetRouting, NamedSheetsGoToTheFirstMatchingRow) {
  using R = NamedSheetRoute;
  struct Case {
    std::string_view id;
    std::size_t args;
    R route;
  } cases[] = {
      {"phones-pair", 0, R::phones},
      {"phones-", 1, R::phones},
      {"phones-velporas", 0, R::phones},  // the phones row comes first
      {"phones", 0, R::unknown},
      {"velporas", 0, R::service},
      {"velporas-sign-in", 3, R::service},
      {"vault-key", 2, R::vault_key},
      {"vault-key", 0, R::unknown},
      {"vault-key", 1, R::unknown},
      {"vault-key", 3, R::unknown},
      {"watermark", 0, R::watermark},
      {"watermark-edit", 2, R::watermark_edit},
      {"cinematic", 0, R::cinematic},
      {"quit-guard", 0, R::quit_guard},
      {"vault-lock", 0, R::vault_lock},
      {"vault-unlock", 1, R::vault_unlock},
      {"paste-edits", 4, R::paste_edits},
      {"import-link", 2, R::import_link},
      {"private-info", 1, R::private_info},
      {"export-images", 1, R::export_images},
      {"virtual-folder", 0, R::virtual_folder},
      {"convert-videos", 0, R::convert_videos},
      {"optimize", 1, R::optimize},
      {"radius", 0, R::radius},
      {"viewer-link", 0, R::viewer_link},
      // Ids are exact: no case folding, no trimming, no prefixes beyond the two rows.
      {"Radius", 0, R::unknown},
      {"radius ", 0, R::unknown},
      {"optimize-presets", 0, R::unknown},
      {"Velporas", 0, R::unknown},
      {"", 0, R::unknown},
      // The alternatives of the value are no named sheets.
      {"rename", 1, R::unknown},
      {"settings", 0, R::unknown},
  };
  for (const Case& c : cases) EXPECT_EQ(route_named_sheet(c.id, c.args), c.route) << c.id << " " << c.args;
}

TEST(SheetRouting, TheSettingsFrame) {
  SheetParams params = settings_sheet_params();
  EXPECT_EQ(params.id, "settings");
  EXPECT_EQ(params.title, "Settings");
  EXPECT_EQ(params.subtitle, "Velporas Fotarium");
  EXPECT_FLOAT_EQ(params.width, 600);
  EXPECT_FLOAT_EQ(params.body_height, 560);
  EXPECT_EQ(params.accent, kit::rgb(0x0A, 0x64, 0xD8));
  EXPECT_EQ(params.icon, 31);
}

class SheetHost : public ::testing::Test {
 protected:
  SheetHost() {
    hooks.add_project_from_picker = [this](AppState&) { ++pickers; };
    hooks.other_sheets = [this](kit::Context&) { ++others; };
  }
  void frame(std::vector<kit::KeyEvent> keys = {}) {
    others = 0;
    h.raw_frame([&](kit::Context& ctx) { draw_sheets(state, ctx, hooks); }, std::move(keys));
  }
  void click(Vec2 at) {
    h.move_to(at);
    frame();
    h.press();
    frame();
    h.release();
    frame();
  }
  void add_project(std::string id, std::string name) {
    core::MediaProject project;
    project.id = std::move(id);
    project.name = std::move(name);
    project.path = "/photos/" + project.name;
    state.library.projects.push_back(project);
  }
  void remember_something() {
    state.sheet_memo.put<int>("trash", sheet_memo_stamp(state), std::make_shared<const int>(3));
  }

  UiHarness h;
  AppState state;
  SheetHostHooks hooks;
  int pickers = 0, others = 0;
};

TEST_F(SheetHost, AnUnroutableNamedSheetIsClosedAndLogged) {
  // A sheet nothing draws (an unknown id, a key sheet without both its texts, or the sheet of
  // a feature this version does not have) could never be closed by the user: it is closed.
  struct Case {
    sheet::Named value;
    bool closed;
  } cases[] = {
      {named_sheet("no-such-sheet"), true},
      {named_sheet("vault-key", {"/photos/Vault"}), true},
      {named_sheet("vault-key", {"/photos/Vault", "key", "extra"}), true},
      {named_sheet("vault-key", {"/photos/Vault", "key"}), true},
      {named_sheet("radius"), false},
  };
  for (const Case& c : cases) {
    state.sheet = c.value;
    others = 0;
    ::testing::internal::CaptureStderr();
    frame();
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(sheet_open(state.sheet), !c.closed) << c.value.id;
    EXPECT_EQ(log.find("\"" + c.value.id + "\"") != std::string::npos, c.closed) << log;
    EXPECT_EQ(others, c.closed ? 1 : 0) << c.value.id << ": the window's other sheets are asked when the host draws none";
  }
}

TEST_F(SheetHost, TheMemoIsEmptiedOnlyOnAFrameWithoutASheet) {
  state.sheet = named_sheet("paste-edits", {"a"});
  remember_something();
  frame();
  EXPECT_EQ(state.sheet_memo.size(), 1u) << "kept while a sheet is open";
  state.sheet = sheet::None{};
  frame();
  EXPECT_TRUE(state.sheet_memo.empty());
  EXPECT_EQ(others, 1);

  // A sheet that closes itself in a frame empties the memo on the next one.
  state.sheet = named_sheet("no-such-sheet");
  remember_something();
  ::testing::internal::CaptureStderr();
  frame();
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(state.sheet_memo.size(), 1u);
  frame();
  EXPECT_TRUE(state.sheet_memo.empty());
}

TEST_F(SheetHost, AddProjectClosesBeforeThePickerRuns) {
  state.sheet = sheet::AddProject{};
  hooks.add_project_from_picker = [this](AppState& s) {
    ++pickers;
    EXPECT_FALSE(sheet_open(s.sheet)) << "the value is None while the picker waits";
  };
  frame();
  EXPECT_EQ(pickers, 1);
  EXPECT_FALSE(sheet_open(state.sheet));
  frame();
  EXPECT_EQ(pickers, 1) << "one picker per opening";
}

TEST_F(SheetHost, TheSettingsSheetIsTheHostsOwnAndClosesOnEscape) {
  state.sheet = sheet::Settings{4};
  frame();
  frame();
  EXPECT_TRUE(drawn("settings"));
  EXPECT_EQ(others, 0);
  EXPECT_EQ(std::get<sheet::Settings>(state.sheet).tab, 4) << "the tab stays in the value";
  frame({UiHarness::key(SDLK_ESCAPE)});
  EXPECT_FALSE(sheet_open(state.sheet));
}

TEST_F(SheetHost, TheDatesAndRadiusSheetsAreRoutedAsBefore) {
  for (Sheet open : {Sheet(sheet::Dates{true}), Sheet(named_sheet("radius"))}) {
    state.sheet = open;
    frame();
    frame();
    EXPECT_EQ(others, 0) << sheet_text(open);
    EXPECT_TRUE(drawn(sheet_id(open))) << sheet_text(open);
    frame({UiHarness::key(SDLK_ESCAPE)});
    EXPECT_FALSE(sheet_open(state.sheet)) << sheet_text(open);
  }
}

TEST_F(SheetHost, TheMarkedQuestionHidesTheOpenSheetUntilItIsAnswered) {
  add_project("p1", "Trip");
  struct Case {
    std::string name;
    std::vector<kit::KeyEvent> keys;
    bool backdrop;
    std::vector<ToolRequest> requests;
  } cases[] = {
      {"Enter uses the marked files", {UiHarness::key(SDLK_RETURN)}, false, {{"watermark", {"m1", "m2", "m3"}}}},
      {"Escape cancels", {UiHarness::key(SDLK_ESCAPE)}, false, {}},
      {"the backdrop cancels", {}, true, {}},
  };
  for (const Case& c : cases) {
    state.tool_requests.clear();
    state.sheet = sheet::RemoveProject{"p1"};
    state.marked_question = MarkedQuestion{OpenSheetTool{"watermark"}, "Add Watermark", {"m1", "m2", "m3"}, {"s1"}};
    frame();
    frame();
    EXPECT_TRUE(drawn("marked-question")) << c.name;
    EXPECT_FALSE(drawn("remove-project")) << c.name;
    EXPECT_EQ(others, 0) << c.name;
    if (c.backdrop) click({6, 6});
    else frame(c.keys);
    EXPECT_FALSE(state.marked_question) << c.name;
    EXPECT_EQ(state.tool_requests, c.requests) << c.name;
    ASSERT_TRUE(std::holds_alternative<sheet::RemoveProject>(state.sheet))
        << c.name << ": the open sheet was neither closed nor answered";
    EXPECT_EQ(state.library.projects.size(), 1u) << c.name;
    frame();
    frame();
    EXPECT_TRUE(drawn("remove-project")) << c.name << ": drawn again once the question is gone";
  }
}

TEST_F(SheetHost, TheQuestionsButtonsFromRightToLeft) {
  // A click swept from the sheet's right edge leftwards meets the three answers in this order.
  std::vector<MarkedAnswer> met;
  for (float x = 1280 / 2 + 520 / 2 - 25; x > 1280 / 2 - 520 / 2 && met.size() < 3; x -= 6) {
    state.tool_requests.clear();
    state.sheet = sheet::None{};
    state.marked_question = MarkedQuestion{OpenSheetTool{"export-images"}, "Export Images", {"m1"}, {"s1", "s2"}};
    frame();
    frame();
    // The footer row is the sheet's last 60 points; its buttons are centred in them.
    ImGuiWindow* window = ImGui::FindWindowByName("##sheet-marked-question");
    ASSERT_NE(window, nullptr);
    click({x, window->Pos.y + window->Size.y - 30});
    if (state.marked_question) continue;
    MarkedAnswer answer = state.tool_requests.empty()                        ? MarkedAnswer::cancel
                          : state.tool_requests[0].ids == std::vector<std::string>{"m1"} ? MarkedAnswer::marked
                                                                                          : MarkedAnswer::selected;
    if (met.empty() || met.back() != answer) met.push_back(answer);
  }
  EXPECT_EQ(met, (std::vector<MarkedAnswer>{MarkedAnswer::marked, MarkedAnswer::selected, MarkedAnswer::cancel}));
}

TEST_F(SheetHost, AnAnswerThatOpensASheetReplacesTheOneWaiting) {
  state.sheet = sheet::Rename{"x"};
  state.marked_question = MarkedQuestion{SendTool{"email"}, "Make Smaller to Send", {"m1"}, {"s1", "s2"}};
  frame();
  frame({UiHarness::key(SDLK_RETURN)});
  const SendRequest* request = open_send_request(state.sheet);
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->files, std::vector<std::string>{"m1"});
  EXPECT_EQ(request->destination, "email");
}

}  // namespace
}  // namespace fotarium::app::ui
