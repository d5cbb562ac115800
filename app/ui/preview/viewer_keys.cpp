#include "app/ui/preview/viewer_keys.h"

#include <algorithm>
#include <cmath>

#include <SDL_keycode.h>

#include "app/cull/photo_stage.h"
#include "app/state/app_state.h"
#include "app/state/library_edits.h"
#include "app/state/renames.h"
#include "app/state/selection.h"
#include "app/state/transfers.h"
#include "app/state/undo.h"
#include "app/state/view_cache.h"
#include "app/ui/preview/viewer_bar.h"
#include "app/ui/preview/viewer_host.h"
#include "app/ui/preview/viewer_state.h"
#include "app/ui/preview_info/preview_info.h"
#include "app/ui/viewer/zoom.h"
#include "core/view/mark_labels.h"

namespace fotarium::app::ui {

namespace {

void open_file(AppState& state, const std::string& id) {
  select_only(state, id);
  state.viewer_file = id;
}

// The look of a rating or flag just applied: (colour, icon).
StageFlash mark_value_flash(bool rating, std::uint8_t shown, double now) {
  core::MarkChoice choice = rating ? core::MarkChoice::rating(shown)
                                   : core::MarkChoice::flag(static_cast<core::FlagChoice>(shown));
  StageFlash flash;
  flash.text = core::rating_label(choice);
  flash.time = now;
  if (rating) {
    flash.color = shown == 0 ? kit::rgba(255, 255, 255, 255) : kit::rgba(255, 210, 74, 255);
    flash.icon = shown == 0 ? 7 : 8;
  } else if (shown == 0) {
    flash.color = kit::rgba(74, 224, 106, 255);
    flash.icon = 9;
  } else if (shown == 1) {
    flash.color = kit::rgba(255, 107, 94, 255);
    flash.icon = 10;
  } else {
    flash.color = kit::rgba(255, 255, 255, 255);
    flash.icon = 9;
  }
  return flash;
}

bool is_sidecar(const core::MediaFile* file) { return file != nullptr && file->extension == ".xmp"; }

}  // namespace

ViewerFileList viewer_file_list(AppState& state, const std::string& open_id) {
  ViewerFileList list;
  for (std::string& id : view_file_ids(state)) {
    if (id != open_id && is_sidecar(current_project_file(state, id))) continue;
    if (!list.found && id == open_id) {
      list.found = true;
      list.position = list.ids.size();
    }
    list.ids.push_back(std::move(id));
  }
  return list;
}

void viewer_step(AppState& state, std::int64_t step) {
  if (!state.viewer_file) return;
  ViewerFileList list = viewer_file_list(state, *state.viewer_file);
  if (!list.found) return;
  const auto last = static_cast<std::int64_t>(list.ids.size()) - 1;
  const std::int64_t target = std::clamp(static_cast<std::int64_t>(list.position) + step, std::int64_t{0}, last);
  if (target == static_cast<std::int64_t>(list.position)) return;
  open_file(state, list.ids[static_cast<std::size_t>(target)]);
}

void viewer_go_to_end(AppState& state, bool last) {
  std::vector<std::string> ids = view_file_ids(state);
  if (ids.empty()) return;
  open_file(state, last ? ids.back() : ids.front());
}

void close_viewer_pane(AppState& state, ViewerHost& host) {
  host.viewer_video_stop();
  host.copy_area_end();
  close_viewer(state);
}

void viewer_recycle_current(AppState& state, ViewerHost& host, const core::MediaFile& file) {
  host.viewer_video_stop();
  ViewerFileList list = viewer_file_list(state, file.id);
  std::vector<std::string> taken{file.id};
  if (state.settings.library.stack_raw_pairs) {
    if (std::optional<std::string> partner = pair_partner_id(state, file.id)) taken.push_back(*partner);
  }
  auto free = [&](const std::string& id) { return std::find(taken.begin(), taken.end(), id) == taken.end(); };
  std::optional<std::string> next;
  if (list.found) {
    auto after = std::find_if(list.ids.begin() + static_cast<std::ptrdiff_t>(list.position) + 1, list.ids.end(), free);
    if (after != list.ids.end()) {
      next = *after;
    } else {
      for (std::size_t i = list.position; i-- > 0;) {
        if (free(list.ids[i])) {
          next = list.ids[i];
          break;
        }
      }
    }
  }
  if (next) open_file(state, *next);
  else close_viewer_pane(state, host);
  const std::string ids[] = {file.id};
  recycle_selected(state, ids);
}

void viewer_toggle_mark(AppState& state, ViewerState& viewer, const core::MediaFile& file, double now) {
  const core::MediaFile* record = current_project_file(state, file.id);
  const bool marked = record != nullptr && record->marked;
  set_mark(state, {file.id}, !marked);
  record = current_project_file(state, file.id);
  viewer.flash = mark_flash(record != nullptr && record->marked, now);
}

void viewer_set_flag_or_rating(AppState& state, ViewerState& viewer, const core::MediaFile& file, bool rating,
                               std::uint8_t value, double now) {
  if (file.kind != core::MediaKind::Image) return;
  std::uint8_t shown = value;
  if (rating) {
    const core::MediaFile* record = current_project_file(state, file.id);
    if (record != nullptr && record->rating && *record->rating == value) shown = 0;
  }
  set_rating_or_flag(state, {file.id}, rating, value);
  viewer.flash = mark_value_flash(rating, shown, now);
  if (state.settings.cull.auto_advance) viewer_step(state, 1);
}

void viewer_zoom_command(ViewerState& viewer, ViewerZoomCommand command, float density, float factor) {
  if (!viewer.stage_shown) return;
  const float vw = viewer.picture_rect.GetWidth(), vh = viewer.picture_rect.GetHeight();
  const float iw = viewer.picture_size.x, ih = viewer.picture_size.y;
  float fit = 1;
  if (vw > 0 && vh > 0 && iw > 0 && ih > 0) fit = std::min({vw * density / iw, vh * density / ih, std::max(density, 1.f)});
  const float current =
      viewer.zoom.fitted ? fit : std::clamp(viewer.zoom.factor, std::min(fit, 1.f), view_zoom_ceiling);
  float target = fit;
  switch (command) {
    case ViewerZoomCommand::in: target = cull::zoom_ladder_step(current, fit, cull::ZoomDirection::in); break;
    case ViewerZoomCommand::out: target = cull::zoom_ladder_step(current, fit, cull::ZoomDirection::out); break;
    case ViewerZoomCommand::fit: target = fit; break;
    case ViewerZoomCommand::actual_size: target = 1; break;
    case ViewerZoomCommand::toggle:
      if (std::abs(current - fit) > 0.02f * fit) target = fit;
      else target = std::abs(fit - 1) > 0.02f ? 1.f : 2.f;
      break;
    case ViewerZoomCommand::factor: target = factor; break;
  }
  view_zoom_at(viewer.zoom, target, std::nullopt, viewer.picture_rect, iw, ih, density);
}

bool viewer_file_playable(ViewerHost& host, const core::MediaFile& file) {
  return file.kind == core::MediaKind::Video && host.viewer_can_play(file);
}

bool opens_with_default_app(const core::MediaFile& file) {
  return file.kind == core::MediaKind::Image || file.kind == core::MediaKind::Video ||
         file.kind == core::MediaKind::Audio;
}

namespace {

void toggle_info(AppState& state);

bool plain_key(AppState& state, ViewerState& viewer, ViewerHost& host, const core::MediaFile& file, kit::Key key,
               double now, float density) {
  const bool playable = viewer_file_playable(host, file);
  const bool photo = file.kind == core::MediaKind::Image;
  switch (key) {
    case SDLK_RIGHT: case SDLK_DOWN: viewer_step(state, 1); return true;
    case SDLK_LEFT: case SDLK_UP: viewer_step(state, -1); return true;
    case SDLK_SPACE: case SDLK_ESCAPE: close_viewer_pane(state, host); return true;
    case SDLK_RETURN: case SDLK_KP_ENTER:
      if (playable) host.viewer_video_toggle();
      else if (photo) return false;
      else if (opens_with_default_app(file)) host.open_with_default_app(file.path);
      return true;
    case SDLK_DELETE: viewer_recycle_current(state, host, file); return true;
    case SDLK_HOME: viewer_go_to_end(state, false); return true;
    case SDLK_END: viewer_go_to_end(state, true); return true;
    case SDLK_i: toggle_info(state); return true;
    case SDLK_e:
      if (playable) host.open_videos_in_editor(state, {file.id});
      else if (photo) host.photo_editor_open(state, file.id);
      else return false;
      return true;
    case SDLK_j: if (playable) host.viewer_video_skip(-5); return playable;
    case SDLK_k: if (playable) host.viewer_video_toggle(); return playable;
    case SDLK_l: if (playable) host.viewer_video_skip(5); return playable;
    case SDLK_m: viewer_toggle_mark(state, viewer, file, now); return true;
    case SDLK_z: viewer_zoom_command(viewer, ViewerZoomCommand::toggle, density); return true;
    default: break;
  }
  char letter = 0;
  if (key >= SDLK_0 && key <= SDLK_5) letter = static_cast<char>('0' + (key - SDLK_0));
  else if (key == SDLK_p || key == SDLK_x || key == SDLK_u) letter = static_cast<char>(key);
  if (letter == 0) return false;
  core::MarkKey mark = core::parse_rating_or_flag(std::string(1, letter));
  if (!mark) return false;
  viewer_set_flag_or_rating(state, viewer, file, mark->kind == core::MarkChoiceKind::Rating, mark->value, now);
  return true;
}

bool ctrl_key(AppState& state, ViewerState& viewer, ViewerHost& host, const core::MediaFile& file, kit::Key key,
              bool shift, float density) {
  switch (key) {
    case SDLK_DELETE: case SDLK_BACKSPACE: viewer_recycle_current(state, host, file); return true;
    case SDLK_PLUS: case SDLK_KP_PLUS: case SDLK_EQUALS:
      viewer_zoom_command(viewer, ViewerZoomCommand::in, density);
      return true;
    case SDLK_MINUS: case SDLK_KP_MINUS: viewer_zoom_command(viewer, ViewerZoomCommand::out, density); return true;
    case SDLK_0: viewer_zoom_command(viewer, ViewerZoomCommand::fit, density); return true;
    case SDLK_9: viewer_zoom_command(viewer, ViewerZoomCommand::actual_size, density); return true;
    case SDLK_i: toggle_info(state); return true;
    case SDLK_z:
      if (shift) redo(state);
      else undo(state);
      return true;
    case SDLK_y: redo(state); return true;
    default: return false;
  }
}

void toggle_info(AppState& state) { set_preview_info_shown(state, !preview_info_counts_shown(state)); }

}  // namespace

bool viewer_handle_key(AppState& state, ViewerState& viewer, ViewerHost& host, const core::MediaFile& file,
                       const kit::KeyEvent& key, double now, float density) {
  if (!key.pressed) return false;
  const kit::Modifiers& m = key.modifiers;
  if (m.ctrl || m.command) return ctrl_key(state, viewer, host, file, key.key, m.shift, density);
  if (m.alt || m.shift) return false;
  return plain_key(state, viewer, host, file, key.key, now, density);
}

}  // namespace fotarium::app::ui
