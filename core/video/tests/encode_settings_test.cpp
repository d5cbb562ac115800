#include "core/video/encode_settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "testing/file_fixtures.h"
#include "testing/run_command.h"
#include "testing/temp_folder.h"

namespace fotarium::core::video {
namespace {

namespace fs = std::filesystem;

bool have_python() { return std::system("python3 -c 'import json' >/dev/null 2>&1") == 0; }

EncodeSettings share() { return builtin_video_presets().front().settings; }

TEST(BuiltinVideoPresets, ShareArchiveAndSmallInOrder) {
  const std::vector<Preset>& presets = builtin_video_presets();
  ASSERT_EQ(presets.size(), 3u);
  EXPECT_EQ(presets[0].id, "builtin.share");
  EXPECT_EQ(presets[0].name, "Share (1080p H.264)");
  EXPECT_EQ(presets[1].name, "Archive (HEVC, same resolution)");
  EXPECT_EQ(presets[2].name, "Small (720p)");
  const EncodeSettings& s = presets[0].settings;
  EXPECT_EQ(s.format, VideoFormat::H264Mp4);
  EXPECT_EQ(s.resolution, VideoResolution::P1080);
  EXPECT_EQ(s.frame_rate, VideoFrameRate::Original);
  EXPECT_EQ(s.quality, VideoQuality::Balanced);
  EXPECT_EQ(s.target_mb, 100);
  EXPECT_EQ(s.audio, AudioChoice::Aac192);
  EXPECT_TRUE(s.keep_metadata);
  EXPECT_EQ(presets[1].settings.audio, AudioChoice::Copy);
  EXPECT_EQ(presets[2].settings.frame_rate, VideoFrameRate::F30);
  EXPECT_EQ(presets[2].settings.audio, AudioChoice::Aac128);
}

TEST(AudioChoiceLabel, EveryChoice) {
  const std::pair<AudioChoice, const char*> cases[] = {
      {AudioChoice::Aac256, "AAC 256 kbps"}, {AudioChoice::Aac192, "AAC 192 kbps"},
      {AudioChoice::Aac128, "AAC 128 kbps"}, {AudioChoice::Aac96, "AAC 96 kbps"},
      {AudioChoice::Copy, "AAC 192 kbps (copied on the Mac)"}, {AudioChoice::Remove, "Remove audio"}};
  for (const auto& [choice, label] : cases) EXPECT_EQ(audio_choice_label(choice), label);
}

// The target size names settings only for File Size; extra keys never do.
TEST(EncodeSettingsMatch, TargetSizeCountsOnlyForFileSize) {
  struct Case {
    const char* name;
    VideoQuality quality;
    double a_mb, b_mb;
    bool extra_differs;
    bool other_field_differs;
    bool match;
  };
  const Case cases[] = {
      {"same", VideoQuality::Balanced, 100, 100, false, false, true},
      {"size ignored when not File Size", VideoQuality::Balanced, 100, 250, false, false, true},
      {"File Size, equal", VideoQuality::Size, 100, 100, false, false, true},
      {"File Size, 100 against 100.5", VideoQuality::Size, 100, 100.5, false, false, false},
      {"extra keys ignored", VideoQuality::High, 100, 100, true, false, true},
      {"another field", VideoQuality::High, 100, 100, false, true, false},
  };
  for (const Case& c : cases) {
    EncodeSettings a = share(), b = share();
    a.quality = b.quality = c.quality;
    a.target_mb = c.a_mb;
    b.target_mb = c.b_mb;
    if (c.extra_differs) b.extra.emplace("note", Json("x"));
    if (c.other_field_differs) b.keep_metadata = false;
    EXPECT_EQ(encode_settings_match(a, b), c.match) << c.name;
  }
}

// What the file holds, read field by field: unknown values take the default, unknown keys
// travel along, and anything that is not a JSON object gives defaults.
TEST(OptimizeSettingsLoad, ReadsFilesAsTheyCome) {
  TempFolder folder;
  EncodeSettings defaults;  // H.264, original, original, balanced, 100, AAC 192, keep
  struct Case {
    const char* name;
    std::optional<std::string> text;  // none: no file at all
    std::function<void(EncodeSettings&)> expect_from_defaults;
    bool share_preset;
  };
  const Case cases[] = {
      {"missing file", std::nullopt, nullptr, true},
      {"empty file", "", nullptr, true},
      {"not JSON", "format = hevc", nullptr, true},
      {"cut short", "{\"format\": \"hevc-mp4\",", nullptr, true},
      {"an array", "[1, 2]", [](EncodeSettings&) {}, false},
      {"an empty object", "{}", [](EncodeSettings&) {}, false},
      {"every field",
       "{\"format\":\"hevc-mp4\",\"resolution\":\"720\",\"frameRate\":\"24\",\"quality\":\"size\",\"targetMB\":12.5,"
       "\"audio\":\"remove\",\"keepMetadata\":false}",
       [](EncodeSettings& s) {
         s.format = VideoFormat::HevcMp4;
         s.resolution = VideoResolution::P720;
         s.frame_rate = VideoFrameRate::F24;
         s.quality = VideoQuality::Size;
         s.target_mb = 12.5;
         s.audio = AudioChoice::Remove;
         s.keep_metadata = false;
       },
       false},
      {"numbers for sizes and rates", "{\"resolution\":2160,\"frameRate\":60}",
       [](EncodeSettings& s) {
         s.resolution = VideoResolution::P2160;
         s.frame_rate = VideoFrameRate::F60;
       },
       false},
      {"values this version does not know",
       "{\"format\":\"vp9-webm\",\"resolution\":\"1440\",\"targetMB\":\"12\",\"keepMetadata\":\"yes\",\"audio\":7}",
       [](EncodeSettings&) {}, false},
      {"a byte-order mark and ProRes", "\xEF\xBB\xBF{\"format\":\"prores-mov\"}",
       [](EncodeSettings& s) { s.format = VideoFormat::ProresMov; }, false},
      {"unknown keys kept", "{\"quality\":\"small\",\"crf\":23,\"tags\":{\"a\":[1,\"é\"]}}",
       [](EncodeSettings& s) {
         s.quality = VideoQuality::Small;
         s.extra.emplace("crf", Json(23));
         s.extra.emplace("tags", Json(JsonObject{{"a", Json(JsonArray{Json(1), Json("é")})}}));
       },
       false},
  };
  for (const Case& c : cases) {
    fs::path path = folder / "video-optimize.json";
    fs::remove(path);
    if (c.text) write_bytes(path, *c.text);
    EncodeSettings expected = defaults;
    if (c.share_preset) expected = share();
    else c.expect_from_defaults(expected);
    EXPECT_EQ(optimize_settings_load(path), expected) << c.name;
  }
  // A folder where the file should be reads as a missing file.
  fs::create_directory(folder / "folder.json");
  EXPECT_EQ(optimize_settings_load(folder / "folder.json"), share());
}

// What we write is JSON that Python reads, indented by two spaces, with the unknown keys;
// what Python writes back (another indent, another key order, a key added) reads as meant.
TEST(OptimizeSettingsSave, PythonReadsAndWritesTheSameSettings) {
  if (!have_python()) GTEST_SKIP() << "python3 is not available";
  TempFolder folder;
  fs::path path = folder / "video-optimize.json";
  EncodeSettings settings = share();
  settings.format = VideoFormat::ProresMov;
  settings.quality = VideoQuality::Size;
  settings.target_mb = 12.5;
  settings.extra.emplace("crf", Json(23));
  settings.extra.emplace("note", Json("Ферма · 東京"));
  settings.extra.emplace("nested", Json(JsonObject{{"list", Json(JsonArray{Json(true), Json(nullptr)})}}));
  optimize_settings_save(path, settings);

  const std::string check =
      "import json,sys\n"
      "text=open(sys.argv[1],encoding='utf-8').read()\n"
      "d=json.loads(text)\n"
      "assert text==json.dumps(d,indent=2,ensure_ascii=False,sort_keys=True)+'\\n', text\n"
      "assert d['format']=='prores-mov' and d['quality']=='size' and d['targetMB']==12.5, d\n"
      "assert d['resolution']=='1080' and d['frameRate']=='original' and d['audio']=='aac-192', d\n"
      "assert d['keepMetadata'] is True and d['crf']==23 and d['note']=='Ферма · 東京', d\n"
      "assert d['nested']=={'list':[True,None]}, d\n"
      "d['quality']='high'; d['added']={'x':1}\n"
      "open(sys.argv[1],'w',encoding='utf-8').write(json.dumps(d,indent=4))\n";
  write_bytes(folder / "check.py", check);
  CommandResult result =
      run_command("python3 " + shell_quoted(folder / "check.py") + " " + shell_quoted(path) + " 2>&1");
  ASSERT_EQ(result.status, 0) << result.output;

  EncodeSettings back = optimize_settings_load(path);
  EncodeSettings expected = settings;
  expected.quality = VideoQuality::High;
  expected.extra.emplace("added", Json(JsonObject{{"x", Json(1)}}));
  EXPECT_EQ(back, expected);
}

TEST(OptimizeSettingsSave, AFailedWriteIsDroppedAndLeavesNothing) {
  TempFolder folder;
  write_bytes(folder / "file", "x");
  optimize_settings_save(folder / "file" / "video-optimize.json", share());  // the parent is a file
  EXPECT_EQ(read_bytes(folder / "file"), "x");
}

TEST(SettingsForEncoders, ProResFallsBackToH264OnlyWithoutItsEncoder) {
  struct Case {
    VideoFormat stored;
    bool prores;
    VideoFormat shown;
  };
  const Case cases[] = {{VideoFormat::ProresMov, true, VideoFormat::ProresMov},
                        {VideoFormat::ProresMov, false, VideoFormat::H264Mp4},
                        {VideoFormat::HevcMp4, false, VideoFormat::HevcMp4},
                        {VideoFormat::H264Mp4, false, VideoFormat::H264Mp4}};
  for (const Case& c : cases) {
    EncodeSettings settings = share();
    settings.format = c.stored;
    settings.extra.emplace("kept", Json(1));
    EncodeSettings shown = settings_for_encoders(settings, c.prores);
    EXPECT_EQ(shown.format, c.shown);
    EXPECT_EQ(shown.extra, settings.extra);
  }
}

}  // namespace
}  // namespace fotarium::core::video
