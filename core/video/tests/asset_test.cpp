#include "core/video/asset.h"

#include <gtest/gtest.h>

#include "core/video/json_forms.h"

namespace fotarium::core::video {
namespace {

std::string round_trip(const char* text) {
  std::optional<EditAsset> asset = asset_from_json(*parse_json(text));
  EXPECT_TRUE(asset) << text;
  return asset ? json_compact_text(asset_to_json(*asset)) : "";
}

TEST(AssetJson, AllSixteenKeysAlwaysWritten) {
  EXPECT_EQ(round_trip(R"({"id":"a"})"),
            R"({"audio":"","codec":"","duration":0,"extension":"","fps":0,"height":0,"id":"a","modified":0,"name":"",)"
            R"("path":"","signature":"","size":0,"startTime":0,"streams":0,"videoStream":0,"width":0})");
}

TEST(AssetJson, NumbersTakeTheirFieldsForm) {
  std::optional<EditAsset> asset = asset_from_json(*parse_json(
      R"({"id":"a","width":1920.7,"size":-5,"videoStream":1.0,"height":1e30,"streams":"2","duration":12.0,"fps":29.97})"));
  ASSERT_TRUE(asset);
  EXPECT_EQ(asset->width, 1920);
  EXPECT_EQ(asset->size, -5);
  EXPECT_EQ(asset->video_stream, 0);
  EXPECT_EQ(asset->height, INT64_MAX);
  EXPECT_EQ(asset->streams, 0);
  EXPECT_EQ(asset_from_json(*parse_json(R"({"id":"a","videoStream":-1})"))->video_stream, -1);
  std::string written = json_compact_text(asset_to_json(*asset));
  EXPECT_NE(written.find(R"("duration":12,)"), std::string::npos);
  EXPECT_NE(written.find(R"("fps":29.97,)"), std::string::npos);
  for (const char* refused : {R"({"name":"x"})", R"("a")", R"({"id":1})"}) {
    EXPECT_FALSE(asset_from_json(*parse_json(refused))) << refused;
  }
}

TEST(AssetJson, DerivedAndKeptKeys) {
  EXPECT_EQ(round_trip(R"({"id":"a","derived":null})").find("derived"), std::string::npos);
  EXPECT_NE(round_trip(R"({"id":"a","derived":{"odd":[1]}})").find(R"("derived":{"odd":[1]})"), std::string::npos);
  // A kept key never replaces one of the known ones.
  std::optional<EditAsset> asset = asset_from_json(*parse_json(R"({"id":"a","later":1})"));
  asset->extra.emplace("path", "kept");
  std::string written = json_compact_text(asset_to_json(*asset));
  EXPECT_NE(written.find(R"("later":1)"), std::string::npos);
  EXPECT_NE(written.find(R"("path":"")"), std::string::npos);
}

TEST(DerivedSource, ReadsAndWritesItsFiveKeys) {
  Json stored = *parse_json(R"({"kind":"reverse","sourceId":"a1","from":2,"to":5.5,"note":true})");
  std::optional<DerivedSource> derived = derived_from_json(&stored);
  ASSERT_TRUE(derived);
  EXPECT_FALSE(derived->filter);
  EXPECT_EQ(json_compact_text(derived_to_json(*derived)), R"({"from":2,"kind":"reverse","note":true,"sourceId":"a1","to":5.5})");
  for (const char* none : {R"({"sourceId":"a1"})", R"({"kind":7})", "null"}) {
    Json value = *parse_json(none);
    EXPECT_FALSE(derived_from_json(&value)) << none;
  }
  Json from_text = *parse_json(R"({"kind":"audio","from":"2","filter":"null"})");
  EXPECT_EQ(derived_from_json(&from_text)->from, 0);
  // The description's own kind wins over a kept "kind".
  DerivedSource own{"audio", "a", 0, 1, std::string("{}"), JsonObject{{"kind", Json("kept")}}};
  EXPECT_EQ(json_compact_text(derived_to_json(own)), R"({"filter":"{}","from":0,"kind":"audio","sourceId":"a","to":1})");
}

}  // namespace
}  // namespace fotarium::core::video
