// The viewer's More and Make Smaller menus: which entries each kind of file gets, and what
// choosing them does, driven by clicks on the window-less harness.
#include "app/ui/preview/viewer_menus.h"

#include <gtest/gtest.h>

#include "app/automation/tests/state_fixture.h"
#include "app/state/app_state.h"
#include "app/state/file_targets.h"
#include "app/ui/preview/copy_area.h"
#include "app/ui/tests/ui_harness.h"

namespace fotarium::app::ui {
namespace {

using kit::Rect;
using kit::Vec2;
using testing::UiHarness;

std::vector<std::string_view> labels(const std::vector<ViewerMenuRow>& rows) {
  std::vector<std::string_view> out;
  for (const ViewerMenuRow& row : rows) out.push_back(row.action == ViewerMenuAction::separator ? "—" : row.label);
  return out;
}

TEST(ViewerMenuRows, CopyEntriesOnlyForPhotosAndNoAreaForA360Photo) {
  const std::vector<std::string_view> common = {"Open with Default App", "Show in File Manager",
                                                "Move On After Flagging or Rating", "—", "Move to Trash",
                                                "Close Viewer"};
  auto with = [&](std::vector<std::string_view> head) {
    head.insert(head.end(), common.begin(), common.end());
    return head;
  };
  struct Case {
    core::MediaKind kind;
    bool panorama;
    std::vector<std::string_view> labels;
  } cases[] = {
      {core::MediaKind::Image, false, with({"Copy Photo", "Select an Area to Copy"})},
      {core::MediaKind::Image, true, with({"Copy Photo"})},
      {core::MediaKind::Video, false, with({})},
      {core::MediaKind::Audio, false, with({})},
      {core::MediaKind::Document, false, with({})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(labels(viewer_menu_rows(c.kind, c.panorama, true)), c.labels)
        << static_cast<int>(c.kind) << " " << c.panorama;
  }
  auto rows = viewer_menu_rows(core::MediaKind::Image, false, false);
  EXPECT_EQ(rows[0].shortcut, "Ctrl+C");
  EXPECT_FALSE(rows[4].checked);
  EXPECT_TRUE(viewer_menu_rows(core::MediaKind::Image, false, true)[4].checked);
  EXPECT_EQ(rows[6].shortcut, "Delete");
  EXPECT_EQ(rows[7].shortcut, "Esc");
}

struct RecordingHost : ViewerMenuHost {
  void copy_photo(AppState&, const core::MediaFile& file) override { copied.push_back(file.name); }
  void recycle_current(AppState&) override { ++recycled; }
  void stop_video(AppState&) override { ++stopped; }
  std::vector<std::string> copied;
  int recycled = 0;
  int stopped = 0;
};

class ViewerMenus : public ::testing::Test {
 protected:
  static constexpr float kRow = 34;
  static constexpr float kSeparator = 9;

  ViewerMenus() : ui(false, Vec2(1200, 900)) {
    add_project(state, {"harbour.jpg", "clip.mp4"});
    state.viewer_file = photo().id;
    copy_area_end();
  }
  ~ViewerMenus() override { copy_area_end(); }
  const core::MediaFile& photo() { return state.library.projects[0].files[0]; }

  // Opens the popup, clicks the row `offset` below its top and lets it close.
  void choose(bool more, float offset) {
    const kit::Id id = 4242;
    const Rect anchor(100, 100, 200, 130);
    core::MediaFile file = photo();
    auto body = [&](kit::Context& ctx) {
      ctx.area("viewer", kit::Layer::background, ctx.screen_rect(), [&](kit::Ui&) {});
      ctx.popup(id, anchor, more ? viewer_more_menu_width : send_size_menu_width, [&](kit::Ui& menu) {
        if (more) {
          viewer_context_menu(menu, viewer_more_menu_width, file, state, host);
        } else {
          send_size_menu(menu, send_size_menu_width, state, file.id, host);
        }
      });
    };
    ui.ctx.open_popup(id);
    ui.raw_frame(body);
    ui.raw_frame(body);
    ui.move_to(Vec2(anchor.Min.x + 60, anchor.Max.y + 4 + 6 + offset + kRow / 2));
    ui.raw_frame(body);
    ui.press();
    ui.raw_frame(body);
    ui.release();
    ui.raw_frame(body);
    EXPECT_FALSE(ui.ctx.popup_open(id)) << "a choice closes the menu";
    ui.ctx.close_popup(id);
    ui.raw_frame(body);
  }

  UiHarness ui;
  AppState state;
  RecordingHost host;
};

TEST_F(ViewerMenus, TheMoreMenusEntriesDoWhatTheySay) {
  choose(true, 0);
  EXPECT_EQ(host.copied, std::vector<std::string>{"harbour.jpg"});

  choose(true, kRow);
  EXPECT_TRUE(copy_area_selecting());

  const bool before = state.settings.cull.auto_advance;
  state.settings_dirty_since.reset();
  choose(true, 4 * kRow);
  EXPECT_EQ(state.settings.cull.auto_advance, !before);
  EXPECT_TRUE(state.settings_dirty_since) << "saved with the settings";

  choose(true, 5 * kRow + kSeparator);
  EXPECT_EQ(host.recycled, 1);
  EXPECT_EQ(state.viewer_file, photo().id) << "the recycling moves on by itself";

  choose(true, 6 * kRow + kSeparator);
  EXPECT_EQ(host.stopped, 1);
  EXPECT_FALSE(state.viewer_file);
  EXPECT_EQ(state.focused_file, photo().id);
  EXPECT_TRUE(state.scroll_to_focused);
  EXPECT_FALSE(copy_area_selecting()) << "closing the viewer ends the selection";
}

TEST_F(ViewerMenus, ASizeClosesTheViewerAndOpensMakeSmallerToSendForTheFile) {
  copy_area_select();
  state.sheet = named_sheet("another");
  choose(false, 2 * kRow);  // "For WhatsApp"
  EXPECT_EQ(host.stopped, 1);
  EXPECT_FALSE(state.viewer_file);
  EXPECT_EQ(state.focused_file, photo().id);
  EXPECT_TRUE(state.scroll_to_focused);
  EXPECT_FALSE(copy_area_selecting());
  EXPECT_EQ(sheet_id(state.sheet), std::string(send_sheet_id));
  ASSERT_TRUE(open_send_request(state.sheet));
  EXPECT_EQ(*open_send_request(state.sheet), (SendRequest{"p1", {photo().id}, "whatsapp"}));

  // Without a current project the sheet gets an empty project id.
  state.current_project.reset();
  open_send_sheet(state, "x", "custom");
  EXPECT_EQ(*open_send_request(state.sheet), (SendRequest{"", {"x"}, "custom"}));
}

}  // namespace
}  // namespace fotarium::app::ui
