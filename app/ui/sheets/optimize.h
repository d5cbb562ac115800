// The Optimize Videos sheet: one set of encoding settings for smaller MP4 copies of the
// videos it was opened with, kept in video-optimize.json between openings.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ui/widgets/fields.h"
#include "core/video/encode_settings.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

inline constexpr std::string_view optimize_sheet_id = "optimize";

// A preset name being entered: a new preset, or a new name for the user preset `rename_of`.
struct PresetNaming {
  std::optional<std::string> rename_of;
  std::string name;
};

// What the sheet keeps from frame to frame while it is open.
struct OptimizeSheetState {
  std::string target_mb_text;
  std::optional<std::string> naming_error;
  std::optional<PresetNaming> naming;
  core::video::EncodeSettings settings;
  bool move_originals = false;
};

// Which formats this machine can encode.
struct VideoEncoders {
  bool hevc = false;
  bool prores = false;
};

// The state of a new opening: the stored settings as this machine can make them, the
// target size as a whole number, Afterwards off.
OptimizeSheetState optimize_sheet_opening(const core::video::EncodeSettings& stored, const VideoEncoders& encoders);
// The target size rounded half away from zero, as the field shows it ("13" for 12.5).
std::string target_mb_text(double target_mb);
// A typed target size ("12,5" is 12.5) when it lies from 1 to 100,000 MB.
std::optional<double> parse_target_mb(std::string_view text);
// "Optimize 3 Videos", "Optimize 1 Video".
std::string optimize_sheet_title(std::size_t count);

// The format row: H.264 and HEVC, and ProRes while it is the chosen format (settings made
// elsewhere), so that the row always shows what Optimize will make.
struct FormatChoice {
  std::vector<SegmentedOption> options;
  std::size_t selected = 0;
};
FormatChoice format_choice(core::video::VideoFormat format);
core::video::VideoFormat format_at(std::size_t index);
// The line under Format when the chosen format has no encoder here.
std::optional<std::string> format_warning(core::video::VideoFormat format, const VideoEncoders& encoders);
// Optimize is offered for at least one id and a format this machine can encode.
bool optimize_enabled(std::size_t id_count, core::video::VideoFormat format, const VideoEncoders& encoders);

// The encoders of this machine, probed once per process.
VideoEncoders video_encoders_here();

// The open sheet's state in the toolkit's memory; none before its first frame and after it
// closed.
OptimizeSheetState* optimize_sheet_state(kit::Context& ctx);

// The "MB each" field, where automation and tests put the keyboard.
kit::Id optimize_target_field_id();

// Draws the sheet for one frame and applies what the user did; `ids` are the sheet's
// arguments (the list the open `Named` sheet holds). Closing writes `None` into the state's
// sheet.
void draw_optimize_sheet(AppState& state, kit::Context& ctx, const std::vector<std::string>& ids);

}  // namespace fotarium::app::ui
