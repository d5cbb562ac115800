#include "app/ui/menus/state_menu.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "app/import_photos.h"
#include "app/state/app_state.h"
#include "app/state/library_edits.h"
#include "app/state/saving.h"
#include "app/state/selection.h"
#include "core/catalogue/library.h"

namespace fotarium::app::ui {

namespace {

constexpr std::string_view kHideSignedOutKey = "hideVelporasSignedOut";

bool photo_or_video(const core::MediaFile& file) {
  return file.kind == core::MediaKind::Image || file.kind == core::MediaKind::Video;
}

bool extra_flag(const core::Settings& settings, std::string_view key) {
  auto found = settings.extra.find(std::string(key));
  return found != settings.extra.end() && found->second.is_bool() && found->second.as_bool();
}

}  // namespace

MainMenuFacts main_menu_facts(const AppState& state) {
  MainMenuFacts f;
  const core::MediaProject* project = nullptr;
  if (state.current_project) {
    f.project_set = true;
    project = core::find_project(state.library, *state.current_project);
  }
  f.has_project = project != nullptr;
  std::vector<const core::MediaFile*> selected, marked;
  if (project != nullptr && state.view_files) {
    for (std::uint64_t position : state.view_files->positions) {
      if (position >= project->files.size()) continue;
      const core::MediaFile& file = project->files[position];
      if (state.selection.contains(file.id)) selected.push_back(&file);
      if (file.marked) marked.push_back(&file);
      if (file.flag == core::Flag::Reject) ++f.rejects;
    }
  }
  f.selection = !selected.empty();
  f.selection_datable = std::any_of(selected.begin(), selected.end(), [](auto* file) { return photo_or_video(*file); });
  // With files both selected and marked the user is asked which to use; until then the
  // marked files decide what is enabled.
  const std::vector<const core::MediaFile*>& targets = marked.empty() ? selected : marked;
  f.target_photo = std::any_of(targets.begin(), targets.end(),
                               [](auto* file) { return file->kind == core::MediaKind::Image; });
  f.target_photo_or_video = std::any_of(targets.begin(), targets.end(), [](auto* file) { return photo_or_video(*file); });
  f.cinematic_target = targets.size() == 1 && photo_or_video(*targets.front());
  f.marked_in_view = !marked.empty();
  f.upload_possible = !selected.empty() ||
                      (project != nullptr && std::any_of(project->files.begin(), project->files.end(),
                                                         [](const core::MediaFile& file) { return file.marked; }));
  f.mode = view_mode(state);
  f.sidebar_shown = state.settings.window.sidebar_shown;
  f.inspector_shown = state.settings.window.inspector_shown;
  f.stack_raw_pairs = state.settings.library.stack_raw_pairs;
  f.hide_service_signed_out = extra_flag(state.settings, kHideSignedOutKey);
  if (!state.undo_stack.empty()) f.undo_label = state.undo_stack.back().label;
  if (!state.redo_stack.empty()) f.redo_label = state.redo_stack.back().label;
  return f;
}

bool run_state_menu_action(AppState& state, MenuAction action) {
  core::WindowSettings& window = state.settings.window;
  switch (action) {
    case MenuAction::rescan_folders:
      request_scan_all(state);
      return true;
    case MenuAction::view_grid:
      set_view_mode(state, ViewMode::Grid);
      return true;
    case MenuAction::view_list:
      set_view_mode(state, ViewMode::List);
      return true;
    case MenuAction::view_cull:
      set_view_mode(state, ViewMode::Cull);
      return true;
    case MenuAction::toggle_sidebar:
      window.sidebar_shown = !window.sidebar_shown;
      mark_settings_dirty(state);
      return true;
    case MenuAction::toggle_inspector:
      window.inspector_shown = !window.inspector_shown;
      mark_settings_dirty(state);
      return true;
    case MenuAction::get_info:
      if (!window.inspector_shown) {
        window.inspector_shown = true;
        mark_settings_dirty(state);
      }
      return true;
    case MenuAction::toggle_stack_raw_pairs:
      state.settings.library.stack_raw_pairs = !state.settings.library.stack_raw_pairs;
      mark_settings_dirty(state);
      ++state.view_revision;
      return true;
    case MenuAction::select_all:
      select_all(state);
      return true;
    case MenuAction::undo:
      undo(state);
      return true;
    case MenuAction::redo:
      redo(state);
      return true;
    case MenuAction::clear_marks:
      unmark_all(state);
      return true;
    case MenuAction::import_from_camera:
      import_from_camera(state.activities);
      return true;
    default:
      return false;
  }
}

}  // namespace fotarium::app::ui
