#include "app/ui/menus/main_menu.h"

#include <algorithm>
#include <utility>

#include "app/ui/widgets/menus.h"
#include "core/view/mark_labels.h"

namespace fotarium::app::ui {

namespace {

using Kind = MainMenuRow::Kind;

constexpr std::string_view kPicturesTooltip = "Copy photos and videos from the Pictures folder into this project";
constexpr std::string_view kCameraTooltip = "The desktop’s own import for cameras and phones";

class Rows {
 public:
  void heading(std::string label) { add(Kind::heading, std::move(label)); }
  void separator() { add(Kind::separator, {}); }
  MainMenuRow& item(std::string label, Icon icon, std::string_view shortcut, bool enabled, MenuAction action) {
    MainMenuRow& row = add(Kind::item, std::move(label));
    row.icon = icon;
    row.shortcut = shortcut;
    row.enabled = enabled;
    row.action = action;
    return row;
  }
  void check(std::string label, bool checked, MenuAction action) {
    MainMenuRow& row = add(Kind::item, std::move(label));
    row.check_column = true;
    row.checked = checked;
    row.action = action;
  }
  void submenu(Kind kind, std::string label, bool enabled) { add(kind, std::move(label)).enabled = enabled; }
  std::vector<MainMenuRow> take() { return std::move(rows_); }

 private:
  MainMenuRow& add(Kind kind, std::string label) {
    MainMenuRow& row = rows_.emplace_back();
    row.kind = kind;
    row.label = std::move(label);
    return row;
  }

  std::vector<MainMenuRow> rows_;
};

std::string with_label(std::string_view verb, const std::optional<std::string>& label) {
  std::string text(verb);
  if (label) text += " " + *label;
  return text;
}

}  // namespace

std::vector<MainMenuRow> main_menu_rows(const MainMenuFacts& f) {
  Rows r;
  using A = MenuAction;
  r.heading("File");
  r.item("Add Project…", 18, "Ctrl+O", true, A::add_project);
  r.item("Rescan Folders", 45, "F5", f.has_project, A::rescan_folders);
  if (f.project_set) r.item("Remove Project…", 10, "", true, A::remove_project);
  r.item("Settings…", 31, "Ctrl+,", true, A::settings);
  r.separator();
  r.item("Make a Reel…", 23, "Ctrl+Shift+R", f.has_project, A::make_reel);
  r.item("Make a Random Reel…", 23, "", f.has_project, A::make_random_reel);
  r.submenu(Kind::send_submenu, "Make Smaller to Send", true);
  r.item(core::move_rejects_label(f.rejects), 25, "", f.rejects > 0, A::move_rejects_to_trash);
  r.item("Find Duplicates…", 60, "", f.has_project, A::find_duplicates);
  r.item("Get Info", 44, "", f.selection, A::get_info);
  r.item("Set Dates to Capture Time", 12, "", f.selection_datable, A::set_dates);
  r.item("Export Images…", 32, "", f.target_photo, A::export_images);
  r.item("Add Watermark…", 57, "Ctrl+Alt+Shift+W", f.target_photo_or_video, A::add_watermark);
  r.item("Remove Private Info…", 54, "Ctrl+Alt+Shift+P", f.target_photo_or_video, A::remove_private_info);
  r.item("Make a Cinematic Clip…", 27, "", f.cinematic_target, A::cinematic_clip);
  r.item("Import from Pictures…", 32, "", f.has_project, A::import_from_pictures).tooltip = kPicturesTooltip;
  r.item("Import from a Camera or Phone…", 56, "", true, A::import_from_camera).tooltip = kCameraTooltip;
  r.item("Import from Phone…", 56, "Ctrl+Alt+Shift+I", f.phones, A::import_from_phone);
  r.separator();
  r.heading("Edit");
  r.item(with_label("Undo", f.undo_label), 48, "Ctrl+Z", f.undo_label.has_value(), A::undo);
  r.item(with_label("Redo", f.redo_label), 49, "Ctrl+Y", f.redo_label.has_value(), A::redo);
  r.item("Select All", no_icon, "Ctrl+A", f.has_project, A::select_all);
  r.item("Clear Marks", 35, "", f.marked_in_view, A::clear_marks);
  r.separator();
  r.heading("View");
  r.check("Grid", f.mode == ViewMode::Grid, A::view_grid);
  r.check("List", f.mode == ViewMode::List, A::view_list);
  r.check("Cull", f.mode == ViewMode::Cull, A::view_cull);
  r.check("Show Sidebar", f.sidebar_shown, A::toggle_sidebar);
  r.check("Show Inspector", f.inspector_shown, A::toggle_inspector);
  r.check("Stack RAW + JPEG Pairs", f.stack_raw_pairs, A::toggle_stack_raw_pairs);
  r.separator();
  if (f.signed_in || !f.hide_service_signed_out) {
    r.heading(f.service_domain);
    if (f.signed_in) {
      r.item("Upload to " + f.service_domain + "…", 33, "", f.upload_possible, A::upload);
      r.submenu(Kind::upload_submenu, "Add to Existing", f.upload_possible);
      r.item("New Velpora…", 28, "", true, A::new_velpora);
      r.item("New Sight…", 46, "", true, A::new_sight);
      r.item("Sign Out of " + f.service_domain, 10, "", true, A::sign_out);
    } else {
      r.item("Sign In to " + f.service_domain + "…", 29, "", true, A::sign_in);
    }
    r.separator();
  }
  r.heading("Help");
  r.item("Check for Updates…", 32, "", true, A::check_for_updates);
  r.item("About Velporas Fotarium", 44, "", true, A::about);
  return r.take();
}

Vec2 main_menu_extent(const Ui& menu, const std::vector<MainMenuRow>& rows) {
  using kit::FontFamily;
  Vec2 extent(0, 0);
  for (const MainMenuRow& row : rows) {
    float width = 0;
    switch (row.kind) {
      case Kind::heading:
        width = 10 + label_width(menu, FontFamily::semibold, 12, row.label) + 10;
        extent.y += 26;
        break;
      case Kind::separator:
        extent.y += 9;
        break;
      case Kind::item:
      case Kind::send_submenu:
      case Kind::upload_submenu:
        width = menu_item_label_offset(row.check_column, row.icon != no_icon) +
                label_width(menu, FontFamily::text, 14, row.label) + 10;
        // The shortcut keeps a clear gap from the label; a submenu row keeps room for its arrow.
        if (!row.shortcut.empty()) width += 24 + label_width(menu, FontFamily::text, 12.5f, row.shortcut);
        if (row.kind != Kind::item) width += 28;
        extent.y += 34;
        break;
    }
    extent.x = std::max(extent.x, width);
  }
  return extent;
}

void main_menu(Ui& menu, MainMenuHost& host) { main_menu(menu, host, main_menu_rows(host.main_menu_facts())); }

void main_menu(Ui& menu, MainMenuHost& host, const std::vector<MainMenuRow>& rows) {
  std::optional<MenuAction> clicked;
  for (const MainMenuRow& row : rows) {
    switch (row.kind) {
      case Kind::heading:
        menu_heading(menu, row.label);
        break;
      case Kind::separator:
        menu_separator(menu);
        break;
      case Kind::send_submenu:
        submenu_item(menu, no_icon, row.label, row.enabled, send_menu_width,
                     [&](Ui& submenu) { send_menu_body(submenu, host); });
        break;
      case Kind::upload_submenu:
        host.upload_menu_item(menu, row.enabled);
        break;
      case Kind::item: {
        Response r = menu_item(menu, row.icon, row.label, row.shortcut, row.checked, row.enabled, row.check_column);
        if (!row.tooltip.empty()) menu.ctx().tooltip(r, row.tooltip);
        if (r.clicked) clicked = row.action;
        break;
      }
    }
  }
  // Run after every row is drawn: an action may change what the rows were read from.
  if (clicked) host.run_menu_action(*clicked);
}

void send_menu_body(Ui& submenu, MainMenuHost& host) { host.send_smaller_menu(submenu); }

}  // namespace fotarium::app::ui
