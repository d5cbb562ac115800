#include "app/ui/grid/grid_tile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/state/thumbnails.h"
#include "app/ui/job_cards.h"
#include "core/persist/json.h"
#include "testing/run_command.h"

namespace fotarium::app::ui {
namespace {

core::MediaFile file_of(core::MediaKind kind) {
  core::MediaFile f;
  f.id = "f";
  f.path = "/p/a.jpg";
  f.kind = kind;
  return f;
}

TEST(GridTile, VideoLengthsAndTheCornerBadge) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::optional<double> duration;
    std::optional<std::string> text;
  } cases[] = {{59.6, "0:59"}, {3725, "1:02:05"}, {3599.9, "59:59"}, {3600, "1:00:00"}, {0.5, "0:00"},
               {std::nullopt, std::nullopt}, {0, std::nullopt}, {-3, std::nullopt}, {std::nan(""), std::nullopt},
               {inf, "0:00"}};
  for (const Case& c : cases) EXPECT_EQ(video_length_text(c.duration), c.text) << c.duration.value_or(-99);

  core::MediaFile video = file_of(core::MediaKind::Video);
  video.duration = 59.6;
  EXPECT_EQ(tile_corner_badge(video, false), (CornerBadge{"0:59", 27}));
  video.duration.reset();
  EXPECT_EQ(tile_corner_badge(video, true), (CornerBadge{"Video", no_icon}));
  core::MediaFile photo = file_of(core::MediaKind::Image);
  photo.panorama = true;
  EXPECT_EQ(tile_corner_badge(photo, true), (CornerBadge{"RAW+JPEG", no_icon})) << "a 360° pair shows the pair only";
  EXPECT_EQ(tile_corner_badge(photo, false), (CornerBadge{"360°", 59}));
  photo.panorama = false;
  EXPECT_EQ(tile_corner_badge(photo, false), std::nullopt);
}

TEST(GridTile, BottomLeftBadgesComeInTheirOrder) {
  core::MediaFile photo = file_of(core::MediaKind::Image);
  photo.flag = core::Flag::Reject;
  photo.rating = 3;
  TileFacts facts;
  facts.blurry = true;
  facts.conversion_label = "LOG";
  using B = TileBadge;
  EXPECT_EQ(tile_badges(photo, facts), (std::vector<B>{B::flag, B::rating, B::blurry}))
      << "a conversion label is for videos only";
  core::MediaFile video = file_of(core::MediaKind::Video);
  EXPECT_EQ(tile_badges(video, facts), (std::vector<B>{B::blurry, B::conversion}));
  EXPECT_TRUE(tile_badges(video, {}).empty());
  photo.rating = 0;  // a stored 0 still shows its (empty) badge
  EXPECT_EQ(tile_badges(photo, {}), (std::vector<B>{B::flag, B::rating}));
}

TEST(GridTile, PlaceholderLabelsVeilsAndBadgePlaces) {
  for (const char* ext : {"jpeg", ".jpeg", "..jpeg", ".JpEg"}) EXPECT_EQ(placeholder_label(ext), "JPEG") << ext;
  EXPECT_EQ(placeholder_label(""), "");
  EXPECT_EQ(placeholder_label("."), "");
  EXPECT_EQ(reject_veil(kit::rgb(31, 31, 31)), kit::rgba(17, 17, 17, 140));
  EXPECT_EQ(reject_veil(kit::rgb(255, 255, 255)), kit::rgba(140, 140, 140, 140));
  EXPECT_EQ(upload_badge_center(Vec2(100, 50), true).x, 144);
  EXPECT_EQ(upload_badge_center(Vec2(100, 50), false).x, 116);
  EXPECT_EQ(upload_badge_center(Vec2(100, 50), false).y, 66);
}

TEST(GridTile, PicturesAreCroppedToCoverTheTileAtTheSizeClassItNeeds) {
  struct Case {
    Vec2 texture, area, uv0, uv1;
  } cases[] = {
      {{400, 300}, {200, 125}, {0, 0.0833333f}, {1, 0.9166667f}},
      {{300, 400}, {200, 125}, {0, 0.265625f}, {1, 0.734375f}},
      {{1600, 500}, {200, 125}, {0.25f, 0}, {0.75f, 1}},
      {{0, 300}, {200, 125}, {0, 0}, {1, 1}},
      {{400, 300}, {200, 0}, {0, 0}, {1, 1}},
  };
  for (const Case& c : cases) {
    auto [uv0, uv1] = thumbnail_crop_uv(c.texture, c.area);
    EXPECT_NEAR(uv0.x, c.uv0.x, 1e-4);
    EXPECT_NEAR(uv0.y, c.uv0.y, 1e-4);
    EXPECT_NEAR(uv1.x, c.uv1.x, 1e-4);
    EXPECT_NEAR(uv1.y, c.uv1.y, 1e-4);
  }
  // A tile 200 wide and 125 high wants max(w, h) × the pixel density.
  EXPECT_EQ(thumbnail_size_class(200 * 1.5f), 512u);
  EXPECT_EQ(thumbnail_size_class(200 * 1.0f), 256u);
}

TEST(GridTile, TheUploadedTileRegistryKeepsOneFrameAndAnswersForTwoMore) {
  UploadedTileRegistry registry;
  registry.add(10, Rect(0, 0, 100, 100), "/p/old.jpg");
  registry.add(11, Rect(0, 0, 50, 50), "/p/a.jpg");
  EXPECT_EQ(registry.at(Vec2(10, 10), 11), "/p/a.jpg");
  EXPECT_EQ(registry.at(Vec2(80, 80), 11), std::nullopt) << "the older frame's entry was emptied";
  EXPECT_EQ(registry.at(Vec2(10, 10), 13), "/p/a.jpg");
  EXPECT_EQ(registry.at(Vec2(10, 10), 14), std::nullopt);
}

// The edit hash against Python: with PYTHONHASHSEED=0, hash() of bytes is SipHash-1-3
// with both keys 0. The hash covers the recipe as the program writes it and a 0xFF byte.
TEST(EditHash, AgreesWithPythonOverTheRecipeTextAndAClosingFFByte) {
  std::vector<std::string> recipes = {
      R"({"exposure":0.5})",
      R"({"exposure":0.6})",
      R"({"contrast":50,"crop":{"h":0.5,"w":0.75,"x":0.1,"y":0.2},"exposure":-0.25})",
      R"({"contrast":12,"note":"Été à Paris — \"quoted\"","rotation":90})",
  };
  std::vector<std::string> texts;
  std::vector<std::uint64_t> ours;
  for (const std::string& recipe : recipes) {
    core::MediaFile file = file_of(core::MediaKind::Image);
    auto parsed = core::parse_json(recipe);
    ASSERT_TRUE(parsed) << recipe;
    file.image_edit = *parsed;
    texts.push_back(core::json_to_compact_text(*parsed) + "\xff");
    ours.push_back(edit_recipe_hash(file));
  }
  texts.push_back("abc\xff");
  std::string hex_lines;
  for (const std::string& text : texts) {
    if (!hex_lines.empty()) hex_lines += "\\n";
    for (unsigned char ch : text) {
      char digits[3];
      std::snprintf(digits, sizeof digits, "%02x", ch);
      hex_lines += digits;
    }
  }
  std::string program =
      "import sys\nfor line in sys.stdin.buffer.read().split(b'\\n'):\n"
      "    print((hash(bytes.fromhex(line.decode())) & (2**64-1)) | 1)\n";
  auto python = core::command_output("printf '" + hex_lines + "' | PYTHONHASHSEED=0 python3 -c " +
                                     core::shell_quoted(program));
  ASSERT_TRUE(python);
  std::vector<std::string> expected = core::lines_of(*python);
  ASSERT_EQ(expected.size(), texts.size());
  for (std::size_t i = 0; i < ours.size(); ++i) {
    EXPECT_EQ(std::to_string(ours[i]), expected[i]) << recipes[i];
    EXPECT_EQ(ours[i] & 1, 1u) << recipes[i];
  }
  EXPECT_EQ(expected.back(), std::to_string(0xEF09E0F4895A251Dull));
  EXPECT_NE(ours[0], ours[1]) << "a recipe differing in one value";

  core::MediaFile plain = file_of(core::MediaKind::Image);
  EXPECT_EQ(edit_recipe_hash(plain), 0u);
  plain.image_edit = core::parse_json(R"({"exposure":0})").value();
  EXPECT_EQ(edit_recipe_hash(plain), 0u) << "a recipe at its defaults changes nothing";
  core::MediaFile twin = file_of(core::MediaKind::Image);
  twin.path = "/elsewhere/b.jpg";
  twin.image_edit = core::parse_json(recipes[2]).value();
  EXPECT_EQ(edit_recipe_hash(twin), ours[2]) << "equal recipes, equal numbers";
}

}  // namespace
}  // namespace fotarium::app::ui
