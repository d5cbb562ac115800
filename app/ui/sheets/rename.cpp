#include "app/ui/sheets/rename.h"

#include <optional>
#include <string>

#include "app/state/app_state.h"
#include "app/state/renames.h"
#include "app/state/view_cache.h"
#include "app/ui/sheet.h"
#include "app/ui/theme.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/fields.h"
#include "core/text/file_names.h"
#include "core/text/unicode.h"

namespace fotarium::app::ui {

namespace {

constexpr std::string_view kExtensionWarning = "The extension changes: the file may not open as before.";

struct RenameFrame {
  std::string text;
  std::optional<std::string> error;
  bool submit = false;
  bool rename_pressed = false;
  bool cancel_pressed = false;
};

void rename_sheet_body(Ui& ui, RenameFrame& frame, std::string_view file_id, std::string_view current_name) {
  const ThemeColors& c = theme_colors(ui);
  kit::Context& ctx = ui.ctx();
  kit::Id field = rename_field_id();
  bool& focused_once = ctx.memory().kept<bool>(rename_focused_key(file_id));
  // Until the field has had the focus once for this file; later the user's moves stand.
  bool give_focus = !focused_once;
  if (give_focus) ctx.interaction().request_focus(field);

  Response r = text_field(ui, field, frame.text, ui.available_width(), "Name", frame.error.has_value());
  if (give_focus && r.focused) {
    kit::set_text_edit_selection(ctx, field, rename_stem_selection(frame.text));
    focused_once = true;
  }
  if (r.changed) frame.error.reset();
  if (r.keyboard_activated) frame.submit = true;

  ui.add_space(8);
  if (frame.error) {
    text_label(ui, *frame.error, 12.5f, c.danger);
  } else if (core::extensions_differ(current_name, frame.text)) {
    text_label(ui, kExtensionWarning, 12.5f, c.warning);
  }
}

}  // namespace

bool rename_allowed(std::string_view name) { return !core::trim_white_space(name).empty(); }

kit::TextSelection rename_stem_selection(std::string_view name) {
  std::size_t dot = name.rfind('.');
  auto end = static_cast<std::uint32_t>(dot == std::string_view::npos || dot == 0 ? name.size() : dot);
  return kit::TextSelection{end, 0};
}

kit::Id rename_text_key(std::string_view file_id) { return kit::id_combine(kit::id_combine(0, "rename-text"), file_id); }
kit::Id rename_error_key(std::string_view file_id) {
  return kit::id_combine(kit::id_combine(0, "rename-error"), file_id);
}
kit::Id rename_focused_key(std::string_view file_id) {
  return kit::id_combine(kit::id_combine(0, "rename-focused"), file_id);
}
kit::Id rename_field_id() { return kit::id_combine(0, "rename-field"); }

void rename_sheet(AppState& state, kit::Context& ctx, std::string_view file_id) {
  const core::MediaFile* file = current_project_file(state, file_id);
  if (!file) {
    state.sheet = sheet::None{};
    return;
  }
  const std::string current_name = file->name;
  kit::Memory& memory = ctx.memory();
  RenameFrame frame;
  if (const std::string* kept = memory.find_kept<std::string>(rename_text_key(file_id))) {
    frame.text = *kept;
  } else {
    frame.text = current_name;
  }
  if (const auto* kept = memory.find_kept<std::optional<std::string>>(rename_error_key(file_id))) frame.error = *kept;

  SheetParams params;
  params.id = "rename";
  params.title = "Rename";
  params.subtitle = core::decode_utf8_lossy(file->relative_path);
  params.width = 480;
  params.body_height = 560;
  params.accent = kit::rgb(10, 100, 216);
  params.icon = 39;
  bool close = show_sheet(
      ctx, params, [&](Ui& body) { rename_sheet_body(body, frame, file_id, current_name); },
      [&](Ui& footer) {
        auto [primary, cancel] = sheet_footer_buttons(footer, "Rename", rename_allowed(frame.text));
        frame.rename_pressed = primary;
        frame.cancel_pressed = cancel;
      });

  bool finished = false;
  // Enter and the button take the same names: a name the button refuses does nothing on Enter.
  if ((frame.submit || frame.rename_pressed) && rename_allowed(frame.text)) {
    std::expected<void, std::string> renamed = rename_file(state, file_id, frame.text);
    if (renamed) {
      finished = true;
    } else {
      frame.error = renamed.error();
    }
  }
  // Enter let the field go; when the name stays, the user goes on typing in it.
  if (!finished && (frame.submit || frame.rename_pressed)) ctx.interaction().request_focus(rename_field_id());
  if (finished || close || frame.cancel_pressed) {
    // The next opening starts from a field without the keyboard, to choose the stem again.
    if (ctx.interaction().focused() == rename_field_id()) ctx.interaction().clear_focus();
    memory.forget<std::string>(rename_text_key(file_id));
    memory.forget<std::optional<std::string>>(rename_error_key(file_id));
    memory.forget<bool>(rename_focused_key(file_id));
    state.sheet = sheet::None{};
    return;
  }
  memory.kept<std::string>(rename_text_key(file_id)) = std::move(frame.text);
  memory.kept<std::optional<std::string>>(rename_error_key(file_id)) = std::move(frame.error);
}

}  // namespace fotarium::app::ui
