// The rows of "Make Smaller to Send": one per size target, each opening the Make Smaller
// to Send sheet. The file context menu's form works on its targets; the shared form (main
// menu, toolbar drop-down, inspector button) on the marked or selected files.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/state/sheet.h"
#include "app/ui/widgets/labels.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

struct SendTarget {
  std::string_view id;  // as the sheet receives it
  std::string_view label;
};
inline constexpr std::array<SendTarget, 4> send_targets = {
    {{"discord", "For Discord"}, {"email", "For Email"}, {"whatsapp", "For WhatsApp"}, {"custom", "Custom Size…"}}};

inline constexpr float send_smaller_context_width = 200;

// The file context menu's submenu body: replaces the open sheet with `MakeSmaller` for the
// targets and the chosen row's target.
void send_smaller_context_menu(const std::optional<std::string>& project_id, Sheet& sheet,
                               std::span<const std::string> targets, Ui& submenu);

// The shared body; the caller sets the popup's width. Rows are disabled while the files
// an action would use are none, and a note says so below them.
void send_smaller_menu(AppState& state, Ui& popup);

// The number of files a Make Smaller to Send choice would use now: the list
// `files_for_action` gives first (the marked list when it must ask).
std::size_t send_smaller_file_count(AppState& state);

}  // namespace fotarium::app::ui
