#include "app/ui/inspector/inspector_actions.h"

#include <filesystem>

#include "app/state/app_state.h"
#include "app/state/file_targets.h"
#include "app/state/library_edits.h"
#include "app/ui/frame/frame_shortcuts.h"
#include "app/ui/inspector/inspector_summary.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/chips.h"
#include "platform/shell/show_in_explorer.h"

namespace fotarium::app::ui {

namespace {

constexpr float send_popup_width = 230, file_popup_width = 250;

void control_row(Ui& ui, const std::function<void(Ui&)>& body, bool wrap = false, float gap = -1) {
  float height = ui.style().interact_size.y;
  ui.child(kit::Direction::left_to_right, Vec2(ui.available_width(), 0), body, [&](kit::Layout& layout) {
    layout.cross(kit::Align::center, height).wrapping(wrap);
    if (gap >= 0) layout.spacing(Vec2(gap, layout.spacing().y));
  });
}

void row_label(Ui& ui, const ThemeColors& c, std::string_view text, float height, float space) {
  Rect cell = ui.allocate_exact(Vec2(52, height));
  paint_label(ui.painter(), kit::FontFamily::text, 13, cell.Min.x + space, cell.GetCenter().y, c.text_dim, text);
}

std::vector<std::string> id_list(std::span<const std::string> ids) { return {ids.begin(), ids.end()}; }

void inspector_flag_row(Ui& ui, AppState& state, const ThemeColors& c, std::span<const std::string> ids,
                        std::uint8_t flag) {
  control_row(ui, [&](Ui& row) {
    row_label(row, c, "Flag", 36, 9);
    Response pick = flag_button(row, true, flag == shown_flag_pick);
    row.ctx().tooltip(pick, "Pick (P)");
    Response reject = flag_button(row, false, flag == shown_flag_reject);
    row.ctx().tooltip(reject, "Reject (X)");
    if (pick.clicked) set_rating_or_flag(state, id_list(ids), false, flag_click_value(true, flag));
    if (reject.clicked) set_rating_or_flag(state, id_list(ids), false, flag_click_value(false, flag));
  });
}

void inspector_stars_row(Ui& ui, AppState& state, const ThemeColors& c, std::span<const std::string> ids,
                         bool has_rating, std::uint8_t rating) {
  control_row(ui, [&](Ui& row) {
    row_label(row, c, "Stars", 32, 7);
    int current = has_rating ? rating : 0;
    Response area = row.allocate_and_sense(Vec2(140, 32), kit::Sense::hover(), 0, true);
    float left = area.rect.Min.x, top = area.rect.Min.y, bottom = area.rect.Max.y;
    int hovered = 0;
    std::optional<std::uint8_t> asked;
    for (int i = 1; i <= 5; ++i) {
      Rect cell(left + (i - 1) * 28.0f, top - 6, left + i * 28.0f, bottom + 6);
      Response star = row.sense(row.make_id("star" + std::to_string(i)), cell, kit::Sense::click_only());
      row.ctx().tooltip(star, star_hover_text(i));
      if (star.hovered) hovered = i;
      if (star.clicked) asked = star_click_rating(i, static_cast<std::uint8_t>(current));
    }
    kit::Painter p = row.painter();
    float middle = area.rect.GetCenter().y;
    for (int i = 1; i <= 5; ++i) {
      float cx = left + (i - 0.5f) * 28.0f;
      bool lit = i <= current || (hovered > 0 && i <= hovered);
      paint_icon(p, kit::centered_rect(Vec2(cx, middle), Vec2(17, 17)), i <= current ? 8 : 7,
                 lit ? c.favorite : c.text_dim);
    }
    if (asked) set_rating_or_flag(state, id_list(ids), true, *asked);
  });
}

void inspector_make_row(Ui& ui, AppState& state, InspectorHost& host) {
  control_row(
      ui,
      [&](Ui& row) {
        if (action_button(row, 23, "Make a Reel…", ButtonLook::primary, true).clicked) {
          state.sheet = sheet::MakeReel{std::make_shared<const ViewContext>(view_context(state))};
        }
        Response smaller = action_button(row, 24, "Make Smaller", ButtonLook::secondary, true);
        kit::Id popup = row.make_id("inspector-send-smaller");
        row.ctx().toggle_popup_on(popup, smaller);
        row.ctx().popup(popup, smaller.rect, send_popup_width, [&](Ui& menu) {
          menu.layout().spacing(Vec2(menu.layout().spacing().x, 0));
          host.send_smaller_menu(menu);
        });
      },
      true, 6);
}

void inspector_file_actions_row(Ui& ui, AppState& state, std::span<const std::string> ids, InspectorHost& host) {
  InspectorButtons shown = inspector_buttons(state, ids);
  control_row(
      ui,
      [&](Ui& row) {
        if (shown.edit) {
          Response edit = action_button(row, 57, "Edit", ButtonLook::secondary, true);
          row.ctx().tooltip(edit, "Edit the photo (E)");
          if (edit.clicked) host.photo_editor_open(state, ids.front());
        }
        if (shown.export_images) {
          Response out = action_button(row, 32, "Export…", ButtonLook::secondary, true);
          row.ctx().tooltip(out, "Save full-resolution copies with the edits");
          if (out.clicked) run_file_tool(state, "Export Images", OpenSheetTool{"export-images"});
        }
        if (action_button(row, 2, "Show in File Manager", ButtonLook::secondary, true).clicked) {
          host.show_in_file_manager(inspector_paths(state, ids));
        }
        Response more = icon_button(row, 19, "More", false);
        kit::Id popup = row.make_id("inspector-file-menu");
        row.ctx().toggle_popup_on(popup, more);
        row.ctx().popup(popup, more.rect, file_popup_width, [&](Ui& menu) {
          menu.layout().spacing(Vec2(menu.layout().spacing().x, 0));
          if (FileContextMenu* commands = host.file_menu(); commands && !ids.empty()) {
            file_context_menu_body(*commands, menu, ids.front());
          }
        });
      },
      true, 6);
}

}  // namespace

void InspectorHost::send_smaller_menu(Ui& menu) { (void)menu; }
FileContextMenu* InspectorHost::file_menu() { return nullptr; }
void InspectorHost::photo_editor_open(AppState& state, const std::string& file_id) { (void)state, (void)file_id; }
void InspectorHost::show_in_file_manager(const std::vector<std::string>& paths) {
  std::vector<std::filesystem::path> files(paths.begin(), paths.end());
  platform::shell::show_in_explorer(files);
}

void inspector_flag_rows(Ui& ui, AppState& state, const ThemeColors& colors, std::span<const std::string> ids,
                         std::uint8_t flag, bool has_rating, std::uint8_t rating) {
  inspector_flag_row(ui, state, colors, ids, flag);
  inspector_stars_row(ui, state, colors, ids, has_rating, rating);
}

void inspector_actions(Ui& ui, AppState& state, std::span<const std::string> ids, InspectorHost& host) {
  inspector_make_row(ui, state, host);
  inspector_file_actions_row(ui, state, ids, host);
}

}  // namespace fotarium::app::ui
