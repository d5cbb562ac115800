#include "app/ui/sheets/reel_send_checks.h"

#include <cmath>

#include <fmt/format.h>

#include "app/ui/sheets/reel_frame.h"
#include "app/ui/sheets/send_frame.h"
#include "app/ui/sheets/sheet_widgets.h"

namespace fotarium::app {

namespace {

SelfTestCheck check(std::string name, bool passed, std::string detail) {
  return {std::move(name), passed, std::move(detail)};
}

SelfTestCheck layout_check(const char* name, float body, float preview, bool compact) {
  ui::ReelLayout layout = ui::reel_layout_for_body(body);
  return check(name, layout.preview_height == preview && layout.compact == compact,
               fmt::format("preview {} compact {}", layout.preview_height, layout.compact));
}

SelfTestCheck progress_check(const char* name, std::uint8_t target, double megabytes, const char* working,
                             const char* ready) {
  ui::SendSnapshot progress;
  progress.target = target;
  progress.custom_megabytes = megabytes;
  std::string first = ui::send_progress_texts(progress).title;
  progress.done = true;
  progress.made = 1;
  progress.new_copies = 1;
  std::string second = ui::send_progress_texts(progress).title;
  return check(name, first == working && second == ready, first + " / " + second);
}

}  // namespace

std::vector<SelfTestCheck> selftest_reel_and_send() {
  std::vector<SelfTestCheck> checks;
  checks.push_back(layout_check("a 500-point reel body has a 392-point preview and the compact layout", 500, 392, true));
  checks.push_back(layout_check("a 620-point reel body has a 460-point preview and the full layout", 620, 460, false));
  {
    std::string subtitle = ui::reel_subtitle(ReelSource::marked, 3);
    checks.push_back(check("the reel's subtitle counts the marked photos", subtitle == "From 3 marked photos", subtitle));
  }
  checks.push_back(progress_check("one video for Email is Making Smaller for Email, then Ready for Email", 1, 0,
                                  "Making Smaller for Email", "Ready for Email"));
  checks.push_back(progress_check("a chosen 8 MB is Making Smaller to Fit 8 MB, then Ready to Fit 8 MB",
                                  send_custom_target, 8, "Making Smaller to Fit 8 MB", "Ready to Fit 8 MB"));
  {
    SendSheet sheet;
    sheet.plan = SendPlan{{{"a", true, true, false}, {"b", true, true, false}}, "a"};
    std::string label = ui::send_choosing_texts(sheet, 2, "a").primary;
    checks.push_back(check("videos small enough already are used as they are", label == "Use These Videos", label));
  }
  {
    auto [uv0, uv1] = ui::media_tile_uv(ui::kit::Vec2(48, 36), ui::kit::Vec2(300, 200));
    bool middle = std::abs(uv0.x - 0.0556f) < 1e-3f && std::abs(uv1.x - 0.9444f) < 1e-3f && uv0.y == 0 && uv1.y == 1;
    checks.push_back(check("a 3:2 picture in a 48 by 36 tile shows its middle", middle,
                           fmt::format("{:.4f}–{:.4f} by {:.4f}–{:.4f}", uv0.x, uv1.x, uv0.y, uv1.y)));
  }
  {
    int tint = ui::media_tile_tint(0.5f);
    checks.push_back(check("a tile at half opacity is tinted 128", tint == 128, std::to_string(tint)));
  }
  return checks;
}

}  // namespace fotarium::app
