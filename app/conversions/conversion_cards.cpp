#include "app/conversions/conversion_cards.h"

#include <mutex>

#include "app/ui/theme.h"
#include "app/ui/widgets/buttons.h"

namespace fotarium::app {

namespace {

struct Conversions {
  std::mutex mutex;
  std::function<std::vector<core::Profile>()> loader;
  std::optional<std::vector<core::Profile>> profiles;
  std::optional<std::string> note;
  std::optional<core::Profile> editing;
};

Conversions& conversions() {
  static Conversions slot;
  return slot;
}

}  // namespace

std::vector<core::Profile> conversion_profiles() {
  Conversions& c = conversions();
  std::lock_guard lock(c.mutex);
  if (!c.profiles && c.loader) c.profiles = c.loader();
  return c.profiles.value_or(std::vector<core::Profile>{});
}

void set_conversion_profiles_loader(std::function<std::vector<core::Profile>()> loader) {
  Conversions& c = conversions();
  std::lock_guard lock(c.mutex);
  c.loader = std::move(loader);
  c.profiles.reset();
}

std::optional<std::string> conversions_note() {
  std::lock_guard lock(conversions().mutex);
  return conversions().note;
}

void set_conversions_note(std::optional<std::string> note) {
  std::lock_guard lock(conversions().mutex);
  conversions().note = std::move(note);
}

std::optional<core::Profile> conversion_editor_state() {
  std::lock_guard lock(conversions().mutex);
  return conversions().editing;
}

void set_conversion_editor_state(std::optional<core::Profile> profile) {
  std::lock_guard lock(conversions().mutex);
  conversions().editing = std::move(profile);
}

void conversions_reset() {
  Conversions& c = conversions();
  std::lock_guard lock(c.mutex);
  c.loader = nullptr;
  c.profiles.reset();
  c.note.reset();
  c.editing.reset();
}

}  // namespace fotarium::app

namespace fotarium::app::ui {

namespace {

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) text += ", ";
    text += word;
  }
  return text;
}

void field_line(Ui& ui, const Palette& P, std::string_view name, std::string_view value) {
  ui.child(kit::Direction::left_to_right, Vec2(ui.available_width(), 0), [&](Ui& row) {
    row.child(kit::Direction::top_down, Vec2(130, 0), [&](Ui& label) { text_label(label, name, 13, P.text_dim); });
    row.child(kit::Direction::top_down, Vec2(row.available_width(), 0),
              [&](Ui& text) { text_label(text, value, 13, P.text); });
  });
}

}  // namespace

void conversion_profile_card(Ui& ui, const core::Profile& profile) {
  const Palette& P = theme_colors(ui);
  strong_label(ui, profile.name, 14, P.text);
  if (!profile.badge.empty()) field_line(ui, P, "Thumbnail badge", profile.badge);
  field_line(ui, P, "Converts to", profile.target);
  field_line(ui, P, "Camera words", profile.keywords.empty() ? "None: chosen by hand only" : joined(profile.keywords));
  field_line(ui, P, "LUT", profile.lut.empty() ? "No LUT chosen" : profile.lut);
}

void conversion_editor_card(Ui& ui, const core::Profile& profile) {
  const Palette& P = theme_colors(ui);
  field_line(ui, P, "Name", profile.name);
  field_line(ui, P, "Thumbnail badge", profile.badge);
  field_line(ui, P, "Converts to", profile.target);
  field_line(ui, P, "Camera words", joined(profile.keywords));
  field_line(ui, P, "LUT", profile.lut.empty() ? "No LUT chosen" : profile.lut);
  ui.child(kit::Direction::right_to_left, Vec2(ui.available_width(), 0), [&](Ui& row) {
    if (action_button(row, no_icon, "Cancel", ButtonLook::secondary, true).clicked) {
      set_conversion_editor_state(std::nullopt);
    }
  });
}

void conversion_add_import_row(Ui& ui) {
  ui.child(kit::Direction::left_to_right, Vec2(ui.available_width(), 0), [&](Ui& row) {
    if (action_button(row, no_icon, "Add Conversion…", ButtonLook::secondary, true).clicked) {
      set_conversion_editor_state(core::new_conversion_profile(""));
    }
    if (action_button(row, no_icon, "Import…", ButtonLook::secondary, true).clicked) {
      set_conversions_note(std::string(conversion_import_unavailable));
    }
  });
}

}  // namespace fotarium::app::ui
