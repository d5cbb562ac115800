// Keyboard shortcuts of the main window, the search for font files, a copy of a catalogue
// record by id, and the timer that wakes the window for update checks.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/ui/kit/context.h"
#include "core/catalogue/model.h"

namespace fotarium::app::ui {

struct ModifierPattern {
  bool alt = false;
  bool ctrl = false;
  bool shift = false;
  bool command = false;  // Ctrl: every event with Ctrl held carries command too
};

// Shift and Alt of the pattern must be held (others may be); Ctrl/command exactly as asked.
bool modifiers_match(const kit::Modifiers& held, const ModifierPattern& pattern);
// True when a matching press (repeats included) is in this frame's input; every matching
// press is taken out.
bool consume_shortcut(kit::Context& ctx, const ModifierPattern& pattern, kit::Key key);
bool consume_shortcut(kit::FrameInput& input, const ModifierPattern& pattern, kit::Key key);

struct FoundFont {
  std::string name;
  std::vector<std::uint8_t> bytes;
};
// The first candidate readable in the system folder, else in the user's folder (a candidate is
// looked for in both before the next one); none when no candidate can be read.
std::optional<FoundFont> find_font_file(const std::filesystem::path& system_fonts, const std::filesystem::path& user_fonts,
                                        std::span<const std::string> candidates);

// What the main window needs of the application state to look a file up.
class CurrentProjectFiles {
 public:
  virtual ~CurrentProjectFiles() = default;
  // The file with that id in the current project; none without a current project or file.
  virtual const core::MediaFile* current_project_file(std::string_view file_id) const = 0;
};
std::optional<core::MediaFile> current_file_copy(const CurrentProjectFiles& state, std::string_view file_id);

// The update timer's body: waits until `first_check` (not at all when it has passed), wakes,
// then wakes every hour. `sleep_until` returns false to end the loop (only tests end it).
void run_update_timer(std::chrono::steady_clock::time_point first_check, const std::function<void()>& wake,
                      const std::function<bool(std::chrono::steady_clock::time_point)>& sleep_until = {});

}  // namespace fotarium::app::ui
