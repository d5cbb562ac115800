// The Make a Reel sheet as the sheet host draws it each frame: the sheet's state taken from
// and put back into its slot, re-planning after a quiet pause, Space for the preview, the
// subtitle and status line, the sizes handed to the body, and starting the reel.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/reel/reel_sheet.h"
#include "app/ui/kit/context.h"

namespace fotarium::app::ui {

// Changes are re-planned once this long after the last of them.
inline constexpr double reel_replan_quiet = 0.45;

struct ReelLayout {
  float body_height;     // B: the screen's height less 220, from 120 to 620
  float preview_height;  // B less 108, from 180 to 460
  bool compact;          // B under 600
};
ReelLayout reel_layout(float screen_height);
// The same from a body height already worked out.
ReelLayout reel_layout_for_body(float body_height);

// What the quiet period asks for this frame: a re-plan now, or a repaint after `wait`.
struct ReplanStep {
  bool replan = false;
  std::optional<double> wait;
};
ReplanStep reel_replan_step(std::optional<double> changed_at, double now);

// "A random pick of this project’s photos", "From 3 marked photos", "From 1 selected photo".
std::string reel_subtitle(ReelSource source, std::uint64_t photos);

struct ReelStatus {
  std::string text;
  bool error = false;
};
// The first that applies: the sheet's error, the preview's error, the plan's label (with
// the photos the preview couldn't read), else nothing.
ReelStatus reel_status_line(const std::string& sheet_error, const std::string& preview_error,
                            const std::optional<ReelPlanSummary>& plan, std::uint64_t unreadable);

// Draws the sheet for one frame and acts on it.
void reel_sheet_frame(AppState& state, kit::Context& ctx, const std::shared_ptr<const ViewContext>& request);

}  // namespace fotarium::app::ui
