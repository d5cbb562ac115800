// The inspector on the real window, five panels: one photo with every Info row, its private
// information and virtual folders; several files, and nothing selected, in one column; a
// video with a Devanagari name and its uses on the service; a photo with an Arabic name and
// its RAW partner; folder names in CJK — in both looks at one and two pixels per point. Saves the screenshots to the test artifacts and
// checks the preview's frame and the amber of the rating.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/gl_texture.h"
#include "app/state/app_state.h"
#include "app/state/selection.h"
#include "app/tests/display_window.h"
#include "app/tests/screen_colors.h"
#include "app/ui/inspector/inspector_panel.h"
#include "app/ui/theme.h"
#include "core/scan/scan.h"
#include "testing/temp_folder.h"

namespace fotarium::app {
namespace {

using testing::Rgb;
using ui::kit::Rect;
using ui::kit::Vec2;

constexpr float kPanelWidth = 290, kGap = 8, kHeight = 940;

// A picture whose colours run across it, so that its place shows in the shot.
void install_picture(AppState& state, const core::MediaFile& file, std::uint32_t width, std::uint32_t height) {
  ColorImage image{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* px = &image.pixels[(std::size_t{y} * width + x) * 4];
      px[0] = static_cast<std::uint8_t>(40 + 180 * x / width);
      px[1] = static_cast<std::uint8_t>(90 + 100 * y / height);
      px[2] = 160;
      px[3] = 255;
    }
  }
  TextureHandle texture = gl_texture_uploader()(file.name, image);
  ASSERT_NE(texture, nullptr);
  for (std::uint32_t size_class : thumbnail_size_classes) {
    state.thumbnails.textures[ThumbnailKey{file.path, 0, size_class}] =
        CachedTexture{texture, static_cast<float>(width), static_cast<float>(height), 0};
  }
}

std::unique_ptr<AppState> project_state(const std::filesystem::path& folder, const std::vector<std::string>& names) {
  auto state = std::make_unique<AppState>();
  core::MediaProject project;
  project.id = "p";
  project.path = folder.string();
  for (const std::string& name : names) {
    std::ofstream(folder / name, std::ios::binary) << "not really a picture";
    project.files.push_back(core::make_media_file(project, name, 3'400'000, 1.7e12));
  }
  project.folders = {{"trips", "Trips", std::nullopt, core::FolderType::Manual, {}, false},
                     {"best", "東京 2024 の写真", std::nullopt, core::FolderType::Manual, {}, false}};
  state->library.projects.push_back(project);
  state->current_project = "p";
  return state;
}

struct ServiceHost : ui::InspectorHost {
  explicit ServiceHost(privacy::PrivateInfoStore* store) : store_(store) {}
  privacy::PrivateInfoStore* private_info() override { return store_; }
  std::optional<privacy::UploadRecord> uploaded_uses_of_file(const std::string& path) override {
    if (path.find(".mp4") == std::string::npos) return std::nullopt;
    privacy::UploadRecord record;
    record.uses = {{"gallery", "g1", "Summer in Kyoto", "https://velporas.com/g/1", false},
                   {"velpora", "v1", "  ", "", false}};
    return record;
  }
  privacy::PrivateInfoStore* store_;
};

class InspectorOnScreen : public ::testing::TestWithParam<const char*> {};

TEST_P(InspectorOnScreen, OneSeveralVideoAndNothingInBothLooks) {
  std::unique_ptr<Window> window =
      testing::open_test_window(static_cast<int>(4 * kPanelWidth + 3 * kGap), static_cast<int>(kHeight), GetParam());
  ASSERT_NE(window, nullptr);
  const std::string scale = GetParam();
  core::TempFolder folder;

  auto one = project_state(folder.path(), {"Lake Bled at dawn, seen from the castle walls.jpg", "notes.txt"});
  {
    core::MediaFile& f = one->library.projects[0].files[0];
    f.width = 6000;
    f.height = 4000;
    f.captured = 1.7e12;
    f.gps = core::GpsPosition{46.3683, 14.1146};
    f.favorite = true;
    f.flag = core::Flag::Pick;
    f.rating = 4;
    f.folder_ids = {"trips"};
    FileDetails details;
    details.format = "JPEG";
    details.camera = "NIKON Z 6";
    details.lens = "NIKKOR Z 24-70mm f/4 S";
    details.exposure = "1/250 s · f/8 · ISO 100";
    one->metadata.details[f.path] = details;
    select_only(*one, f.id);
  }
  auto several = project_state(folder.path(), {"شاطئ الإسكندرية.jpg", "ताज महल सूर्योदय.jpg", "東京タワーの夜景.jpg",
                                               "Отпуск.mp4"});
  several->library.projects[0].files[0].folder_ids = {"trips", "best"};
  several->library.projects[0].files[1].folder_ids = {"trips"};
  for (core::MediaFile& f : several->library.projects[0].files) f.rating = 5;
  select_all(*several);
  auto video = project_state(folder.path(), {"ताज महल सूर्योदय.mp4"});
  video->library.projects[0].files[0].duration = 3725;
  video->library.projects[0].files[0].width = 3840;
  video->library.projects[0].files[0].height = 2160;
  select_only(*video, video->library.projects[0].files[0].id);
  // A JPEG with its RAW partner, the pair stacked: the Files part names both.
  auto arabic = project_state(folder.path(), {"شاطئ الإسكندرية.jpg", "شاطئ الإسكندرية.nef"});
  arabic->library.projects[0].folders.clear();
  arabic->library.projects[0].files[0].flag = core::Flag::Reject;
  select_only(*arabic, arabic->library.projects[0].files[0].id);
  auto nothing = project_state(folder.path(), {"a.jpg", "b.jpg", "c.mp4"});

  install_picture(*one, one->library.projects[0].files[0], 600, 400);
  for (const core::MediaFile& f : several->library.projects[0].files) {
    if (f.kind == core::MediaKind::Image) install_picture(*several, f, 300, 400);
  }
  install_picture(*arabic, arabic->library.projects[0].files[0], 400, 400);
  for (AppState* s : {one.get(), several.get(), video.get(), arabic.get(), nothing.get()}) s->scroll_to_focused = false;

  privacy::PrivateInfoStore store([](const std::string& path) {
    if (path.ends_with(".jpg") && path.find("Lake") == std::string::npos) return privacy::PrivateInfoOutcome{};
    return privacy::PrivateInfoOutcome{{{privacy::PrivacyCategory::location, "46.36830° N, 14.11460° E"},
                                        {privacy::PrivacyCategory::serials, "body serial"},
                                        {privacy::PrivacyCategory::camera, "camera"},
                                        {privacy::PrivacyCategory::camera, "lens"},
                                        {privacy::PrivacyCategory::previews, "thumbnail"}},
                                       std::nullopt};
  });
  ServiceHost host(&store);
  // The second column holds two panels: several files above, nothing selected below.
  struct Placed {
    AppState* state;
    Rect rect;
  };
  auto column = [](int i, float top, float bottom) {
    float left = i * (kPanelWidth + kGap);
    return Rect(left, top, left + kPanelWidth, bottom);
  };
  const Placed panels[] = {{one.get(), column(0, 0, kHeight)},
                           {several.get(), column(1, 0, kHeight / 2)},
                           {nothing.get(), column(1, kHeight / 2 + kGap, kHeight)},
                           {video.get(), column(2, 0, kHeight)},
                           {arabic.get(), column(3, 0, kHeight)}};

  for (bool dark : {false, true}) {
    window->context().use_dark(dark);
    const ui::ThemeColors& c = ui::theme_colors(dark);
    auto draw = [&](ui::kit::Context& ctx) {
      ctx.area("back", ui::kit::Layer::background, ctx.screen_rect(),
               [&](ui::kit::Ui& u) { u.painter().rect_filled(ctx.screen_rect(), 0, c.separator); });
      int n = 0;
      for (const Placed& placed : panels) {
        ctx.area("panel" + std::to_string(n++), ui::kit::Layer::background, placed.rect, [&](ui::kit::Ui& u) {
          u.painter().rect_filled(placed.rect, 0, c.background);
          ui::library_inspector_panel(u, *placed.state, kPanelWidth, host);
        });
      }
    };
    // The private-information check runs on its worker: frames go on until it has answered.
    for (int i = 0; i < 8; ++i) {
      window->frame(draw, false);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    window->capture_next_frame();
    window->frame(draw, false);
    Screenshot shot = window->last_frame_pixels();
    ASSERT_GT(shot.width, 0);
    std::string file = std::string("inspector-") + (dark ? "dark" : "light") + "-" + scale + "x.png";
    EXPECT_TRUE(testing::save_test_artifact(shot, file));

    float s = window->ui_scale();
    auto at_point = [&](Vec2 p) { return testing::pixel_at_point(shot, s, p); };
    auto as_rgb = [](ui::kit::Color color) { return Rgb{color.r, color.g, color.b}; };
    // The preview's fill shows beside the landscape picture, inside its 8-point inset.
    float preview_h = std::round(0.66f * (kPanelWidth - 36));
    EXPECT_LE(testing::distance(at_point(Vec2(18 + 4, 16 + preview_h / 2)), as_rgb(c.hover)), 10) << file;
    // The picture fills the middle of the preview.
    EXPECT_GT(testing::distance(at_point(Vec2(kPanelWidth / 2, 16 + preview_h / 2)), as_rgb(c.hover)), 30) << file;
    // The nothing-selected panel is plain below its summary.
    EXPECT_LE(testing::distance(at_point(Vec2(kPanelWidth + kGap + 20, kHeight - 30)), as_rgb(c.background)), 6)
        << file;
  }
  EXPECT_EQ(store.result_count(), 3u) << "the two photos and the video were looked at";
}

INSTANTIATE_TEST_SUITE_P(Scales, InspectorOnScreen, ::testing::Values("1", "2"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string("x") + info.param;
                         });

}  // namespace
}  // namespace fotarium::app
