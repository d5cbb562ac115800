#include "core/video/export_forms.h"

#include <array>
#include <cmath>

#include <fmt/format.h>

#include "core/video/json_forms.h"

namespace fotarium::core::video {

namespace {

constexpr std::array<ExportTarget, 5> targets = {{
    {"custom", "Custom", false},
    {"instagram", "Instagram Reel", true},
    {"tiktok", "TikTok", true},
    {"shorts", "YouTube Shorts", true},
    {"youtube", "YouTube", false},
}};

}  // namespace

const ExportTarget& export_target(std::string_view id) {
  for (const ExportTarget& target : targets) {
    if (target.id == id) return target;
  }
  return targets[0];
}

std::string export_settings_line(const ExportSettings& settings) {
  std::string fps = std::abs(settings.fps - std::round(settings.fps)) <= 0.01
                        ? fmt::format("{}", static_cast<std::int64_t>(std::round(settings.fps)))
                        : fmt::format("{:.2f}", settings.fps);
  // Ties go to the even neighbour: 12.5 Mbps shows as 12, 13.5 as 14.
  auto mbps = static_cast<std::int64_t>(std::nearbyint(settings.video_bitrate / 1'000'000.0));
  return fmt::format("{} \u00d7 {} \u00b7 {} fps \u00b7 H.264 {} Mbps \u00b7 AAC {} kbps", settings.width,
                     settings.height, fps, mbps, settings.audio_bitrate / 1000);
}

std::string sound_fx_text(const SoundFx& fx) {
  std::optional<Json> json = sound_fx_to_json(fx);
  return json ? json_compact_text(*json) : "null";
}

Json text_run_to_json(const TextRun& run) {
  JsonObject object;
  object.emplace("start", run.start);
  object.emplace("length", run.length);
  if (run.bold) object.emplace("bold", *run.bold);
  if (run.italic) object.emplace("italic", *run.italic);
  if (run.color) object.emplace("color", *run.color);
  if (run.scale) object.emplace("scale", json_number(*run.scale));
  return Json(std::move(object));
}

std::optional<TextRun> text_run_from_json(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  const Json* start = value.find("start");
  const Json* length = value.find("length");
  if (start == nullptr || !start->is_uint() || length == nullptr || !length->is_uint()) return std::nullopt;
  TextRun run;
  run.start = start->as_uint();
  run.length = length->as_uint();
  run.bold = json_bool(value.find("bold"));
  run.italic = json_bool(value.find("italic"));
  run.color = json_text(value.find("color"));
  run.scale = json_double(value.find("scale"));
  return run;
}

}  // namespace fotarium::core::video
