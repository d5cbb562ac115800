#include "app/ui/menus/send_to_phone_menu.h"

#include <algorithm>
#include <optional>

#include "app/phones/phone_send.h"
#include "app/state/app_state.h"
#include "app/ui/widgets/menus.h"

namespace fotarium::app::ui {

namespace {

Icon action_icon(const core::PhoneSendAction& action) {
  struct Pick {
    Icon operator()(const core::phone_send::SendNearby&) const { return 56; }
    Icon operator()(const core::phone_send::CopyToPhone&) const { return 1; }
    Icon operator()(const core::phone_send::ChoosePhone&) const { return no_icon; }
    Icon operator()(const core::phone_send::ShowQrCode&) const { return 4; }
  };
  return std::visit(Pick{}, action);
}

// The hint under a row that cannot be chosen, saying why or what to do.
void hint_line(Ui& ui, std::string_view hint) {
  const float size = 12;
  float wrap = std::max(ui.available_width(), 180.0f) - 20;
  Vec2 ts = kit::text_size(ui.fonts(), kit::FontFamily::text, size, hint, wrap);
  Response r = ui.allocate_and_sense(Vec2(wrap + 10, ts.y + 4), kit::Sense::hover());
  Color color = ui.dark() ? kit::rgb(0xAA, 0xAA, 0xAF) : kit::rgb(0x6B, 0x6B, 0x70);
  ui.painter().text(kit::FontFamily::text, size, r.rect.Min + Vec2(10, 4), color, hint, wrap);
}

// Draws the entries; the first chosen action is kept in `chosen`.
void draw_entries(Ui& menu, const std::vector<core::SendToPhoneEntry>& entries,
                  std::optional<core::PhoneSendAction>& chosen) {
  for (const core::SendToPhoneEntry& entry : entries) {
    if (entry.separator) {
      menu_separator(menu);
    } else if (!entry.children.empty()) {
      submenu_item(menu, no_icon, entry.label, true, send_to_phone_folder_width,
                   [&](Ui& submenu) { draw_entries(submenu, entry.children, chosen); });
    } else if (!entry.action) {
      menu_item(menu, no_icon, entry.label, "", false, false, false);
      if (entry.hint) hint_line(menu, *entry.hint);
    } else if (menu_item(menu, action_icon(*entry.action), entry.label, "", false, true, false).clicked && !chosen) {
      chosen = *entry.action;
    }
  }
}

}  // namespace

void send_to_phone_menu_draw(AppState& state, Ui& submenu, const std::vector<core::SendToPhoneEntry>& entries,
                             std::span<const std::string> targets) {
  std::optional<core::PhoneSendAction> chosen;
  draw_entries(submenu, entries, chosen);
  if (chosen) perform_phone_send(state, *chosen, targets);
}

void send_to_phone_submenu(AppState& state, Ui& submenu, std::span<const std::string> targets) {
  // Every frame the menu is open keeps the search going.
  look_for_nearby_phones();
  NearbyPhoneList nearby = list_nearby_phones();
  std::vector<core::PhoneSummary> phones = list_connected_phones();
  send_to_phone_menu_draw(state, submenu, core::build_send_to_phone_menu(nearby.phones, phones, nearby.searching),
                          targets);
}

void send_to_phone_entry(AppState& state, Ui& menu, std::span<const std::string> targets) {
  submenu_item(menu, no_icon, "Send to Phone", true, send_to_phone_width,
               [&](Ui& submenu) { send_to_phone_submenu(state, submenu, targets); });
}

}  // namespace fotarium::app::ui
