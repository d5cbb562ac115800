// The Optimize Videos sheet on the window-less toolkit: the form's rules, the preset row's
// actions on real preset files, and whole frames of the sheet against video-optimize.json.
#include "app/ui/sheets/optimize.h"

#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include "app/automation/tests/state_fixture.h"
#include "app/state/activity.h"
#include "app/state/app_state.h"
#include "app/state/tool_jobs.h"
#include "app/state/video_tools.h"
#include "app/ui/sheets/optimize_presets.h"
#include "app/ui/tests/ui_harness.h"
#include "core/video/video_presets.h"
#include "testing/file_fixtures.h"
#include "testing/scoped_env.h"
#include "testing/temp_folder.h"

namespace fotarium::app::ui {
namespace {

namespace fs = std::filesystem;
namespace video = core::video;
using core::read_bytes;
using core::TempFolder;
using core::write_bytes;

video::EncodeSettings share() { return video::builtin_video_presets().front().settings; }

TEST(OptimizeTargetSize, TypedSizesFromOneTo100000Megabytes) {
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"12,5", 12.5}, {"12.5", 12.5}, {"1", 1.0},          {"100000", 100000.0}, {"0", std::nullopt},
      {"0,99", std::nullopt}, {"100001", std::nullopt}, {"100000.5", std::nullopt}, {"-5", std::nullopt},
      {"abc", std::nullopt},  {"", std::nullopt},       {"12 MB", std::nullopt},    {"nan", std::nullopt}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse_target_mb(text), expected) << text;
}

TEST(OptimizeTargetSize, ShownRoundedHalfAwayFromZero) {
  const std::pair<double, const char*> cases[] = {{12.5, "13"}, {0.5, "1"},   {2.5, "3"},         {99.49, "99"},
                                                  {100, "100"}, {1.5, "2"},   {100000, "100000"}, {-0.4, "0"}, {1e6, "1000000"}};
  for (const auto& [target, text] : cases) EXPECT_EQ(target_mb_text(target), text) << target;
}

TEST(OptimizeSheetTitle, CountsVideos) {
  EXPECT_EQ(optimize_sheet_title(0), "Optimize 0 Videos");
  EXPECT_EQ(optimize_sheet_title(1), "Optimize 1 Video");
  EXPECT_EQ(optimize_sheet_title(1234), "Optimize 1,234 Videos");
}

// The format row shows what Optimize makes, and Optimize waits for an encoder of it.
TEST(OptimizeFormat, ShownAndGatedOnItsOwnEncoder) {
  struct Case {
    video::VideoFormat format;
    VideoEncoders encoders;
    std::size_t options, selected;
    std::size_t ids;
    bool warning, enabled;
  };
  using F = video::VideoFormat;
  const Case cases[] = {
      {F::H264Mp4, {false, false}, 2, 0, 2, false, true},
      {F::HevcMp4, {true, false}, 2, 1, 2, false, true},
      {F::HevcMp4, {false, true}, 2, 1, 2, true, false},
      {F::ProresMov, {false, true}, 3, 2, 2, false, true},
      {F::ProresMov, {true, false}, 3, 2, 2, true, false},
      {F::H264Mp4, {true, true}, 2, 0, 0, false, false},
  };
  for (const Case& c : cases) {
    FormatChoice choice = format_choice(c.format);
    ASSERT_EQ(choice.options.size(), c.options);
    EXPECT_EQ(choice.selected, c.selected);
    EXPECT_EQ(format_at(choice.selected), c.format);
    EXPECT_EQ(format_warning(c.format, c.encoders).has_value(), c.warning);
    EXPECT_EQ(optimize_enabled(c.ids, c.format, c.encoders), c.enabled);
  }
  EXPECT_EQ(format_choice(F::H264Mp4).options[1].label, "MP4 · HEVC (H.265)");
  EXPECT_EQ(*format_warning(F::HevcMp4, {}),
            "This computer has no HEVC encoder (NVIDIA, Intel or AMD graphics, or FFmpeg built with x265), so HEVC "
            "videos can’t be made here.");
}

TEST(OptimizeSheetOpening, StoredSettingsAsThisMachineCanMakeThem) {
  video::EncodeSettings stored = share();
  stored.format = video::VideoFormat::ProresMov;
  stored.target_mb = 12.5;
  EXPECT_EQ(optimize_sheet_opening(stored, {true, true}).settings.format, video::VideoFormat::ProresMov);
  OptimizeSheetState without = optimize_sheet_opening(stored, {true, false});
  EXPECT_EQ(without.settings.format, video::VideoFormat::H264Mp4);
  EXPECT_EQ(without.target_mb_text, "13");
  EXPECT_FALSE(without.move_originals);
  EXPECT_FALSE(without.naming || without.naming_error);
}

// Built-in presets come first, so a user preset with the same settings never shows as
// matched; the target size counts only for File Size.
TEST(PresetMatching, FirstMatchingPresetNamesTheSettings) {
  std::vector<video::Preset> presets = video::builtin_video_presets();
  presets.push_back({"u1", "Same as Share", share()});
  video::EncodeSettings sized = share();
  sized.quality = video::VideoQuality::Size;
  sized.target_mb = 100;
  presets.push_back({"u2", "Hundred", sized});
  video::EncodeSettings other_size = share();
  other_size.target_mb = 7;
  video::EncodeSettings sized_half = sized;
  sized_half.target_mb = 100.5;
  video::EncodeSettings archive_copy_extra = video::builtin_video_presets()[1].settings;
  archive_copy_extra.extra.emplace("crf", core::Json(20));
  const std::pair<video::EncodeSettings, const char*> cases[] = {
      {share(), "Share (1080p H.264)"},  {other_size, "Share (1080p H.264)"}, {sized, "Hundred"},
      {sized_half, "Custom"},            {archive_copy_extra, "Archive (HEVC, same resolution)"}};
  for (const auto& [settings, name] : cases) EXPECT_EQ(preset_button_text(matched_preset(presets, settings)), name);
  EXPECT_FALSE(preset_editable(presets[0]));
  EXPECT_TRUE(preset_editable(presets[3]));
}

// The menu's actions and the naming row's Save and Cancel on a real presets file.
TEST(PresetRow, SavingRenamingAndDeletingThroughTheSheetState) {
  TempFolder folder;
  fs::path path = folder / "video-presets.json";
  OptimizeSheetState sheet = optimize_sheet_opening(share(), {true, true});
  sheet.settings.quality = video::VideoQuality::Small;

  // A name of spaces: the error shows and the naming stays.
  start_preset_naming(sheet);
  ASSERT_TRUE(sheet.naming && !sheet.naming->rename_of);
  sheet.naming->name = "   ";
  act_on_naming(sheet, path, true, false);
  ASSERT_TRUE(sheet.naming);
  EXPECT_EQ(sheet.naming_error, "Enter a name for the preset.");

  // Save wins over Cancel; success ends the naming and clears the error.
  sheet.naming->name = "Evening";
  act_on_naming(sheet, path, true, true);
  EXPECT_FALSE(sheet.naming || sheet.naming_error);
  std::vector<video::Preset> presets = video::video_presets_all(path);
  std::optional<video::Preset> matched = matched_preset(presets, sheet.settings);
  ASSERT_TRUE(matched);
  EXPECT_EQ(matched->name, "Evening");

  // Renaming to a built-in name fails and stays open; Cancel ends it without a change.
  start_preset_renaming(sheet, *matched);
  EXPECT_EQ(sheet.naming->rename_of, matched->id);
  EXPECT_EQ(sheet.naming->name, "Evening");
  sheet.naming->name = "share (1080p h.264)";
  act_on_naming(sheet, path, true, false);
  EXPECT_EQ(sheet.naming_error, "“share (1080p h.264)” is a built-in preset. Choose another name.");
  ASSERT_TRUE(sheet.naming);
  sheet.naming->name = "Night";
  act_on_naming(sheet, path, true, false);
  EXPECT_FALSE(sheet.naming || sheet.naming_error);
  EXPECT_EQ(video::video_presets_all(path).back().name, "Night");

  // Applying a preset ends a naming but leaves an earlier error.
  start_preset_naming(sheet);
  sheet.naming_error = "earlier";
  apply_preset(sheet, presets[2], {true, true});
  EXPECT_FALSE(sheet.naming);
  EXPECT_EQ(sheet.naming_error, "earlier");
  EXPECT_EQ(sheet.settings, presets[2].settings);
  EXPECT_EQ(sheet.target_mb_text, "100");

  // Delete at once; the match falls back to Custom.
  delete_preset(sheet, path, video::video_presets_all(path).back());
  EXPECT_FALSE(sheet.naming_error);
  EXPECT_EQ(video::video_presets_all(path).size(), 3u);
  video::EncodeSettings evening = share();
  evening.quality = video::VideoQuality::Small;
  EXPECT_EQ(preset_button_text(matched_preset(video::video_presets_all(path), evening)), "Custom");

  // A user preset holding ProRes applies as H.264 where ProRes can't be made.
  video::Preset prores{"u", "ProRes", share()};
  prores.settings.format = video::VideoFormat::ProresMov;
  apply_preset(sheet, prores, {true, false});
  EXPECT_EQ(sheet.settings.format, video::VideoFormat::H264Mp4);
}

class OptimizeSheetFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    env.set("FOTARIUM_DATA_DIR", folder.path().string());
    add_project(state, {"clips/harbour.mp4", "photos/a.jpg", "clips/ferry.mov"});
    for (const core::MediaFile& f : state.library.projects.front().files) ids.push_back(f.id);
    state.sheet = named_sheet(std::string(optimize_sheet_id), ids);
  }
  void frame(std::vector<kit::KeyEvent> keys = {}) {
    ui.raw_frame([&](kit::Context& ctx) { draw_optimize_sheet(state, ctx, ids); }, std::move(keys));
  }
  fs::path settings_path() const { return folder / "video-optimize.json"; }

  TempFolder folder;
  core::ScopedEnv env;
  AppState state;
  std::vector<std::string> ids;
  testing::UiHarness ui;
};

TEST_F(OptimizeSheetFrames, FirstOpeningStartsFromSharePresetAndWritesOnlyChanges) {
  frame();
  OptimizeSheetState* sheet = optimize_sheet_state(ui.ctx);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->settings, share());
  EXPECT_EQ(sheet->target_mb_text, "100");
  EXPECT_FALSE(sheet->move_originals);
  EXPECT_TRUE(sheet_open(state.sheet));
  EXPECT_FALSE(fs::exists(settings_path())) << "nothing changed, nothing written";

  // A setting changed by hand is written in the frame it changes, unknown keys included:
  // File Size chosen, then 12,5 typed into its field.
  sheet->settings.quality = video::VideoQuality::Size;
  sheet->settings.extra.emplace("crf", core::Json(21));
  sheet->target_mb_text.clear();
  sheet->move_originals = true;
  frame();
  EXPECT_FALSE(fs::exists(settings_path())) << "only what changes within a frame is written";
  ui.ctx.interaction().request_focus(optimize_target_field_id());
  frame();
  for (const char* typed : {"1", "2", ",", "5"}) {
    kit::KeyEvent key;
    key.pressed = true;
    key.text = typed;
    frame({key});
  }
  EXPECT_EQ(optimize_sheet_state(ui.ctx)->target_mb_text, "12,5");
  video::EncodeSettings stored = video::optimize_settings_load(settings_path());
  EXPECT_EQ(stored.quality, video::VideoQuality::Size);
  EXPECT_EQ(stored.target_mb, 12.5);
  EXPECT_EQ(stored.extra.at("crf"), core::Json(21));

  // 0 and letters leave the size as it was.
  for (const char* typed : {"0", "x"}) {
    ui.ctx.interaction().request_focus(optimize_target_field_id());
    optimize_sheet_state(ui.ctx)->target_mb_text.clear();
    kit::KeyEvent key;
    key.pressed = true;
    key.text = typed;
    frame({key});
    EXPECT_EQ(optimize_sheet_state(ui.ctx)->target_mb_text, typed);
    EXPECT_EQ(optimize_sheet_state(ui.ctx)->settings.target_mb, 12.5);
  }
  ui.ctx.interaction().clear_focus();
  frame();

  // Escape closes; the next opening keeps the settings, shows 13 MB and has Afterwards off.
  frame({testing::UiHarness::key(SDLK_ESCAPE)});
  EXPECT_FALSE(sheet_open(state.sheet));
  EXPECT_EQ(optimize_sheet_state(ui.ctx), nullptr);
  state.sheet = named_sheet(std::string(optimize_sheet_id), ids);
  frame();
  sheet = optimize_sheet_state(ui.ctx);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->target_mb_text, "13");
  EXPECT_EQ(sheet->settings.target_mb, 12.5);
  EXPECT_FALSE(sheet->move_originals);
}

// Escape while a preset name is typed ends the naming; the sheet stays open.
TEST_F(OptimizeSheetFrames, EscapeInTheNameRowCancelsOnlyTheNaming) {
  frame();
  OptimizeSheetState* sheet = optimize_sheet_state(ui.ctx);
  ASSERT_NE(sheet, nullptr);
  start_preset_naming(*sheet);
  sheet->naming->name = "Half";
  frame();
  frame({testing::UiHarness::key(SDLK_ESCAPE)});
  sheet = optimize_sheet_state(ui.ctx);
  ASSERT_NE(sheet, nullptr);
  EXPECT_FALSE(sheet->naming);
  EXPECT_TRUE(sheet_open(state.sheet));
  frame({testing::UiHarness::key(SDLK_ESCAPE)});
  EXPECT_FALSE(sheet_open(state.sheet));
}

TEST_F(OptimizeSheetFrames, ProResKeptInTheFileOpensAsThisMachineCanMakeIt) {
  write_bytes(settings_path(), "{\"format\": \"prores-mov\", \"resolution\": \"720\"}");
  frame();
  OptimizeSheetState* sheet = optimize_sheet_state(ui.ctx);
  ASSERT_NE(sheet, nullptr);
  video::VideoFormat expected =
      video_encoders_here().prores ? video::VideoFormat::ProresMov : video::VideoFormat::H264Mp4;
  EXPECT_EQ(sheet->settings.format, expected);
  EXPECT_EQ(sheet->settings.resolution, video::VideoResolution::P720);
}

// A sheet closed from outside leaves its state behind; the next opening, frames later,
// never inherits it.
TEST_F(OptimizeSheetFrames, ANewOpeningStartsAfreshAfterAnOutsideClose) {
  frame();
  optimize_sheet_state(ui.ctx)->move_originals = true;
  frame();
  EXPECT_TRUE(optimize_sheet_state(ui.ctx)->move_originals);
  state.sheet = sheet::None{};
  ui.raw_frame([](kit::Context&) {});
  state.sheet = named_sheet(std::string(optimize_sheet_id), ids);
  frame();
  ASSERT_NE(optimize_sheet_state(ui.ctx), nullptr);
  EXPECT_FALSE(optimize_sheet_state(ui.ctx)->move_originals);
}

// The refusals of the video tools, which the sheet shows as its "tools" notice.
TEST(VideoToolStart, RefusesWithTheSentenceForTheUser) {
  AppState state;
  add_project(state, {"a.jpg", "b.mp4"});
  const std::string photo = state.library.projects.front().files[0].id;
  const std::string clip = state.library.projects.front().files[1].id;
  EXPECT_FALSE(video_tool_running());
  EXPECT_EQ(video_tool_start(state, ToolKind::OptimizeVideos, share(), false, {}), "Select one or more videos first.");
  EXPECT_EQ(video_tool_start(state, ToolKind::OptimizeVideos, share(), false, {photo, "gone"}),
            "Select one or more videos first.");
  auto refused = video_tool_start(state, ToolKind::RemoveAudio, share(), false, {photo, clip});
  ASSERT_TRUE(refused);
  EXPECT_EQ(*refused, "Remove Audio isn’t available in this version yet.");
}

}  // namespace
}  // namespace fotarium::app::ui
