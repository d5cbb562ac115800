// The Make Smaller to Send sheet as the sheet host draws it each frame: choosing the target,
// then the job's progress and outcome, with the titles, hints and button labels of each
// phase; the job keeps running when the sheet closes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/send/send_sheet.h"
#include "app/ui/kit/context.h"
#include "app/ui/widgets/icons.h"

namespace fotarium::app::ui {

struct SendChoosingTexts {
  std::string hint;
  bool hint_error = false;
  std::string primary;
};
// The hint and the primary label of the choosing phase, for the request's `videos` and the
// stem of the video the sheet shows first.
SendChoosingTexts send_choosing_texts(const SendSheet& sheet, std::size_t videos, const std::string& first_stem);
// "3 videos · 48.2 MB".
std::string send_choosing_subtitle(std::size_t videos, std::int64_t total_bytes);

// A snapshot of a job's progress.
struct SendSnapshot {
  std::vector<std::string> results;
  std::uint8_t target = 0;
  double custom_megabytes = 0;
  bool done = false;
  bool stopped = false;
  std::size_t made = 0;
  std::size_t new_copies = 0;
};
SendSnapshot send_snapshot(SendProgress& progress);

struct SendProgressTexts {
  std::string title;
  std::string hint;
  Icon icon = no_icon;
};
SendProgressTexts send_progress_texts(const SendSnapshot& progress);

// Draws the sheet for one frame and acts on it.
void send_sheet_frame(AppState& state, kit::Context& ctx, const std::shared_ptr<const SendRequest>& request);

}  // namespace fotarium::app::ui
