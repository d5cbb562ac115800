// The Info section on the window-less toolkit: which parts show for which file and host,
// and what its buttons do, found by their tooltips.
#include "app/privacy/inspector_info.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "app/state/app_state.h"
#include "app/ui/tests/ui_harness.h"
#include "core/scan/scan.h"
#include "testing/temp_folder.h"

namespace fotarium::app::privacy {
namespace {

using ui::Vec2;

struct Host : InspectorInfoHost {
  bool signed_in(AppState&) override { return signed_on; }
  std::optional<UploadRecord> uploaded_uses_of_file(const std::string&) override { return record; }
  PrivateInfoStore* private_info() override { return store; }
  void open_in_browser(const std::string& address) override { opened.push_back(address); }
  bool signed_on = false;
  std::optional<UploadRecord> record;
  PrivateInfoStore* store = nullptr;
  std::vector<std::string> opened;
};

struct InfoFixture {
  explicit InfoFixture(std::vector<std::string> names) {
    core::MediaProject project;
    project.id = "p";
    project.path = folder.path().string();
    for (const std::string& name : names) {
      std::ofstream(folder / name) << "bytes";
      project.files.push_back(core::make_media_file(project, name, 5, 1.7e12));
    }
    state.library.projects.push_back(project);
    state.current_project = "p";
  }
  const core::MediaFile& file(std::size_t i) { return state.library.projects[0].files[i]; }
  void frame(std::size_t i) {
    core::MediaFile shown = file(i);
    ui.raw_frame([&](ui::kit::Context& ctx) {
      ctx.area("info", ui::kit::Layer::background, ui::Rect(0, 0, 300, 1400), [&](ui::Ui& u) {
        inspector_info(u, state, ui::theme_colors(false), shown, host);
      });
    });
  }
  std::optional<Vec2> find(std::size_t i, std::string_view tooltip) {
    for (float y = 10; y < 1400; y += 6) {
      for (float x : {40.0f, 150.0f, 250.0f}) {
        ui.move_to(Vec2(x, y));
        frame(i);
        ui.time += 0.7;
        frame(i);
        if (ui.ctx.shown_tooltip() == tooltip) return Vec2(x, y);
      }
    }
    return std::nullopt;
  }
  void click(std::size_t i, Vec2 at) {
    ui.move_to(at);
    frame(i);
    ui.press();
    frame(i);
    ui.release();
    frame(i);
  }

  core::TempFolder folder;
  AppState state;
  Host host;
  ui::testing::UiHarness ui;
};

UploadRecord gallery_record(std::string address) {
  UploadRecord record;
  record.uses = {{"gallery", "g1", "Summer", std::move(address), false}};
  return record;
}

TEST(InspectorInfo, OnlyHttpsPagesOfTheServiceOpen) {
  for (auto [address, opens] : std::vector<std::pair<std::string, bool>>{
           {"https://velporas.com/g/1", true}, {"http://velporas.com/g/1", false}, {"file:///etc/passwd", false}}) {
    InfoFixture f({"a.jpg"});
    f.host.record = gallery_record(address);
    std::optional<Vec2> at = f.find(0, "Open on velporas.com");
    EXPECT_EQ(at.has_value(), opens) << address;
    if (!at) continue;
    f.click(0, *at);
    EXPECT_EQ(f.host.opened, std::vector<std::string>{address});
  }
}

TEST(InspectorInfo, ServicePartHiddenWhenSignedOutAndAskedToHide) {
  InfoFixture f({"a.jpg"});
  f.host.record = gallery_record("https://velporas.com/g/1");
  f.state.settings.extra["hideVelporasSignedOut"] = core::Json(true);
  EXPECT_FALSE(f.find(0, "Open on velporas.com"));
  f.host.signed_on = true;
  EXPECT_TRUE(f.find(0, "Open on velporas.com"));
}

TEST(InspectorInfo, MapButtonOpensThePositionAndRemoveAsksForTheSheet) {
  InfoFixture f({"a.jpg", "notes.txt"});
  f.state.library.projects[0].files[0].gps = core::GpsPosition{-33.8, 151.2};
  PrivateInfoStore store([](const std::string&) {
    return PrivateInfoOutcome{{{PrivacyCategory::serials, "body serial"}}, std::nullopt};
  });
  f.host.store = &store;
  f.frame(0);  // asks for the check
  for (int i = 0; i < 500 && store.result_count() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_EQ(store.result_count(), 1u);

  std::optional<Vec2> maps = f.find(0, "Show the place in your browser");
  ASSERT_TRUE(maps);
  f.click(0, *maps);
  ASSERT_EQ(f.host.opened.size(), 1u);
  EXPECT_TRUE(f.host.opened[0].ends_with("?api=1&query=-33.8,151.2")) << f.host.opened[0];

  std::optional<Vec2> remove = f.find(0, "Remove private info from this file or a copy of it");
  ASSERT_TRUE(remove);
  f.click(0, *remove);
  ASSERT_EQ(f.state.tool_requests.size(), 1u);
  EXPECT_EQ(f.state.tool_requests[0].sheet, "private-info");
  EXPECT_EQ(f.state.tool_requests[0].ids, std::vector<std::string>{f.file(0).id});

  // A document has no Private Info part and asks for no check.
  f.frame(1);
  EXPECT_EQ(store.result_count(), 1u);
  EXPECT_TRUE(store.waiting_keys().empty());
}

}  // namespace
}  // namespace fotarium::app::privacy
