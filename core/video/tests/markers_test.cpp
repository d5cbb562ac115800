#include "core/video/markers.h"

#include <gtest/gtest.h>

#include "core/video/json_forms.h"

namespace fotarium::core::video {
namespace {

std::string round_trip(const char* text) {
  std::optional<EditMarker> marker = marker_from_json(*parse_json(text));
  EXPECT_TRUE(marker) << text;
  return marker ? json_compact_text(marker_to_json(*marker)) : "";
}

TEST(MarkerJson, WritesOnlyWhatDiffersFromTheDefaults) {
  struct Case {
    const char* stored;
    const char* written;
  };
  const Case cases[] = {
      {R"({"id":"m","name":"x","at":1})", R"({"at":1,"id":"m","name":"x"})"},
      {R"({"id":"m","at":1,"future":{"k":1}})", R"({"at":1,"future":{"k":1},"id":"m","name":""})"},
      {R"({"id":"m","at":12.5,"color":"red","kind":"todo","name":""})",
       R"({"at":12.5,"color":"red","id":"m","kind":"todo","name":""})"},
      {R"({"id":"m","at":1,"length":0})", R"({"at":1,"id":"m","name":""})"},
      {R"({"id":"m","at":1,"length":-2})", R"({"at":1,"id":"m","name":""})"},
      {R"({"id":"m","at":1,"length":2.5})", R"({"at":1,"id":"m","length":2.5,"name":""})"},
      {R"({"id":"m","at":1,"kind":""})", R"({"at":1,"id":"m","kind":"","name":""})"},
      {R"({"id":"m","at":1,"done":"yes","note":7,"anchor":3})", R"({"at":1,"id":"m","name":""})"},
      {R"({"id":"m","at":2,"done":true,"note":"n","anchor":"c","color":"Blue","kind":"chapter"})",
       R"({"anchor":"c","at":2,"color":"Blue","done":true,"id":"m","kind":"chapter","name":"","note":"n"})"},
  };
  for (const Case& c : cases) EXPECT_EQ(round_trip(c.stored), c.written) << c.stored;
  for (const char* refused : {R"({"id":"m","at":"1"})", R"({"at":1})", R"({"id":7,"at":1})", "[]"}) {
    EXPECT_FALSE(marker_from_json(*parse_json(refused))) << refused;
  }
}

TEST(MarkerNew, AFreshMarkerWritesItsThreeMembers) {
  EditMarker marker = marker_new("", "todo", std::string("c1"), 2);
  EXPECT_EQ(marker.id.size(), 36u);
  EXPECT_EQ(json_compact_text(marker_to_json(marker)),
            R"({"anchor":"c1","at":2,"id":")" + marker.id + R"(","kind":"todo","name":""})");
  EXPECT_NE(marker_new("", "standard", std::nullopt, 0).id, marker.id);
}

TEST(MarkerDisplay, NamesLabelsAndColours) {
  EditMarker marker;
  marker.name = "   ";
  EXPECT_EQ(marker_display_name(marker), "Marker");
  marker.kind = "todo";
  EXPECT_EQ(marker_display_name(marker), "To-Do");
  marker.kind = "chapter";
  marker.name = "\u2003";  // an em space is white space too
  EXPECT_EQ(marker_display_name(marker), "Chapter");
  marker.name = " a ";
  EXPECT_EQ(marker_display_name(marker), " a ");
  marker.kind = "";
  marker.name = "";
  EXPECT_EQ(marker_display_name(marker), "Marker");

  marker.color = "Blue";
  EXPECT_EQ(marker_color_rgb(marker), (MarkerRgb{64, 140, 255}));
  marker.color = "purple";
  EXPECT_EQ(marker_color_rgb(marker), (MarkerRgb{173, 107, 242}));
}

}  // namespace
}  // namespace fotarium::core::video
