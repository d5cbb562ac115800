// The look-around view's arithmetic and input on the window-less harness, its caption, the
// viewer-look command, and the test panorama as exiftool and ImageMagick read it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/state/app_state.h"
#include "app/ui/panorama/look.h"
#include "app/ui/panorama/make_360_photo.h"
#include "app/ui/panorama/panorama_view.h"
#include "app/ui/tests/ui_harness.h"
#include "platform/desktop/tests/stand_in_bus.h"
#include "testing/run_command.h"
#include "testing/temp_folder.h"

namespace fotarium::app::ui {
namespace {

using core::shell_quoted;
using kit::Rect;
using kit::Vec2;
using testing::UiHarness;

TEST(LookLabel, NamesTheDirectionAndTheWidthInWholeDegrees) {
  struct Case {
    LookAngles look;
    const char* label;
  } cases[] = {
      {{0, 0, 90}, "Looking ahead · 90° wide"},
      {{330, 10, 75}, "Looking 30° left · 75° wide"},
      {{359.5f, 0, 90}, "Looking ahead · 90° wide"},
      {{0.99f, 0, 90}, "Looking ahead · 90° wide"},
      {{181, 0, 90}, "Looking 179° left · 90° wide"},
      {{180, 0, 90}, "Looking 180° right · 90° wide"},
      {{42.5f, 0, 30.5f}, "Looking 42° right · 30° wide"},  // ties go to the even number
      {{43.5f, 0, 109.5f}, "Looking 44° right · 110° wide"},
      {{-30, 0, 150}, "Looking 30° left · 150° wide"},
  };
  for (const Case& c : cases) EXPECT_EQ(look_label(c.look), c.label) << c.look.yaw;
}

TEST(ViewerLook, ThreeNumbersSetThePendingLookAnythingElseIsTheUsage) {
  AppState state;
  pending_look_take();
  struct Case {
    const char* arguments;
    std::optional<LookAngles> look;
  } cases[] = {
      {"10 x 20 30", LookAngles{10, 20, 30}},  // words that are not numbers are skipped
      {"  -30\t0 150 ", LookAngles{-30, 0, 150}},  // kept as given: no clamping here
      {"1.5 +2 3e1", LookAngles{1.5f, 2, 30}},
      {"10 20", std::nullopt},
      {"1 2 3 4", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    auto done = viewer_look_command(state, c.arguments);
    EXPECT_EQ(done.has_value(), c.look.has_value()) << c.arguments;
    if (!done) {
      EXPECT_EQ(done.error(), "viewer-look <yaw> <pitch> <fov>");
    }
    EXPECT_EQ(pending_look_take(), c.look) << c.arguments;
  }
}

// The texture coordinate drawn nearest the view's centre.
Vec2 centre_uv(const LookAngles& look, const Rect& rect) {
  PanoramaMesh mesh = panorama_mesh(look, rect);
  Vec2 best(-1, -1);
  float best_distance = 1e30f;
  for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
    float dx = mesh.positions[i].x - rect.GetCenter().x, dy = mesh.positions[i].y - rect.GetCenter().y;
    if (dx * dx + dy * dy < best_distance) {
      best_distance = dx * dx + dy * dy;
      best = mesh.uvs[i];
    }
  }
  return best;
}

TEST(PanoramaMesh, TheViewDirectionPicksThePartOfThePhoto) {
  const Rect rect(0, 0, 800, 600);
  struct Case {
    LookAngles look;
    float u, v;
  } cases[] = {
      {{0, 0, 90}, 0.5f, 0.5f},      // straight ahead: the photo's middle
      {{90, 0, 90}, 0.75f, 0.5f},    // to the right: three quarters across
      {{270, 0, 90}, 0.25f, 0.5f},
      {{0, 60, 90}, 0.5f, 1.0f / 6},  // looking up: towards the top row
      {{0, -45, 60}, 0.5f, 0.75f},
  };
  for (const Case& c : cases) {
    Vec2 uv = centre_uv(c.look, rect);
    EXPECT_NEAR(uv.x, c.u, 1.0f / 96) << c.look.yaw << " " << c.look.pitch;
    EXPECT_NEAR(uv.y, c.v, 1.0f / 48) << c.look.yaw << " " << c.look.pitch;
  }
  // Behind (yaw 180) the seam: the left or the right edge.
  Vec2 behind = centre_uv({180, 0, 90}, rect);
  EXPECT_NEAR(std::min(behind.x, 1 - behind.x), 0, 1.0f / 96);
}

TEST(PanoramaMesh, OnlyWhatLiesInFrontIsDrawnAndNoTriangleSpansTheView) {
  const Rect rect(100, 50, 900, 650);
  for (LookAngles look : {LookAngles{0, 0, 90}, LookAngles{123, 89, 110}, LookAngles{300, -89, 30}}) {
    PanoramaMesh mesh = panorama_mesh(look, rect);
    EXPECT_LE(mesh.positions.size(), 49u * 97u);
    EXPECT_EQ(mesh.positions.size(), mesh.uvs.size());
    ASSERT_FALSE(mesh.indices.empty());
    EXPECT_LE(mesh.indices.size(), 2u * 48u * 96u * 3u);
    EXPECT_EQ(mesh.indices.size() % 3, 0u);
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
      float min_x = 1e30f, max_x = -1e30f;
      for (std::size_t k = 0; k < 3; ++k) {
        ASSERT_LT(mesh.indices[t + k], mesh.positions.size());
        min_x = std::min(min_x, mesh.positions[mesh.indices[t + k]].x);
        max_x = std::max(max_x, mesh.positions[mesh.indices[t + k]].x);
      }
      EXPECT_LE(max_x - min_x, 3 * 800.0f);
    }
  }
  // Straight ahead at 90°, the whole half sphere in front: half the points and more.
  EXPECT_GT(panorama_mesh({0, 0, 90}, rect).positions.size(), 49u * 97u * 2 / 5);
}

class PanoramaInput : public ::testing::Test {
 protected:
  void frame() {
    ui.frame([&](kit::Ui& u) { panorama_view(u, rect, ImTextureID{}, look, u.make_id("pano")); });
  }
  void drag_by(Vec2 d) {
    ui.move_to(Vec2(400, 300));
    frame();
    ui.press();
    frame();
    ui.move_to(Vec2(400 + d.x / 2, 300 + d.y / 2));
    frame();
    ui.move_to(Vec2(400 + d.x, 300 + d.y));
    frame();
    ui.release();
    frame();
  }
  void wheel(float lines, bool ctrl = false) {
    ui.move_to(Vec2(400, 300));
    frame();  // over the view first, as a pointer comes before it turns the wheel
    kit::WheelEvent w;
    w.delta = Vec2(0, lines);
    w.modifiers.ctrl = w.modifiers.command = ctrl;
    ui.wheel = {w};
    frame();
  }

  UiHarness ui;
  const Rect rect{0, 0, 800, 600};
  LookAngles look;
};

TEST_F(PanoramaInput, DraggingTurnsTheViewAgainstThePointerAndStopsAtThePoles) {
  const float a = panorama_degrees_per_point(800, 90);
  EXPECT_NEAR(a, std::atan(1.0f / 400) * 57.29578f, 1e-6);
  drag_by(Vec2(100, 0));
  EXPECT_NEAR(look.yaw, 360 - 100 * a, 1e-3) << "to the right turns the view left";
  EXPECT_NEAR(look.pitch, 0, 1e-6);
  drag_by(Vec2(-100, 40));
  EXPECT_NEAR(std::min(look.yaw, 360 - look.yaw), 0, 1e-3) << "a second drag from the same place is no double-click";
  EXPECT_NEAR(look.pitch, 40 * a, 1e-3);
  drag_by(Vec2(0, 5000));
  EXPECT_FLOAT_EQ(look.pitch, 89);
  drag_by(Vec2(0, -20000));
  EXPECT_FLOAT_EQ(look.pitch, -89);
}

TEST_F(PanoramaInput, TheWheelZoomsWithinItsBoundsAndADoubleClickResets) {
  wheel(1);
  EXPECT_NEAR(look.fov, 90 * std::exp(50.0f / -600), 1e-3) << "forward narrows";
  for (int i = 0; i < 40; ++i) wheel(1);
  EXPECT_FLOAT_EQ(look.fov, 30);
  for (int i = 0; i < 40; ++i) wheel(-1);
  EXPECT_FLOAT_EQ(look.fov, 110);
  look.fov = 90;
  wheel(1, true);
  EXPECT_NEAR(look.fov, 90 / std::exp(50.0f / 200), 1e-3) << "Ctrl+wheel zooms by its own factor";

  look = {200, 30, 50};
  ui.move_to(Vec2(300, 200));
  frame();
  for (int click = 0; click < 2; ++click) {
    ui.press();
    frame();
    ui.release();
    frame();
  }
  EXPECT_EQ(look, (LookAngles{0, 0, 90}));
}

TEST_F(PanoramaInput, APendingLookIsNormalisedOnTheNextFrameAndKeepsItsWidth) {
  look = {-30, 0, 150};
  frame();
  EXPECT_FLOAT_EQ(look.yaw, 330);
  EXPECT_FLOAT_EQ(look.fov, 150) << "only a zoom clamps the width";
  look.yaw = 725;
  frame();
  EXPECT_FLOAT_EQ(look.yaw, 5);
}

TEST(PanoramaPattern, QuartersOfLongitudeLinesAndADarkerLowerHalf) {
  media::RgbaImage pattern = panorama_test_pattern();
  ASSERT_EQ(pattern.width, 4096u);
  ASSERT_EQ(pattern.height, 2048u);
  auto at = [&](std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = &pattern.pixels[(std::size_t{y} * 4096 + x) * 4];
    return std::array<int, 4>{p[0], p[1], p[2], p[3]};
  };
  struct Case {
    std::uint32_t x, y;
    std::array<int, 4> rgba;
  } cases[] = {
      {100, 100, {200, 60, 60, 255}},    // behind, upper half: red
      {1000, 100, {60, 170, 80, 255}},   // left: green
      {2100, 100, {60, 90, 210, 255}},   // ahead: blue
      {3100, 100, {220, 190, 60, 255}},  // right: yellow
      {4000, 100, {200, 60, 60, 255}},   // behind again
      {2100, 1100, {30, 45, 105, 255}},  // lower half: each channel halved
      {3100, 1100, {110, 95, 30, 255}},
      {2100, 256 + 5, {255, 255, 255, 255}},  // a white row
      {2048 + 3, 700, {255, 255, 255, 255}},  // a white column
  };
  for (const Case& c : cases) EXPECT_EQ(at(c.x, c.y), c.rgba) << c.x << "," << c.y;
}

TEST(PanoramaXmp, ThePacketAndItsSegmentAfterTheJfifSegment) {
  EXPECT_EQ(panorama_xmp_packet(true).size(), 349u);
  EXPECT_EQ(panorama_xmp_packet(false).size(), 280u);
  // With JFIF: after the APP0 segment; without: right after the start marker.
  std::string jfif("\xFF\xD8\xFF\xE0\x00\x04\xAA\xBB\xFF\xD9", 10);
  std::string with = jpeg_with_xmp(jfif, "<p/>");
  EXPECT_EQ(with.substr(0, 8), jfif.substr(0, 8));
  EXPECT_EQ(with.substr(8, 4), std::string("\xFF\xE1\x00\x23", 4));  // 4 + 31 = 35
  EXPECT_EQ(with.substr(12, 29), std::string("http://ns.adobe.com/xap/1.0/\0", 29));
  EXPECT_EQ(with.substr(41), "<p/>" + jfif.substr(8));
  std::string bare("\xFF\xD8\xFF\xDB\x00\x04\xAA\xBB", 8);
  EXPECT_EQ(jpeg_with_xmp(bare, "<p/>").substr(2, 2), "\xFF\xE1");
}

constexpr const char* kGPano = "ProjectionType: equirectangular\nUsePanoramaViewer: True\n";

class MakePanorama : public ::testing::Test {
 protected:
  std::string run(const std::string& command) { return core::run_command(command + " 2>/dev/null").output; }
  AppState state;
  core::TempFolder folder;
};

TEST_F(MakePanorama, ExiftoolReadsTheGPanoAttributesAndFlipLeavesThemOut) {
  struct Case {
    const char* name;
    const char* second;
    const char* gpano;  // what exiftool lists of the GPano group
  } cases[] = {
      {"pano.jpg", "", kGPano},
      {"gpano.jpg", " gpano", kGPano},
      {"flipped.jpg", " flip", ""},
      {"no-extension", " other words", kGPano},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::path word = folder / c.name;
    ASSERT_TRUE(make_360_photo_command(state, word.string() + c.second));
    EXPECT_EQ(run("exiftool -s -s -XMP-GPano:all " + shell_quoted(word)), c.gpano);
    EXPECT_EQ(run("/usr/bin/identify -format '%m %wx%h' " + shell_quoted(word)), "JPEG 4096x2048");
    std::string bytes = platform::desktop::file_text(word);
    // The JFIF segment first, then the XMP segment.
    ASSERT_GT(bytes.size(), 400u);
    EXPECT_EQ(bytes.substr(2, 2), "\xFF\xE0");
    std::size_t app1 = 4 + (static_cast<unsigned char>(bytes[4]) << 8 | static_cast<unsigned char>(bytes[5]));
    std::string packet = panorama_xmp_packet(std::string(c.second) != " flip");
    EXPECT_EQ(bytes.substr(app1, 2), "\xFF\xE1");
    EXPECT_EQ((static_cast<unsigned char>(bytes[app1 + 2]) << 8 | static_cast<unsigned char>(bytes[app1 + 3])),
              static_cast<int>(packet.size() + 31));
    EXPECT_EQ(bytes.substr(app1 + 33, packet.size()), packet);
  }
  // No temporary picture stays behind.
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    EXPECT_EQ(entry.path().string().find("making"), std::string::npos) << entry.path();
  }
}

TEST_F(MakePanorama, FailuresAreTheUsageOrTheSystemsText) {
  auto none = make_360_photo_command(state, "   ");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "make-360-photo <file.jpg> [gpano|flip]");
  auto nowhere = make_360_photo_command(state, (folder / "missing" / "pano.jpg").string());
  ASSERT_FALSE(nowhere);
  EXPECT_FALSE(nowhere.error().empty());
  EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

}  // namespace
}  // namespace fotarium::app::ui
