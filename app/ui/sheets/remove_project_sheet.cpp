#include "app/ui/sheets/remove_project_sheet.h"

#include "app/state/app_state.h"
#include "app/state/projects.h"
#include "app/ui/theme.h"
#include "app/ui/widgets/buttons.h"
#include "core/catalogue/library.h"

namespace fotarium::app::ui {

namespace {

constexpr Icon icon_remove = 1;
constexpr float sheet_width = 500;
constexpr float sheet_body_height = 560;

}  // namespace

SheetParams remove_project_sheet_params(const core::MediaProject& project) {
  SheetParams params;
  params.id = std::string(remove_project_sheet_id);
  params.title = "Remove “" + project.name + "”?";
  params.subtitle = project.path;
  params.width = sheet_width;
  params.body_height = sheet_body_height;
  params.accent = kit::rgb(0x0A, 0x64, 0xD8);
  params.icon = icon_remove;
  return params;
}

void remove_project_body(Ui& ui, float width, Color text) {
  ui.child(kit::Direction::top_down, Vec2(width, 0), [&](Ui& column) {
    column.layout().spacing(Vec2(column.layout().spacing().x, 8));
    text_label(column, remove_project_message, 13.5f, text);
  });
}

void remove_project_footer(Ui& ui, bool& remove_pressed, bool& cancel_pressed) {
  auto [primary, cancel] = sheet_footer_buttons(ui, "Remove Project", true);
  remove_pressed = primary;
  cancel_pressed = cancel;
}

void remove_project_sheet(AppState& state, kit::Context& ctx, const std::string& project_id) {
  const core::MediaProject* found = core::find_project(state.library, project_id);
  if (found == nullptr) {
    state.sheet = sheet::None{};
    return;
  }
  // A copy: nothing the frame draws may outlive a change of the library's list.
  const core::MediaProject project = *found;
  const ThemeColors& colors = theme_colors(ctx.dark());
  SheetParams params = remove_project_sheet_params(project);
  const float body_width = sheet_geometry(params.width, params.body_height, ctx.screen_size()).width - 48;
  bool remove_pressed = false, cancel_pressed = false;
  bool close = show_sheet(
      ctx, params, [&](Ui& body) { remove_project_body(body, body_width, colors.text); },
      [&](Ui& footer) { remove_project_footer(footer, remove_pressed, cancel_pressed); });
  if (remove_pressed) {
    remove_project(state, project_id);
    state.sheet = sheet::None{};
  } else if (close || cancel_pressed) {
    state.sheet = sheet::None{};
  }
}

}  // namespace fotarium::app::ui
