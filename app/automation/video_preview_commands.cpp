#include "app/automation/video_preview_commands.h"

#include <charconv>
#include <cmath>
#include <mutex>

#include <fmt/format.h>

#include "app/ui/video_preview/viewer_video.h"

namespace fotarium::app {

namespace {

std::optional<double> seconds_word(std::string_view word) {
  double value = 0;
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

std::expected<std::string, std::string> video_preview_report() {
  std::lock_guard lock(ui::viewer_video_mutex());
  const std::optional<ui::ViewerVideo>& slot = ui::viewer_video_slot();
  if (!slot) return std::unexpected(std::string("no video is playing in the viewer"));
  bool playing = slot->player && slot->player->shared->playing.load();
  return fmt::format("automation: video-preview playing={} at={:.2f} duration={:.2f} frames={}", playing,
                     ui::viewer_video_shown_position(*slot), slot->duration, slot->last_frame);
}

AutomationOutcome video_preview_command(AutomationRunner&, AppState&, std::string_view argument) {
  std::vector<std::string_view> words = automation_words(argument);
  std::string_view first = words.empty() ? std::string_view() : words[0];
  if (first == "print") {
    auto report = video_preview_report();
    if (!report) return std::unexpected(report.error());
    automation_print(*report);
    return std::nullopt;
  }
  if (first == "toggle") {
    ui::viewer_video_toggle();
    return std::nullopt;
  }
  if (first == "seek" || first == "skip") {
    std::optional<double> seconds = words.size() > 1 ? seconds_word(words[1]) : std::nullopt;
    if (!seconds) return std::unexpected(std::string("a number of seconds"));
    if (first == "seek") {
      ui::viewer_video_seek(*seconds);
    } else {
      ui::viewer_video_skip(*seconds);
    }
    return std::nullopt;
  }
  return std::unexpected(std::string(kVideoPreviewUsage));
}

std::vector<AutomationCommand> video_preview_commands() {
  return {{"video-preview", std::string(kVideoPreviewUsage) + " (the viewer's own player)", video_preview_command}};
}

}  // namespace fotarium::app
