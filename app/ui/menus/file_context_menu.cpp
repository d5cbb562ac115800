#include "app/ui/menus/file_context_menu.h"

#include <algorithm>

#include "app/service/service_menu_access.h"
#include "app/state/app_state.h"
#include "app/state/selection.h"
#include "app/state/view_cache.h"
#include "app/ui/menus/edit_settings_menu.h"
#include "app/ui/menus/file_menu_entries.h"
#include "app/ui/menus/flag_rating_menu.h"
#include "app/ui/menus/mark_entries.h"
#include "app/ui/menus/send_to_phone_menu.h"
#include "app/ui/menus/service_entries.h"
#include "app/ui/menus/video_entries.h"
#include "core/catalogue/library.h"
#include "core/recipe.h"
#include "core/text/numbers.h"

namespace fotarium::app::ui {

namespace {

using E = FileMenuEntry;

bool is_photo(const core::MediaFile& file) { return file.kind == core::MediaKind::Image; }
bool is_photo_or_video(const core::MediaFile& file) {
  return file.kind == core::MediaKind::Image || file.kind == core::MediaKind::Video;
}

// The counts the rules read, from one walk over the targets (the export label needs every
// photo counted, so the walk cannot stop at a first match).
struct TargetFacts {
  std::uint64_t photos = 0;
  bool photo_or_video = false;
  std::uint64_t cinematic = 0;
};

TargetFacts target_facts(AppState& state, const FileMenuTargets& targets, const FileMenuServices& services) {
  TargetFacts f;
  for (const std::string& id : targets.target_ids) {
    const core::MediaFile* file = current_project_file(state, id);
    if (file == nullptr) continue;
    if (is_photo(*file)) ++f.photos;
    f.photo_or_video = f.photo_or_video || is_photo_or_video(*file);
  }
  for (const std::string& id : targets.target_ids) {
    bool possible = false;
    if (services.cinematic_possible) {
      possible = services.cinematic_possible(state, id);
    } else if (const core::MediaFile* file = current_project_file(state, id)) {
      possible = is_photo_or_video(*file);
    }
    if (possible) ++f.cinematic;
  }
  return f;
}

bool copy_edited_shown(AppState& state, const FileMenuTargets& targets) {
  if (targets.target_ids.size() != 1) return false;
  const core::MediaFile* file = current_project_file(state, targets.target_ids.front());
  return file != nullptr && is_photo(*file) && file->image_edit && core::recipe_has_visible_edits(*file->image_edit);
}

bool project_in_library(const AppState& state) {
  return state.current_project && core::find_project(state.library, *state.current_project) != nullptr;
}

class Rows {
 public:
  void item(E entry, std::string label, Icon icon, std::string_view shortcut = {}, bool enabled = true,
            std::string_view tooltip = {}) {
    rows.push_back(FileMenuRow{entry, std::move(label), icon, shortcut, enabled, false, tooltip});
  }
  void submenu(E entry, std::string label) {
    rows.push_back(FileMenuRow{entry, std::move(label), no_icon, {}, true, true, {}});
  }
  void separator() { rows.push_back(FileMenuRow{}); }
  std::vector<FileMenuRow> rows;
};

constexpr std::string_view cinematic_tooltip =
    "A short clip that drifts slowly across the photo or video, in 9:16, 16:9, 4:5 or square, with cinematic bars and "
    "a credit";
constexpr std::string_view pictures_tooltip =
    "A copy goes into Pictures \u203a Velporas Fotarium, where photo apps show it";
constexpr std::string_view copy_edited_tooltip =
    "Copy the picture with its crop and adjustments, to paste into other apps (Copy To\u2026 copies the original file)";

}  // namespace

std::string export_images_label(std::uint64_t photos) {
  if (photos == 1) return "Export Image\u2026";
  return "Export " + core::format_integer_grouped(static_cast<std::int64_t>(photos)) + " Images\u2026";
}

std::optional<FileMenuTargets> file_menu_targets(AppState& state, const std::string& clicked_id) {
  const core::MediaFile* clicked = current_project_file(state, clicked_id);
  if (clicked == nullptr) return std::nullopt;
  FileMenuTargets t;
  t.clicked_id = clicked_id;
  t.clicked_file = *clicked;
  if (state.selection.contains(clicked_id)) t.target_ids = selected_files(state);
  // A selected file the view no longer shows still leaves the menu something to act on.
  if (t.target_ids.empty()) t.target_ids = {clicked_id};
  for (const std::string& id : t.target_ids) {
    const core::MediaFile* file = current_project_file(state, id);
    if (file == nullptr) continue;
    t.target_paths.push_back(file->path);
    t.any_photo = t.any_photo || is_photo(*file);
  }
  return t;
}

std::vector<FileMenuRow> file_menu_rows(AppState& state, const FileMenuTargets& targets,
                                        const FileMenuServices& services) {
  const TargetFacts f = target_facts(state, targets, services);
  const bool one = targets.target_ids.size() == 1;
  Rows r;
  if (one && is_photo(targets.clicked_file)) r.item(E::edit_photo, "Edit Photo\u2026", 57, "E");
  if (targets.any_photo) r.submenu(E::edits, "Edits");
  r.item(E::open, "Open", 47, "Space");
  r.item(E::open_with_default_app, "Open with Default App", 47);
  r.item(E::show_in_file_manager, "Show in File Manager", 2);
  r.item(E::get_info, "Get Info", 44);
  r.item(E::set_dates, "Set Dates to Capture Time", 12, {}, f.photo_or_video);
  if (f.photos > 0) r.item(E::export_images, export_images_label(f.photos), 32);
  r.item(E::add_watermark, "Add Watermark\u2026", 57, {}, f.photo_or_video);
  r.item(E::remove_private_info, "Remove Private Info\u2026", 54, {}, f.photo_or_video);
  if (f.cinematic == 1) r.item(E::cinematic_clip, "Make a Cinematic Clip\u2026", 27, {}, true, cinematic_tooltip);
  r.item(E::copy_to_pictures, "Copy to Pictures", 26, {}, f.photo_or_video, pictures_tooltip);
  if (one) {
    if (const core::MediaFile* file = current_project_file(state, targets.target_ids.front()))
      r.item(E::open_in_default_viewer, "Open in Default Viewer", 47, {}, is_photo_or_video(*file));
  }
  r.separator();
  r.item(E::rename, "Rename\u2026", 39, "F2", one);
  r.item(E::copy_to, "Copy To\u2026", 37);
  if (copy_edited_shown(state, targets))
    r.item(E::copy_edited_photo, "Copy Edited Photo", 37, {}, true, copy_edited_tooltip);
  r.item(E::move_to, "Move To\u2026", 38);
  r.item(E::move_to_trash, "Move to Trash\u2026", 25, "Delete");
  r.separator();
  if (targets.any_photo) r.submenu(E::flag_rating, "Flag and Rating");
  // From here on the rows are drawn by their own entries; these are their rules.
  const std::vector<std::string>& ids = targets.target_ids;
  r.item(E::mark, all_targets_marked(state, ids) ? "Unmark" : "Mark", 35, "M");
  if (all_targets_favorite(state, ids)) {
    r.item(E::favorites, "Remove from Favorites", 7);
  } else {
    r.item(E::favorites, "Add to Favorites", 8);
  }
  const bool video = targets_have_video(state, ids);
  if (project_in_library(state)) r.submenu(E::virtual_folders, "Virtual Folders");
  if (video) r.submenu(E::convert_with, "Convert With");
  r.separator();
  r.item(E::add_to_video_editor, "Add to Video Editor", 27, {}, video);
  if (video) r.submenu(E::video_tools, "Video Tools");
  r.item(E::make_reel, "Make a Reel\u2026", 23);
  r.submenu(E::make_smaller, "Make Smaller to Send");
  r.submenu(E::send_to_phone, "Send to Phone");
  if (is_signed_in()) {
    r.item(E::pending_uploads, pending_uploads_label(count_pending_uploads()), 33);
    r.item(E::upload, upload_to_label(), 33);
    r.submenu(E::add_to_existing, "Add to Existing");
  }
  return std::move(r.rows);
}

namespace {

void run_entry(AppState& state, Ui& ui, E entry, const FileMenuTargets& t, const FileMenuServices& services) {
  switch (entry) {
    case E::edit_photo:
      if (services.photo_editor_open) services.photo_editor_open(state, ui.ctx(), t.clicked_id);
      break;
    case E::open:
      open_entry(state, t);
      break;
    case E::open_with_default_app:
      open_with_default_app_entry(t);
      break;
    case E::show_in_file_manager:
      show_in_file_manager_entry(t);
      break;
    case E::get_info:
      get_info_entry(state, t);
      break;
    case E::set_dates:
      set_dates_entry(state, t);
      break;
    case E::export_images:
      tool_entry(state, t, FileMenuTool::export_images);
      break;
    case E::add_watermark:
      tool_entry(state, t, FileMenuTool::watermark);
      break;
    case E::remove_private_info:
      tool_entry(state, t, FileMenuTool::private_info);
      break;
    case E::cinematic_clip:
      tool_entry(state, t, FileMenuTool::cinematic);
      break;
    case E::copy_to_pictures:
      copy_to_pictures_entry(state, t);
      break;
    case E::open_in_default_viewer:
      open_in_default_viewer_entry(state, t);
      break;
    case E::rename:
      rename_entry(state, t);
      break;
    case E::copy_to:
      transfer_entry(state, t, false);
      break;
    case E::copy_edited_photo:
      copy_edited_photo_entry(state, t);
      break;
    case E::move_to:
      transfer_entry(state, t, true);
      break;
    case E::move_to_trash:
      trash_entry(state, t);
      break;
    default:
      break;
  }
}

// The entries that draw a group of rows themselves, with the rows of the table they stand
// for; none for a row drawn here.
std::optional<std::span<const E>> drawn_group(E entry) {
  static constexpr E marks[] = {E::mark, E::favorites, E::virtual_folders, E::convert_with, E::separator};
  static constexpr E videos[] = {E::add_to_video_editor, E::video_tools, E::make_reel, E::make_smaller};
  static constexpr E service[] = {E::pending_uploads, E::upload, E::add_to_existing};
  if (entry == E::mark) return marks;
  if (entry == E::add_to_video_editor) return videos;
  if (entry == E::pending_uploads) return service;
  return std::nullopt;
}

void draw_group(AppState& state, Ui& ui, E entry, const FileMenuTargets& t) {
  if (entry == E::mark) mark_and_folder_entries(state, ui, t.target_ids);
  if (entry == E::add_to_video_editor) video_entries(state, ui, t.clicked_id, t.target_ids);
  if (entry == E::pending_uploads) service_entries(state, ui);
}

void draw_submenu(AppState& state, Ui& ui, const FileMenuRow& row, const FileMenuTargets& t) {
  switch (row.entry) {
    case E::edits:
      submenu_item(ui, no_icon, row.label, true, edits_submenu_width,
                   [&](Ui& sub) { edit_settings_menu(state, sub, t.clicked_id, t.target_ids); });
      break;
    case E::flag_rating:
      submenu_item(ui, no_icon, row.label, true, flag_rating_menu_width,
                   [&](Ui& sub) { flag_rating_menu(state, t.target_ids, sub); });
      break;
    case E::send_to_phone:
      send_to_phone_entry(state, ui, t.target_ids);
      break;
    default:
      break;
  }
}

}  // namespace

void file_context_menu(AppState& state, Ui& ui, const std::string& clicked_id, const FileMenuServices& services) {
  std::optional<FileMenuTargets> targets = file_menu_targets(state, clicked_id);
  if (!targets) return;
  std::vector<FileMenuRow> rows = file_menu_rows(state, *targets, services);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const FileMenuRow& row = rows[i];
    if (auto group = drawn_group(row.entry)) {
      // The group's entries draw (and act on) their rows themselves, with the same rules.
      draw_group(state, ui, row.entry, *targets);
      while (i + 1 < rows.size() && std::ranges::find(*group, rows[i + 1].entry) != group->end()) ++i;
      continue;
    }
    if (row.entry == E::separator) {
      menu_separator(ui);
      continue;
    }
    if (row.submenu) {
      draw_submenu(state, ui, row, *targets);
      continue;
    }
    Response r = menu_item(ui, row.icon, row.label, row.shortcut, false, row.enabled, false);
    if (!row.tooltip.empty()) ui.ctx().tooltip(r, row.tooltip);
    if (!r.clicked) continue;
    run_entry(state, ui, row.entry, *targets, services);
    // The rows still to come are drawn from the same targets, by the library as the
    // action left it.
    std::vector<FileMenuRow> after = file_menu_rows(state, *targets, services);
    auto next = std::ranges::find_if(after, [&](const FileMenuRow& other) { return other.entry == row.entry; });
    if (next == after.end()) break;
    rows.assign(next, after.end());
    i = 0;
  }
}

void FileMenuCommands::file_context_menu(Ui& menu, const std::string& clicked_id) {
  ui::file_context_menu(state_, menu, clicked_id, services_);
}

}  // namespace fotarium::app::ui
