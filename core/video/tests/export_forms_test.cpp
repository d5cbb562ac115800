#include "core/video/export_forms.h"

#include <gtest/gtest.h>

#include "core/video/json_forms.h"

namespace fotarium::core::video {
namespace {

TEST(ExportTarget, ExactIdsElseCustom) {
  EXPECT_EQ(export_target("shorts").label, "YouTube Shorts");
  EXPECT_TRUE(export_target("shorts").vertical);
  EXPECT_EQ(export_target("Instagram").id, "custom");
  EXPECT_EQ(export_target("").id, "custom");
  EXPECT_FALSE(export_target("youtube").vertical);
}

TEST(ExportSettingsLine, RoundsFramesAndBitrates) {
  EXPECT_EQ(export_settings_line({30, 1920, 1080, 12'000'000, 192'000}),
            "1920 \u00d7 1080 \u00b7 30 fps \u00b7 H.264 12 Mbps \u00b7 AAC 192 kbps");
  struct Case {
    double fps;
    std::uint32_t video;
    std::uint32_t audio;
    const char* fps_text;
    const char* mbps;
    const char* kbps;
  };
  for (Case c : {Case{29.97, 12'500'000, 128'999, "29.97", "12", "128"}, Case{23.995, 13'500'000, 1'000, "24", "14", "1"},
                 Case{29.999, 2'400'000, 999, "30", "2", "0"}}) {
    std::string line = export_settings_line({c.fps, 1080, 1920, c.video, c.audio});
    EXPECT_NE(line.find(std::string(" \u00b7 ") + c.fps_text + " fps"), std::string::npos) << line;
    EXPECT_NE(line.find(std::string("H.264 ") + c.mbps + " Mbps"), std::string::npos) << line;
    EXPECT_NE(line.find(std::string("AAC ") + c.kbps + " kbps"), std::string::npos) << line;
  }
}

TEST(SoundFxText, EqualSettingsGiveEqualTexts) {
  EXPECT_EQ(sound_fx_text(SoundFx{}), "null");
  SoundFx a;
  a.pan = 0.5;
  a.effect = "robot";
  SoundFx b = a;
  EXPECT_EQ(sound_fx_text(a), R"({"effect":"robot","pan":0.5})");
  EXPECT_EQ(sound_fx_text(a), sound_fx_text(b));
}

TEST(TextRunJson, WritesWhatIsSet) {
  EXPECT_EQ(json_compact_text(text_run_to_json({0, 5, {}, {}, {}, {}})), R"({"length":5,"start":0})");
  TextRun styled{2, 3, false, true, "#FF0000FF", 2.0};
  EXPECT_EQ(json_compact_text(text_run_to_json(styled)),
            R"({"bold":false,"color":"#FF0000FF","italic":true,"length":3,"scale":2,"start":2})");
  EXPECT_EQ(text_run_from_json(text_run_to_json(styled)), styled);
  EXPECT_EQ(json_compact_text(text_run_to_json({0, 1, {}, {}, {}, 1.5})), R"({"length":1,"scale":1.5,"start":0})");
  for (const char* refused : {R"({"start":-1,"length":2})", R"({"start":0})", R"({"start":0.0,"length":2})"}) {
    EXPECT_FALSE(text_run_from_json(*parse_json(refused))) << refused;
  }
  EXPECT_FALSE(text_run_from_json(*parse_json(R"({"start":0,"length":2,"bold":"yes"})"))->bold);
}

}  // namespace
}  // namespace fotarium::core::video
