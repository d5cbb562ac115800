// The result cards of finished jobs in the window's bottom-right corner, above the toasts:
// one per recent result, newest on top, each with the first new file's thumbnail (a click
// plays it, a drag takes the new files out of the window), the title and detail, Play,
// Show in File Manager and Close.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/state/job_results.h"
#include "app/ui/kit/context.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

// The cards' width: the screen's width (its edges on the 1/32-point grid) less 32, at most 400.
float job_cards_width(float screen_left, float screen_right);
// How far the cards' bottom edge sits above the screen's: clear of the notices' toasts.
float job_cards_bottom_offset(std::size_t notices);
// The part of a texture shown in an area of another aspect: cropped about the centre.
std::pair<kit::Vec2, kit::Vec2> thumbnail_crop_uv(kit::Vec2 texture, kit::Vec2 area);

// What the user asked of a card in this frame.
struct CardAction {
  enum class Kind { none, open, show, drag, close };
  Kind kind = Kind::none;
  std::vector<std::filesystem::path> paths;  // open: the one file
};

// One card's row, `width` wide.
CardAction job_result_card(kit::Ui& ui, AppState& state, const JobResult& result, float width);

// The jobs' step of every frame, after the screen, the sheet and the toasts: collects the
// finished jobs and draws the cards.
void jobs_frame(AppState& state, kit::Context& ctx);
struct DrawnCard {
  std::string key;
  kit::Rect frame;
  CardAction action;
};
// Draws a card for each of `results`, top to bottom, and tells where each went and what was
// asked of it.
std::vector<DrawnCard> draw_job_cards(AppState& state, kit::Context& ctx, const std::vector<JobResult>& results);

}  // namespace fotarium::app::ui
