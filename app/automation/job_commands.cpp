#include "app/automation/job_commands.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/automation/runner.h"
#include "app/state/activity.h"
#include "app/state/app_state.h"
#include "media/clip.h"
#include "media/runtime.h"
#include "media/video_probe.h"
#include "platform/shell/path_identity.h"

namespace fotarium::app {

namespace fs = std::filesystem;

namespace {

// Runs `body` on a thread of its own and waits for it: its result, or none when the
// thread could not start or its body failed.
template <class Body>
auto run_and_wait(Body body) -> std::optional<decltype(body())> {
  std::optional<decltype(body())> result;
  try {
    std::thread thread([&] {
      try {
        result.emplace(body());
      } catch (...) {
        result.reset();
      }
    });
    thread.join();
  } catch (const std::system_error&) {
    return std::nullopt;
  }
  return result;
}

// The words between runs of white space.
std::vector<std::string_view> words_of(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\v\f\r";
  std::vector<std::string_view> words;
  std::size_t start = text.find_first_not_of(kSpace);
  while (start != std::string_view::npos) {
    std::size_t end = std::min(text.find_first_of(kSpace, start), text.size());
    words.push_back(text.substr(start, end - start));
    start = text.find_first_not_of(kSpace, end);
  }
  return words;
}

template <class Number>
std::optional<Number> whole_word(std::string_view word) {
  if (word.starts_with('+')) word.remove_prefix(1);
  Number value{};
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (word.empty() || ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string probe_report_line(const fs::path& path) {
  std::error_code error;
  std::uintmax_t length = fs::file_size(path, error);
  const std::uint64_t size = error ? 0 : static_cast<std::uint64_t>(length);
  const std::string name = path.has_relative_path() ? platform::shell::file_name_text(path) : std::string();

  auto probed = run_and_wait([&] { return media::probe_video_guarded(path); });
  if (!probed) return fmt::format("probe {}: The probe stopped. ({} bytes)", name, size);
  if (!*probed) return fmt::format("probe {}: {} ({} bytes)", name, probed->error(), size);
  const media::VideoInfo& info = **probed;
  const std::string audio = info.audio_codec ? *info.audio_codec : info.has_audio ? "yes" : "none";
  return fmt::format("probe {}: {}x{} {:.2f} fps {:.2f} s video={} audio={} {} bytes", name, info.width, info.height,
                     info.fps, info.duration, info.video_codec.value_or("-"), audio, size);
}

void jobs_wait_step(AppState& state) { activities_collect_finished(state.activities); }

std::expected<void, std::string> test_clip_command(AppState&, std::string_view argument) {
  const std::vector<std::string_view> words = words_of(argument);
  if (words.size() < 5) return std::unexpected(std::string(kTestClipUsage));
  std::string_view seconds_word = words[0];
  if (seconds_word.starts_with('+')) seconds_word.remove_prefix(1);
  double seconds = 0;
  auto [end, ec] = std::from_chars(seconds_word.data(), seconds_word.data() + seconds_word.size(), seconds);
  std::optional<std::uint32_t> width = whole_word<std::uint32_t>(words[1]);
  std::optional<std::uint32_t> height = whole_word<std::uint32_t>(words[2]);
  // An endless clip would write until the disk is full.
  if (seconds_word.empty() || ec != std::errc() || end != seconds_word.data() + seconds_word.size() ||
      std::isinf(seconds) || !width || !height) {
    return std::unexpected(std::string(kTestClipUsage));
  }
  const bool with_sound = words[3] != "silent";
  const fs::path path(words[4]);

  // A folder that cannot be made shows in the writer's own failure.
  if (path.has_parent_path()) {
    std::error_code ignored;
    fs::create_directories(path.parent_path(), ignored);
  }
  auto written = run_and_wait([&]() -> std::expected<void, std::string> {
    std::optional<media::MediaRuntimeGuard> guard;
    if (auto started = media::media_runtime_start()) guard.emplace(std::move(*started));
    return media::render_clip_file(path, seconds, *width, *height, 30, with_sound, false);
  });
  if (!written) return std::unexpected(std::string("the clip writer stopped"));
  if (!*written) return std::unexpected(written->error());
  automation_print("automation: " + probe_report_line(path));
  return {};
}

std::expected<void, std::string> sheet_checks_command(AppState&, std::string_view) {
  return sheet_checks_command(selftest_reel_and_send);
}

std::expected<void, std::string> sheet_checks_command(const std::function<std::vector<SelfTestCheck>()>& checks) {
  auto ran = run_and_wait([&] { return checks(); });
  if (!ran) return std::unexpected(std::string("the checks stopped"));
  std::size_t passed = 0, failed = 0;
  for (const SelfTestCheck& check : *ran) {
    if (check.passed) {
      ++passed;
      automation_print(fmt::format("automation: ok  {}", check.name));
    } else {
      ++failed;
      automation_print(fmt::format("automation: FAILED {}: {}", check.name, check.detail));
    }
  }
  automation_print(fmt::format("automation: sheet checks: {} passed, {} failed", passed, failed));
  return {};
}

}  // namespace fotarium::app
