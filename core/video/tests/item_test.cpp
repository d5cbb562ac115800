#include "core/video/item.h"

#include <gtest/gtest.h>

namespace fotarium::core::video {
namespace {

EditItem read(const char* text) {
  std::optional<EditItem> item = item_from_json(*parse_json(text));
  EXPECT_TRUE(item) << text;
  return item.value_or(EditItem{});
}

std::string round_trip(const char* text) { return json_compact_text(item_to_json(read(text))); }

TEST(ItemJson, RoundTripsEveryPartAndKeepsUnknownKeys) {
  const char* text =
      R"({"anchor":"c1","assetId":"a","at":1.5,"audio":{"link":"c1"},"beats":[0.5,1,2],"curve":[{"at":0,"speed":1},{"at":1,"speed":3}],)"
      R"("effects":[{"id":"x","kind":"mono"}],"grade":{"recipe":{"tint":4}},"graphic":{},"id":"i1","in":2,"kind":"caption",)"
      R"("lane":-3,"later":[1],"layer":{"blend":"screen"},"out":7.25,"params":{"scale":{"keys":[{"t":0,"v":2}]}},)"
      R"("pattern":"Bullet Time","speed":1.5,"style":{},"text":"","words":[]})";
  EXPECT_EQ(round_trip(text), json_compact_text(*parse_json(text)));
}

TEST(ItemJson, DefaultsAndLenientReading) {
  EXPECT_EQ(round_trip(R"({"id":"i1","anchor":"c1"})"),
            R"({"anchor":"c1","at":0,"id":"i1","in":0,"kind":"video","lane":1,"out":0})");
  struct Case {
    const char* stored;
    std::int64_t lane;
  };
  for (Case c : {Case{R"({"id":"i","anchor":"c","lane":-2})", -2}, Case{R"({"id":"i","anchor":"c","lane":2.0})", 1},
                 Case{R"({"id":"i","anchor":"c","lane":18446744073709551615})", 1},
                 Case{R"({"id":"i","anchor":"c","lane":"3"})", 1}}) {
    EXPECT_EQ(read(c.stored).lane, c.lane) << c.stored;
  }
  // An item's speed must be above 0 (a clip's is stored as read).
  EXPECT_FALSE(read(R"({"id":"i","anchor":"c","speed":0})").speed);
  EXPECT_FALSE(read(R"({"id":"i","anchor":"c","speed":-2})").speed);
  EXPECT_EQ(read(R"({"id":"i","anchor":"c","beats":[3,1,2]})").beats, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(round_trip(R"({"id":"i","anchor":"c","beats":[]})"),
            R"({"anchor":"c","at":0,"id":"i","in":0,"kind":"video","lane":1,"out":0})");
  EXPECT_FALSE(read(R"({"id":"i","anchor":"c","words":[1,"two"]})").words);
  EXPECT_EQ(round_trip(R"({"id":"i","anchor":"c","grade":{},"style":{}})"),
            R"({"anchor":"c","at":0,"id":"i","in":0,"kind":"video","lane":1,"out":0,"style":{}})");
  for (const char* refused : {R"({"anchor":"c"})", R"({"id":"i"})", R"({"id":"i","anchor":5})", "7"}) {
    EXPECT_FALSE(item_from_json(*parse_json(refused))) << refused;
  }
}

TEST(ItemKind, OnlyTheSixKindsExactly) {
  EditItem item;
  for (const char* kind : {"video", "audio", "title", "caption", "graphic", "adjustment"}) {
    item.kind = kind;
    EXPECT_TRUE(item_kind(item)) << kind;
  }
  for (const char* kind : {"Video", "sticker", ""}) {
    item.kind = kind;
    EXPECT_FALSE(item_kind(item)) << kind;
  }
}

TEST(GraphicNew, ShapesTakeTheirAspectAndALineAWhiteStroke) {
  Graphic line = graphic_new("shape", "line");
  EXPECT_EQ(line.aspect, 8);
  EXPECT_EQ(line.stroke_width, 0.25);
  EXPECT_EQ(line.stroke, "#FFFFFFFF");
  EXPECT_EQ(graphic_new("shape", "bubble").aspect, 1.5);
  Graphic other = graphic_new("shape", "hexagon");
  EXPECT_EQ(other.aspect, 1);
  EXPECT_EQ(other.stroke, "#000000FF");
  Graphic emoji = graphic_new("emoji", "\U0001F600");
  EXPECT_EQ(json_compact_text(graphic_to_json(emoji)), "{\"kind\":\"emoji\",\"value\":\"\U0001F600\"}");
  EXPECT_EQ(json_compact_text(graphic_to_json(graphic_new("shape", "star"))),
            R"({"amount":0.5,"aspect":1,"corner":0.15,"fill":"#FFFFFFFF","kind":"shape","stroke":"#000000FF","strokeWidth":0,"value":"star"})");
}

TEST(CaptionStyleDefault, ChangesOnlyTheCaptionFields) {
  TextStyle style = caption_style_default();
  EXPECT_EQ(json_compact_text(text_style_to_json(style)),
            R"({"alignment":"center","anchorX":0.5,"anchorY":0.06,"animateIn":"none","animateOut":"none","animation":0.4,)"
            R"("box":true,"boxColor":"#000000B3","color":"#FFFFFFFF","font":"","shadow":false,"size":44,"template":"caption",)"
            R"("vertical":"bottom","weight":"medium","width":0.84})");
  // Read back over the default style, it is the same record.
  Json written = text_style_to_json(style);
  EXPECT_EQ(text_style_from_json(&written), style);
}

}  // namespace
}  // namespace fotarium::core::video
