#include "app/ui/shortcuts.h"

#include <fstream>
#include <iterator>
#include <thread>

namespace fotarium::app::ui {

bool modifiers_match(const kit::Modifiers& e, const ModifierPattern& p) {
  if (p.alt && !e.alt) return false;
  if (p.shift && !e.shift) return false;
  if (!p.ctrl && !p.command) return !e.ctrl && !e.command;
  if (p.ctrl && !e.ctrl) return false;
  if (p.command && !e.command) return false;
  return true;
}

bool consume_shortcut(kit::FrameInput& input, const ModifierPattern& pattern, kit::Key key) {
  return input.consume_if(
      [&](const kit::KeyEvent& e) { return e.pressed && e.key == key && modifiers_match(e.modifiers, pattern); });
}

bool consume_shortcut(kit::Context& ctx, const ModifierPattern& pattern, kit::Key key) {
  return consume_shortcut(ctx.input(), pattern, key);
}

namespace {

std::optional<std::vector<std::uint8_t>> read_whole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<FoundFont> find_font_file(const std::filesystem::path& system_fonts,
                                        const std::filesystem::path& user_fonts,
                                        std::span<const std::string> candidates) {
  for (const std::string& name : candidates) {
    for (const auto* folder : {&system_fonts, &user_fonts}) {
      if (folder->empty()) continue;
      std::error_code ec;
      if (!std::filesystem::is_regular_file(*folder / name, ec)) continue;
      if (auto bytes = read_whole(*folder / name)) return FoundFont{name, std::move(*bytes)};
    }
  }
  return std::nullopt;
}

std::optional<core::MediaFile> current_file_copy(const CurrentProjectFiles& state, std::string_view file_id) {
  const core::MediaFile* file = state.current_project_file(file_id);
  if (!file) return std::nullopt;
  return *file;
}

void run_update_timer(std::chrono::steady_clock::time_point first_check, const std::function<void()>& wake,
                      const std::function<bool(std::chrono::steady_clock::time_point)>& sleep_until) {
  auto sleep = [&](std::chrono::steady_clock::time_point at) {
    if (sleep_until) return sleep_until(at);
    std::this_thread::sleep_until(at);
    return true;
  };
  if (first_check > std::chrono::steady_clock::now() && !sleep(first_check)) return;
  wake();
  for (;;) {
    if (!sleep(std::chrono::steady_clock::now() + std::chrono::hours(1))) return;
    wake();
  }
}

}  // namespace fotarium::app::ui
