#include "app/ui/sheets/paste_edits.h"

#include <algorithm>

#include "app/photo_editor/edit_clipboard.h"
#include "app/state/app_state.h"
#include "app/state/sheet.h"
#include "app/ui/sheet.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/fields.h"
#include "core/text/numbers.h"

namespace fotarium::app::ui {

namespace {

constexpr float kSheetWidth = 480;
constexpr float kBodyHeight = 560;
constexpr Color kAccent = kit::rgb(10, 100, 216);

bool chosen(const PasteEditsChoice& choice, std::string_view key) {
  return std::ranges::find(choice.groups, key) != choice.groups.end();
}

void switch_row(Ui& ui, bool& on, std::string_view label, std::string_view summary, const ThemeColors& colors) {
  ui.child(kit::Direction::left_to_right, Vec2(ui.available_width(), 0), [&](Ui& row) {
    toggle_switch(row, on);
    row.child(kit::Direction::top_down, Vec2(row.available_width(), 0), [&](Ui& text) {
      text.layout().spacing(Vec2(text.layout().spacing().x, 2));
      text_label(text, label, 14, colors.text);
      if (!summary.empty()) text_label(text, summary, 12, colors.text_dim);
    });
  }, [](kit::Layout& l) { l.cross(kit::Align::center, 40); });
}

}  // namespace

std::optional<PasteEditsChoice>& paste_edits_choice_slot() {
  thread_local std::optional<PasteEditsChoice> slot;
  return slot;
}

PasteEditsChoice paste_edits_default_choice(const core::Recipe& copied) {
  PasteEditsChoice choice;
  for (core::RecipeGroup group : core::recipe_edited_groups(copied)) {
    choice.groups.emplace_back(core::recipe_group_name(group));
  }
  return choice;
}

void paste_edits_switch(PasteEditsChoice& choice, std::string_view key, bool on) {
  std::erase(choice.groups, key);
  if (on) choice.groups.emplace_back(key);
}

std::vector<std::size_t> paste_edits_group_indices(const PasteEditsChoice& choice) {
  std::vector<std::size_t> indices;
  for (const std::string& key : choice.groups) {
    if (std::optional<core::RecipeGroup> group = core::recipe_group_from_name(key)) {
      indices.push_back(static_cast<std::size_t>(*group));
    }
  }
  return indices;
}

void paste_edits_body(Ui& ui, float sheet_width, const core::Recipe& copied, PasteEditsChoice& choice,
                      const ThemeColors& colors) {
  float width = sheet_width - 48;
  ui.child(kit::Direction::top_down, Vec2(width, 0), [&](Ui& body) {
    for (core::RecipeGroup group : core::recipe_edited_groups(copied)) {
      std::string_view key = core::recipe_group_name(group);
      bool on = chosen(choice, key);
      bool was = on;
      switch_row(body, on, core::recipe_group_label(group), core::recipe_group_summary(copied, group, 3), colors);
      if (on != was) paste_edits_switch(choice, key, on);
    }
    if (core::recipe_has_geometry(copied)) switch_row(body, choice.geometry, "Crop & orientation", "", colors);
  });
}

void paste_edits_sheet(AppState& state, kit::Context& ctx, const std::vector<std::string>& file_ids) {
  std::optional<core::Recipe> copied = edit_clipboard_get();
  if (!copied) {
    state.sheet = sheet::None{};
    return;
  }
  std::optional<PasteEditsChoice>& slot = paste_edits_choice_slot();
  PasteEditsChoice choice = slot ? *slot : paste_edits_default_choice(*copied);
  bool can_paste = !choice.groups.empty() || choice.geometry;
  const ThemeColors& c = theme_colors(ctx.dark());
  SheetParams params;
  params.id = std::string(paste_edits_sheet_id);
  params.title = "Paste Edit Settings";
  params.subtitle = core::format_count(file_ids.size(), "file");
  params.width = kSheetWidth;
  params.body_height = kBodyHeight;
  params.accent = kAccent;
  params.icon = 37;
  bool paste = false, cancel = false;
  float width = sheet_geometry(kSheetWidth, kBodyHeight, ctx.screen_size()).width;
  bool close = show_sheet(
      ctx, params, [&](Ui& body) { paste_edits_body(body, width, *copied, choice, c); },
      [&](Ui& footer) { std::tie(paste, cancel) = sheet_footer_buttons(footer, "Paste", can_paste); });
  if (paste) {
    paste_edit_settings(state, file_ids, paste_edits_group_indices(choice), choice.geometry);
    state.sheet = sheet::None{};
  } else if (cancel || close) {
    state.sheet = sheet::None{};
  } else {
    slot = std::move(choice);
  }
}

}  // namespace fotarium::app::ui
