#include "app/viewer/viewer_link_sheet.h"

#include <cmath>

#include "app/state/app_state.h"
#include "app/ui/sheet.h"
#include "app/ui/theme.h"
#include "app/ui/widgets/buttons.h"
#include "app/viewer/viewer_mode.h"

namespace fotarium::app::ui {

namespace {

constexpr Icon icon_warning = 34;
constexpr float sheet_width = 500;
constexpr float sheet_body_height = 360;

}  // namespace

std::string viewer_link_question_text(const std::vector<std::string>& folders) {
  std::string text = folders.size() == 1 ? "A link asks to show this folder:" : "A link asks to show these folders:";
  for (const std::string& folder : folders) text += "\n" + folder;
  text += "\nOpen it only if you expected this.";
  return text;
}

void viewer_link_sheet(AppState& state, kit::Context& ctx) {
  std::optional<std::vector<std::string>> folders = viewer_link_waiting();
  if (!folders) {
    if (named_sheet_open(state.sheet, viewer_link_sheet_id)) state.sheet = sheet::None{};
    return;
  }
  if (!sheet_open(state.sheet)) state.sheet = named_sheet(std::string(viewer_link_sheet_id));
  if (!named_sheet_open(state.sheet, viewer_link_sheet_id)) return;

  const ThemeColors& colors = theme_colors(ctx.dark());
  SheetParams spec;
  spec.id = std::string(viewer_link_sheet_id);
  spec.title = "Open in the Viewer?";
  spec.subtitle = "A link from outside the program";
  spec.width = sheet_width;
  spec.body_height = sheet_body_height;
  spec.icon = icon_warning;
  std::string text = viewer_link_question_text(*folders);
  bool open = false, cancel = false;
  bool close = show_sheet(
      ctx, spec, [&](Ui& body) { sheet_message_body(body, text, colors.text); },
      [&](Ui& footer) {
        footer.child(kit::Direction::right_to_left, Vec2(footer.available_width(), 0), [&](Ui& row) {
          if (action_button(row, no_icon, "Open", ButtonLook::primary, true).clicked) open = true;
          if (action_button(row, no_icon, "Don’t Open", ButtonLook::secondary, true).clicked) cancel = true;
        });
      });
  if (open || cancel || close) {
    state.sheet = sheet::None{};
    viewer_link_answer(state, open);
  }
}

}  // namespace fotarium::app::ui
