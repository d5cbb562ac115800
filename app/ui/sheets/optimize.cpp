// The Optimize Videos sheet (see optimize.h).
#include "app/ui/sheets/optimize.h"

#include <sys/stat.h>

#include <array>
#include <cmath>

#include <fmt/format.h>

#include "app/state/activity.h"
#include "app/state/app_state.h"
#include "app/state/video_tools.h"
#include "app/state/view_cache.h"
#include "app/ui/sheet.h"
#include "app/ui/sheets/optimize_presets.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/menus.h"
#include "core/persist/data_folders.h"
#include "core/text/numbers.h"
#include "media/video_probe.h"

namespace fotarium::app::ui {

namespace video = core::video;

namespace {

constexpr float kSheetWidth = 640;
constexpr float kLabelColumn = 112;
constexpr float kAudioMenuWidth = 240;
constexpr Icon kVideoIcon = 27;
constexpr kit::Id kStateKey = kit::id_combine(0, 0x6f7074696d697a65);  // "optimize"
constexpr kit::Id kTargetField = kit::id_combine(kStateKey, 1);

constexpr std::array<std::string_view, 5> kResolutionLabels = {"Original", "4K", "1080p", "720p", "480p"};
constexpr std::array<std::string_view, 5> kFrameRateLabels = {"Original", "60", "30", "25", "24"};
constexpr std::array<std::string_view, 4> kQualityLabels = {"High", "Balanced", "Small", "File Size"};
constexpr std::array<video::AudioChoice, 5> kAudioMenu = {video::AudioChoice::Aac256, video::AudioChoice::Aac192,
                                                         video::AudioChoice::Aac128, video::AudioChoice::Aac96,
                                                         video::AudioChoice::Remove};

template <std::size_t N>
std::vector<SegmentedOption> plain_options(const std::array<std::string_view, N>& labels) {
  std::vector<SegmentedOption> options;
  for (std::string_view label : labels) options.push_back({std::string(label), ""});
  return options;
}

// The presets file's last-write time and size, or "absent": a change of the file by this
// sheet or by anyone else makes the memoised list stale.
std::string presets_file_stamp(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return "absent";
  return fmt::format("{}.{}:{}", info.st_mtim.tv_sec, info.st_mtim.tv_nsec, info.st_size);
}

std::uint64_t total_size(AppState& state, const std::vector<std::string>& ids) {
  std::uint64_t total = 0;
  for (const std::string& id : ids) {
    if (const core::MediaFile* file = current_project_file(state, id)) total += file->size;
  }
  return total;
}

// A row of the form: the label in a 112-point column, the control to its right.
void sheet_form_row(Ui& ui, std::string_view label, Color label_color, const std::function<void(Ui&)>& control) {
  ui.child(kit::Direction::left_to_right, Vec2(ui.available_width(), 0), [&](Ui& row) {
    row.layout().cross(kit::Align::center, 44);
    row.child(kit::Direction::top_down, Vec2(kLabelColumn, 0), [&](Ui& cell) {
      Vec2 at = cell.layout().cursor();
      cell.layout().include(Rect(at.x, at.y, at.x + kLabelColumn, at.y + 1));
      text_label(cell, label, 14, label_color);
    });
    control(row);
  });
}

void audio_dropdown(Ui& ui, video::EncodeSettings& settings) {
  Response button = dropdown_button(ui, no_icon, "", video::audio_choice_label(settings.audio), false);
  kit::Context& ctx = ui.ctx();
  kit::Id id = ui.make_id("opt-audio-menu");
  ctx.toggle_popup_on(id, button);
  video::AudioChoice current = settings.audio;
  ctx.popup(id, button.rect, kAudioMenuWidth, [&](Ui& menu) {
    menu.layout().spacing(Vec2(menu.layout().spacing().x, 0));
    for (video::AudioChoice choice : kAudioMenu) {
      if (menu_item(menu, no_icon, video::audio_choice_label(choice), "", choice == current, true, true).clicked) {
        settings.audio = choice;
      }
    }
  });
}

void quality_row(Ui& row, OptimizeSheetState& sheet, Color dim) {
  static const std::vector<SegmentedOption> kQualities = plain_options(kQualityLabels);
  if (auto picked = segmented_choice(row, "opt-quality", kQualities, static_cast<std::size_t>(sheet.settings.quality))) {
    sheet.settings.quality = static_cast<video::VideoQuality>(*picked);
  }
  if (sheet.settings.quality != video::VideoQuality::Size) return;
  bool invalid = !parse_target_mb(sheet.target_mb_text).has_value();
  Response field = text_field(row, kTargetField, sheet.target_mb_text, 70, "100", invalid);
  if (field.changed) {
    if (auto target = parse_target_mb(sheet.target_mb_text)) sheet.settings.target_mb = *target;
  }
  text_label(row, "MB each", 13, dim);
}

void toggle_with_label(Ui& row, bool& value, std::string_view label, Color color) {
  toggle_switch(row, value);
  text_label(row, label, 13, color);
}

struct BodyInputs {
  float width = 0;
  const ThemeColors* colors = nullptr;
  const std::vector<video::Preset>* presets = nullptr;
  const std::optional<video::Preset>* matched = nullptr;
  std::filesystem::path presets_path;
  VideoEncoders encoders;
};

void optimize_body(Ui& ui, OptimizeSheetState& sheet, const BodyInputs& in) {
  const ThemeColors& c = *in.colors;
  ui.child(kit::Direction::top_down, Vec2(in.width, 0), [&](Ui& body) {
    body.layout().spacing(Vec2(body.layout().spacing().x, 8));
    text_label(body,
               "Smaller copies are saved next to each video as “name (optimized).mp4”. A copy that isn’t smaller is "
               "removed. The same settings apply to every video.",
               13, c.text_dim);
    body.add_space(4);
    sheet_form_row(body, "Preset", c.text_dim, [&](Ui& row) {
      preset_dropdown(row, sheet, *in.presets, *in.matched, in.presets_path, in.encoders);
    });
    if (sheet.naming) {
      bool save = false, cancel = false;
      sheet_form_row(body, sheet.naming->rename_of ? "New name" : "Preset name", c.text_dim,
                     [&](Ui& row) { preset_name_row(row, *sheet.naming, save, cancel); });
      act_on_naming(sheet, in.presets_path, save, cancel);
    }
    sheet_form_row(body, "Format", c.text_dim, [&](Ui& row) {
      FormatChoice choice = format_choice(sheet.settings.format);
      if (auto picked = segmented_choice(row, "opt-format", choice.options, choice.selected)) {
        sheet.settings.format = format_at(*picked);
      }
    });
    if (auto warning = format_warning(sheet.settings.format, in.encoders)) text_label(body, *warning, 12.5f, c.danger);
    sheet_form_row(body, "Resolution", c.text_dim, [&](Ui& row) {
      static const std::vector<SegmentedOption> kOptions = plain_options(kResolutionLabels);
      if (auto picked = segmented_choice(row, "opt-res", kOptions, static_cast<std::size_t>(sheet.settings.resolution))) {
        sheet.settings.resolution = static_cast<video::VideoResolution>(*picked);
      }
    });
    sheet_form_row(body, "Frame rate", c.text_dim, [&](Ui& row) {
      static const std::vector<SegmentedOption> kOptions = plain_options(kFrameRateLabels);
      if (auto picked = segmented_choice(row, "opt-fps", kOptions, static_cast<std::size_t>(sheet.settings.frame_rate))) {
        sheet.settings.frame_rate = static_cast<video::VideoFrameRate>(*picked);
      }
    });
    sheet_form_row(body, "Quality", c.text_dim, [&](Ui& row) { quality_row(row, sheet, c.text_dim); });
    sheet_form_row(body, "Audio", c.text_dim, [&](Ui& row) { audio_dropdown(row, sheet.settings); });
    sheet_form_row(body, "Metadata", c.text_dim, [&](Ui& row) {
      toggle_with_label(row, sheet.settings.keep_metadata, "Keep the recording location", c.text);
    });
    sheet_form_row(body, "Afterwards", c.text_dim, [&](Ui& row) {
      toggle_with_label(row, sheet.move_originals, "Move the originals to the Trash (only when the copy is smaller)",
                        c.text);
    });
    if (sheet.naming_error) text_label(body, *sheet.naming_error, 12.5f, c.danger);
  });
}

}  // namespace

OptimizeSheetState optimize_sheet_opening(const video::EncodeSettings& stored, const VideoEncoders& encoders) {
  OptimizeSheetState sheet;
  sheet.settings = video::settings_for_encoders(stored, encoders.prores);
  sheet.target_mb_text = target_mb_text(sheet.settings.target_mb);
  return sheet;
}

std::string target_mb_text(double target_mb) {
  if (!std::isfinite(target_mb)) return "100";
  // std::round takes halves away from zero; adding 0 turns a rounded −0 into 0.
  return fmt::format("{:.0f}", std::round(target_mb) + 0.0);
}

std::optional<double> parse_target_mb(std::string_view text) {
  std::optional<double> value = core::parse_decimal_text(text);
  if (!value || !(*value >= 1 && *value <= 100000)) return std::nullopt;
  return value;
}

std::string optimize_sheet_title(std::size_t count) { return "Optimize " + core::format_count(count, "Video"); }

FormatChoice format_choice(video::VideoFormat format) {
  FormatChoice choice;
  choice.options = {{"MP4 · H.264", ""}, {"MP4 · HEVC (H.265)", ""}};
  if (format == video::VideoFormat::ProresMov) choice.options.push_back({"MOV · ProRes", ""});
  choice.selected = static_cast<std::size_t>(format);
  return choice;
}

video::VideoFormat format_at(std::size_t index) {
  return index == 2 ? video::VideoFormat::ProresMov : index == 1 ? video::VideoFormat::HevcMp4 : video::VideoFormat::H264Mp4;
}

std::optional<std::string> format_warning(video::VideoFormat format, const VideoEncoders& encoders) {
  if (format == video::VideoFormat::HevcMp4 && !encoders.hevc) {
    return "This computer has no HEVC encoder (NVIDIA, Intel or AMD graphics, or FFmpeg built with x265), so HEVC "
           "videos can’t be made here.";
  }
  if (format == video::VideoFormat::ProresMov && !encoders.prores) {
    return "This computer has no ProRes encoder, so ProRes videos can’t be made here.";
  }
  return std::nullopt;
}

bool optimize_enabled(std::size_t id_count, video::VideoFormat format, const VideoEncoders& encoders) {
  return id_count > 0 && !format_warning(format, encoders);
}

VideoEncoders video_encoders_here() {
  return {media::hevc_encoder_available(), media::prores_encoder_available()};
}

kit::Id optimize_target_field_id() { return kTargetField; }

OptimizeSheetState* optimize_sheet_state(kit::Context& ctx) {
  return ctx.memory().find_kept<OptimizeSheetState>(kStateKey);
}

void draw_optimize_sheet(AppState& state, kit::Context& ctx, const std::vector<std::string>& ids) {
  const ThemeColors& colors = theme_colors(ctx.dark());
  VideoEncoders encoders = video_encoders_here();
  std::filesystem::path data = core::data_dir();
  std::filesystem::path settings_path = data / "video-optimize.json";
  std::filesystem::path presets_path = data / "video-presets.json";

  kit::Memory& memory = ctx.memory();
  // A sheet closed from outside (another sheet put in its place, automation) leaves its
  // state behind. A sheet that was not drawn in the previous frame is a new opening and starts
  // afresh all the same, so the Afterwards switch is never carried into it.
  std::uint64_t& drawn_in = memory.kept<std::uint64_t>(kStateKey);
  if (drawn_in + 1 != ctx.frame_number()) memory.forget<OptimizeSheetState>(kStateKey);
  drawn_in = ctx.frame_number();
  if (memory.find_kept<OptimizeSheetState>(kStateKey) == nullptr) {
    memory.kept<OptimizeSheetState>(kStateKey) =
        optimize_sheet_opening(video::optimize_settings_load(settings_path), encoders);
  }
  OptimizeSheetState sheet = *memory.find_kept<OptimizeSheetState>(kStateKey);
  const video::EncodeSettings before = sheet.settings;

  auto presets = state.sheet_memo.get_or<std::vector<video::Preset>>(
      "optimize-presets", sheet_memo_stamp(state, &ids, ids.size(), presets_file_stamp(presets_path)),
      [&] { return video::video_presets_all(presets_path); });
  const std::optional<video::Preset> matched = matched_preset(*presets, sheet.settings);
  auto size = state.sheet_memo.get_or<std::uint64_t>("optimize-size", sheet_memo_stamp(state, &ids, ids.size()),
                                                     [&] { return total_size(state, ids); });
  bool enabled = optimize_enabled(ids.size(), sheet.settings.format, encoders);

  SheetParams params;
  params.id = std::string(optimize_sheet_id);
  params.title = optimize_sheet_title(ids.size());
  params.subtitle = core::format_size(static_cast<std::int64_t>(*size));
  params.width = kSheetWidth;
  params.accent = kit::rgb(0x0A, 0x64, 0xD8);
  params.body_height = 560;
  params.icon = kVideoIcon;
  BodyInputs inputs{sheet_geometry(kSheetWidth, 0, ctx.screen_size()).width - 48, &colors, presets.get(), &matched,
                    presets_path, encoders};
  bool optimize = false, cancel = false;
  bool close = show_sheet(
      ctx, params, [&](Ui& body) { optimize_body(body, sheet, inputs); },
      [&](Ui& footer) { std::tie(optimize, cancel) = sheet_footer_buttons(footer, "Optimize", enabled); });

  if (optimize && sheet.naming) optimize = false;
  if (!(sheet.settings == before)) video::optimize_settings_save(settings_path, sheet.settings);
  if (optimize) {
    if (auto refusal = video_tool_start(state, ToolKind::OptimizeVideos, sheet.settings, sheet.move_originals, ids)) {
      notice_post(state.activities, notice_error("tools", "Optimize Videos", *refusal));
    }
  }
  if (optimize || cancel || close) {
    memory.forget<OptimizeSheetState>(kStateKey);
    memory.forget<std::uint64_t>(kStateKey);
    state.sheet = sheet::None{};
    return;
  }
  memory.kept<OptimizeSheetState>(kStateKey) = std::move(sheet);
}

}  // namespace fotarium::app::ui
