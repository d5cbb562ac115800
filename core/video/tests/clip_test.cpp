#include "core/video/clip.h"

#include <gtest/gtest.h>

namespace fotarium::core::video {
namespace {

Clip read(const char* text) {
  std::optional<Clip> clip = clip_from_json(*parse_json(text));
  EXPECT_TRUE(clip) << text;
  return clip.value_or(Clip{});
}

std::string round_trip(const char* text) { return json_compact_text(clip_to_json(read(text))); }

TEST(ClipJson, RoundTripsEveryPartAndKeepsUnknownKeys) {
  const char* texts[] = {
      R"({"assetId":"a","id":"c","in":0,"out":4})",
      R"({"assetId":"a","id":"c","in":1.5,"out":9,"speed":2})",
      R"({"assetId":"a","id":"c","in":0,"out":10,"curve":[{"at":0,"speed":1},{"at":1,"speed":2.5}],"pattern":"Ramp"})",
      R"({"assetId":"a","id":"c","in":0,"out":1,"curve":[]})",
      R"({"angle":"","assetId":"a","audio":{"fadeIn":1},"effects":[{"id":"e","kind":"blur"}],"grade":{"recipe":{"exposure":1}},)"
      R"("id":"c","in":0,"layer":false,"out":3,"params":{"opacity":0.5,"x":{"keys":[{"i":"bounce","t":0,"v":0},{"t":1,"v":1}]}},)"
      R"("transitionIn":{"duration":0.5,"kind":"crossDissolve"},"zlater":{"n":[1,null]},"Upper":null})",
  };
  for (const char* text : texts) {
    std::string written = round_trip(text);
    EXPECT_EQ(written, json_compact_text(*parse_json(text))) << text;
    EXPECT_EQ(json_compact_text(clip_to_json(read(written.c_str()))), written);
  }
}

TEST(ClipJson, RefusesRecordsWithoutTheirIdentity) {
  const char* refused[] = {
      "[]", R"({"assetId":"a","in":0,"out":1})", R"({"id":"c","in":0,"out":1})", R"({"id":1,"assetId":"a","in":0,"out":1})",
      R"({"id":"c","assetId":"a","out":1})", R"({"id":"c","assetId":"a","in":"0","out":1})", R"({"id":"c","assetId":"a","in":0})",
  };
  for (const char* text : refused) EXPECT_FALSE(clip_from_json(*parse_json(text))) << text;
}

TEST(ClipJson, LenientReadingDropsBadValuesWithoutKeepingThem) {
  struct Case {
    const char* stored;
    const char* written;
  };
  const Case cases[] = {
      // Whole numbers come back as integers.
      {R"({"id":"c","assetId":"a","in":2.0,"out":2.5})", R"({"assetId":"a","id":"c","in":2,"out":2.5})"},
      // Speeds are kept as read, a text speed is lost.
      {R"({"id":"c","assetId":"a","in":0,"out":1,"speed":0})", R"({"assetId":"a","id":"c","in":0,"out":1,"speed":0})"},
      {R"({"id":"c","assetId":"a","in":0,"out":1,"speed":-1})", R"({"assetId":"a","id":"c","in":0,"out":1,"speed":-1})"},
      {R"({"id":"c","assetId":"a","in":0,"out":1,"speed":"2"})", R"({"assetId":"a","id":"c","in":0,"out":1})"},
      // One bad curve point loses the whole curve.
      {R"({"id":"c","assetId":"a","in":0,"out":1,"curve":[{"at":0,"speed":1},{"at":1}]})",
       R"({"assetId":"a","id":"c","in":0,"out":1})"},
      {R"({"id":"c","assetId":"a","in":0,"out":1,"pattern":3})", R"({"assetId":"a","id":"c","in":0,"out":1})"},
      // Parts that are null or empty are not written.
      {R"({"id":"c","assetId":"a","in":0,"out":1,"audio":null,"grade":{},"effects":[]})",
       R"({"assetId":"a","id":"c","in":0,"out":1})"},
      // A params entry the keyframe reader refuses goes; the others stay.
      {R"({"id":"c","assetId":"a","in":0,"out":1,"params":{"x":"1","y":0.5}})",
       R"({"assetId":"a","id":"c","in":0,"out":1,"params":{"y":0.5}})"},
      // A track at its default is not written; one key keeps it.
      {R"({"id":"c","assetId":"a","in":0,"out":1,"params":{"volume":1}})", R"({"assetId":"a","id":"c","in":0,"out":1})"},
      {R"({"id":"c","assetId":"a","in":0,"out":1,"params":{"volume":{"keys":[{"t":0,"v":1}]}}})",
       R"({"assetId":"a","id":"c","in":0,"out":1,"params":{"volume":{"keys":[{"t":0,"v":1}]}}})"},
      {R"({"id":"c","assetId":"a","in":0,"out":1,"params":7})", R"({"assetId":"a","id":"c","in":0,"out":1})"},
      // A reversed range plays nothing rather than running the storyline backwards.
      {R"({"id":"c","assetId":"a","in":5,"out":2})", R"({"assetId":"a","id":"c","in":5,"out":5})"},
  };
  for (const Case& c : cases) EXPECT_EQ(round_trip(c.stored), c.written) << c.stored;
  EXPECT_TRUE(read(R"({"id":"c","assetId":"a","in":0,"out":1,"speed":"2"})").extra.empty());
  EXPECT_EQ(read(R"({"id":"c","assetId":"a","in":0,"out":1,"grade":{}})").grade, Json(JsonObject{}));
}

TEST(ClipJson, AKeptKeyNeverReplacesAWrittenOne) {
  Clip clip = read(R"({"id":"c","assetId":"a","in":0,"out":1})");
  clip.extra.emplace("id", "kept");
  clip.extra.emplace("other", 1);
  EXPECT_EQ(json_compact_text(clip_to_json(clip)), R"({"assetId":"a","id":"c","in":0,"other":1,"out":1})");
}

TEST(FitSoundFades, FadesAreHeldWithinTheClipAndShrinkTogether) {
  // Each fade is first held within the clip (3 becomes 2), then both shrink by 2 / 3.
  std::pair<double, double> fitted = fit_sound_fades(3, 1, 2);
  EXPECT_DOUBLE_EQ(fitted.first, 4.0 / 3);
  EXPECT_DOUBLE_EQ(fitted.second, 2.0 / 3);
  EXPECT_EQ(fit_sound_fades(3, 1, -1), std::pair(0.0, 0.0));
  EXPECT_EQ(fit_sound_fades(0.5, 0.5, 2), std::pair(0.5, 0.5));
  EXPECT_EQ(fit_sound_fades(-1, 5, 2), std::pair(0.0, 2.0));
}

}  // namespace
}  // namespace fotarium::core::video
