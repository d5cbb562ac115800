// The "Send to Phone" submenu of the file context menu: phones nearby, "Choose Phone…",
// the phones on USB with their folders, and "Show QR Code…". The list is rebuilt every
// frame, and every frame the submenu is open keeps the nearby search going.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "app/ui/widgets/labels.h"
#include "core/phone_send.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

inline constexpr float send_to_phone_width = 240;
inline constexpr float send_to_phone_folder_width = 200;

// The "Send to Phone" submenu entry of the file context menu, always drawn.
void send_to_phone_entry(AppState& state, Ui& menu, std::span<const std::string> targets);
// The submenu body: searches, lists, builds and draws.
void send_to_phone_submenu(AppState& state, Ui& submenu, std::span<const std::string> targets);
// Draws the entries; a chosen action goes to `perform_phone_send` with the targets.
void send_to_phone_menu_draw(AppState& state, Ui& submenu, const std::vector<core::SendToPhoneEntry>& entries,
                             std::span<const std::string> targets);

}  // namespace fotarium::app::ui
