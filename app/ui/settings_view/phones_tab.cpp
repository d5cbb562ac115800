// The Phones tab: what happens when a phone is plugged in, Android phones sending over the
// network, the firewall, and iPhones over USB.
#include "app/phones/phone_receiver.h"
#include "app/state/app_state.h"
#include "app/state/saving.h"
#include "app/ui/settings_view/settings_view.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/fields.h"
#include "app/ui/widgets/option_row.h"
#include "core/settings_keys.h"
#include "core/text/unicode.h"

namespace fotarium::app::ui {

namespace {

// Where iPhone support comes from on this system.
constexpr std::string_view iphone_package_page = "https://packages.debian.org/stable/usbmuxd";

void dim_text(Ui& ui, std::string_view text) { text_label(ui, text, 12.5f, theme_colors(ui).text_dim); }

// An icon in a colour, then the wrapped text.
void status_row(Ui& ui, Icon icon, std::string_view text, Color color) {
  ui.child(kit::Direction::left_to_right, Vec2(ui.available_width(), 0), [&](Ui& row) {
    Response mark = row.allocate_and_sense(Vec2(18, 18), kit::Sense::hover());
    paint_icon(row.painter(), mark.rect, icon, color);
    row.child(kit::Direction::top_down, Vec2(row.available_width(), 0),
              [&](Ui& column) { text_label(column, text, 12.5f, color); });
  });
}

}  // namespace

namespace {

Response radio_row(Ui& ui, std::string_view label, std::string_view hint, bool selected) {
  const Palette& P = theme_colors(ui);
  bool dark = ui.dark();
  Response r = ui.allocate_and_sense(Vec2(ui.available_width(), 44), kit::Sense::click_and_focus());
  kit::Painter p = ui.painter();
  if (r.hovered) p.rect_filled(r.rect, 6, dark ? kit::rgb(0x3E, 0x3E, 0x40) : kit::rgb(0xE6, 0xE6, 0xE9));
  float middle = r.rect.GetCenter().y;
  Vec2 centre(r.rect.Min.x + 16, middle);
  Color accent = kit::rgb(0x0A, 0x64, 0xD8);
  if (selected) {
    p.circle_stroke(centre, 8, 1.5f, accent);
    p.circle_filled(centre, 4.5f, accent);
  } else {
    p.circle_stroke(centre, 8, 1.5f, dark ? kit::rgb(0x7C, 0x7C, 0x80) : kit::rgb(0x9A, 0x9A, 0x9F));
  }
  float x = r.rect.Min.x + 34;
  if (hint.empty()) {
    paint_label(p, kit::FontFamily::text, 14, x, middle, P.text, label);
  } else {
    paint_label(p, kit::FontFamily::text, 14, x, middle - 8, P.text, label);
    float room = std::max(0.0f, r.rect.Max.x - 8 - x);
    p.text_layout(ui.fonts().elided(kit::FontFamily::text, 12, hint, room), Vec2(x, middle + 2), P.text_dim);
  }
  Color ring = dark ? kit::rgba(0x34, 0x84, 0xD9, 0xD9) : kit::rgba(0x00, 0x5E, 0xC4, 0xD9);
  ui.focus_ring(r, r.rect, 8, ring);
  return r;
}

// A radio row that notes where it was drawn under `name`.
bool named_radio_row(Ui& ui, std::string_view name, std::string_view label, std::string_view hint, bool selected) {
  Response r = radio_row(ui, label, hint, selected);
  note_settings_control(ui, name, r.rect);
  return r.clicked;
}

}  // namespace

bool radio_option_row(Ui& ui, std::string_view label, std::string_view hint, bool selected) {
  return radio_row(ui, label, hint, selected).clicked;
}

void phone_auto_import_card(Ui& ui, AppState& state, const SettingsActions& actions) {
  const Palette& P = theme_colors(ui);
  core::Settings& settings = state.settings;
  std::string mode = core::settings_text(settings, "phones.autoImport").value_or("");
  if (mode != "automatic" && mode != "ask") mode = "off";
  strong_label(ui, "When a phone is plugged in", 14, P.text);
  struct Choice {
    const char* label;
    const char* hint;
    const char* value;
  };
  static const Choice choices[] = {
      {"Do nothing", "Phones show in the sidebar while plugged in.", "off"},
      {"Ask", "Opens Import from Phone with what’s new.", "ask"},
      {"Import automatically", "Copies what’s new into a folder; never deletes from the phone.", "automatic"},
  };
  for (const Choice& choice : choices) {
    if (named_radio_row(ui, std::string("auto-import:") + choice.value, choice.label, choice.hint,
                        mode == choice.value)) {
      core::set_settings_value(settings, "phones.autoImport", choice.value);
      mark_settings_dirty(state);
    }
  }
  if (mode != "automatic") return;
  std::string folder = core::settings_text(settings, "phones.autoImport.folder").value_or("");
  ui.child(
      kit::Direction::left_to_right, Vec2(ui.available_width(), 0),
      [&](Ui& row) {
        row.add_space(34);
        float room = std::max(0.0f, row.available_width() - 110);
        row.child(kit::Direction::top_down, Vec2(room, 0), [&](Ui& text) {
          if (folder.empty())
            text_label(text, "No folder chosen: it asks instead.", 13, P.warning);
          else
            text_label(text, folder, 13, P.text);
        });
        Response choose = action_button(row, 1, "Choose…", ButtonLook::secondary, true);
        note_settings_control(row, "auto-import-folder", choose.rect);
        if (choose.clicked && actions.pick_folder) {
          if (auto chosen = actions.pick_folder("Import Phones Automatically into")) {
            core::set_settings_value(settings, "phones.autoImport.folder", core::decode_utf8_lossy(chosen->native()));
            mark_settings_dirty(state);
          }
        }
      },
      [](kit::Layout& l) { l.cross(kit::Align::center, 36); });
  bool by_month = core::settings_flag(settings, "phones.autoImport.byMonth").value_or(true);
  option_row(ui, "In folders by month", "Year and month subfolders, like 2026/11.", [&](Ui& control) {
    Response r = toggle_switch(control, by_month);
    note_settings_control(control, "auto-import-by-month", r.rect);
    if (r.changed) {
      core::set_settings_value(settings, "phones.autoImport.byMonth", by_month);
      mark_settings_dirty(state);
    }
  });
}

void android_receive_card(Ui& ui, AppState& state) {
  const Palette& P = theme_colors(ui);
  core::Settings& settings = state.settings;
  bool enabled = core::settings_flag(settings, "phones.receive.enabled").value_or(false);
  bool shown = enabled;
  option_row(ui, "Let Android phones send to this computer",
             "Quick Share over Wi-Fi. Every request asks first and shows the phone’s code.", [&](Ui& control) {
               Response r = toggle_switch(control, enabled);
               note_settings_control(control, "receive-enabled", r.rect);
               if (r.changed) {
                 core::set_settings_value(settings, "phones.receive.enabled", enabled);
                 mark_settings_dirty(state);
                 phone_receiver_sync(state);
               }
             });
  if (!shown) return;
  dim_text(ui, "Files go to this project’s “Received from Android” folder:");
  std::optional<std::string> receiving = phone_receive_project(state);
  for (const core::MediaProject& project : state.library.projects) {
    if (project.temporary) continue;
    if (named_radio_row(ui, "receive-project:" + project.id, project.name, "", receiving && *receiving == project.id)) {
      core::set_settings_value(settings, "phones.receive.project", project.id);
      mark_settings_dirty(state);
      phone_receiver_sync(state);
    }
  }
  dim_text(ui, "This computer appears as “" + pc_device_name() + "” on phones.");
  if (receiver_blocked_flag()) {
    status_row(ui, 34,
               "A phone’s connection was blocked. Allow Velporas Fotarium in your firewall or security software.",
               P.warning);
  }
}

void phone_firewall_card(Ui& ui, AppState&) {
  const Palette& P = theme_colors(ui);
  strong_label(ui, "Phones connecting to this computer", 14, P.text);
  dim_text(ui, "Receiving and Show QR Code… need the system’s firewall to let phones in on private networks.");
  // No firewall's rules can be read here: the line says only what is known.
  status_row(ui, 35, "No firewall rule is known to block phones.", P.text_dim);
}

void iphone_card(Ui& ui, AppState&, const SettingsActions& actions) {
  const Palette& P = theme_colors(ui);
  strong_label(ui, "iPhones over USB", 14, P.text);
  dim_text(ui,
           "The system reads an iPhone through usbmuxd: install the usbmuxd package, plug the iPhone in, unlock it "
           "and tap Trust. iPhones don’t let the system delete photos.");
  Response get = action_button(ui, 32, "Get usbmuxd", ButtonLook::quiet, true);
  note_settings_control(ui, "iphone-help", get.rect);
  if (get.clicked && actions.open_link) {
    actions.open_link(iphone_package_page);
  }
}

}  // namespace fotarium::app::ui
