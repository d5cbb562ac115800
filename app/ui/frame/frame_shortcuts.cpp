#include "app/ui/frame/frame_shortcuts.h"

#include <SDL_keycode.h>

#include <array>
#include <utility>
#include <variant>

#include "app/state/app_state.h"
#include "app/state/file_targets.h"
#include "app/state/library_edits.h"
#include "app/state/projects.h"
#include "app/state/saving.h"
#include "app/state/selection.h"
#include "app/state/undo.h"
#include "app/state/view_cache.h"
#include "app/ui/shortcuts.h"
#include "platform/shell/opening.h"

namespace fotarium::app::ui {

namespace {

constexpr ModifierPattern kPlain{};
constexpr ModifierPattern kCtrl{.ctrl = true};
constexpr ModifierPattern kShift{.shift = true};
constexpr ModifierPattern kCtrlShift{.ctrl = true, .shift = true};
constexpr ModifierPattern kCtrlAltShift{.alt = true, .ctrl = true, .shift = true};

bool fire(kit::FrameInput& input, const ModifierPattern& pattern, kit::Key key) {
  return consume_shortcut(input, pattern, key);
}

template <class F, class... Args>
void call(const F& hook, Args&&... args) {
  if (hook) hook(std::forward<Args>(args)...);
}

bool any_target(const ActionTargets& targets) {
  return std::visit(
      [](const auto& t) {
        using T = std::decay_t<decltype(t)>;
        if constexpr (std::is_same_v<T, MarkedAndSelected>) return !t.marked.empty() || !t.selected.empty();
        else return !t.ids.empty();
      },
      targets);
}

bool upload_allowed(AppState& state, const FrameShortcutHooks& hooks) {
  if (hooks.upload_allowed) return hooks.upload_allowed(state);
  auto found = state.settings.extra.find(std::string("hideVelporasSignedOut"));
  return found == state.settings.extra.end() || !found->second.is_bool() || !found->second.as_bool();
}

// The focused file, else the first selected file of the view.
std::optional<std::string> edit_target(AppState& state) {
  if (state.focused_file) return state.focused_file;
  std::vector<std::string> selected = selected_files(state);
  if (selected.empty()) return std::nullopt;
  return selected.front();
}

bool is_enter(kit::Key key) { return key == SDLK_RETURN || key == SDLK_KP_ENTER; }

bool consume_enter(kit::FrameInput& input) {
  return input.consume_if([](const kit::KeyEvent& e) {
    return e.pressed && is_enter(e.key) && modifiers_match(e.modifiers, kPlain);
  });
}

bool has_enter_press(const kit::FrameInput& input) {
  for (const kit::KeyEvent& e : input.events)
    if (e.pressed && is_enter(e.key) && modifiers_match(e.modifiers, kPlain)) return true;
  return false;
}

// Space: a photo opens in the viewer; a video or a sound with the desktop's player.
// Documents and other files are never handed on: they may be programs or launchers.
void open_target(AppState& state, const FrameShortcutHooks& hooks, const std::vector<std::string>& selected) {
  std::string target = selected.front();
  if (state.focused_file && std::find(selected.begin(), selected.end(), *state.focused_file) != selected.end())
    target = *state.focused_file;
  const core::MediaFile* file = current_project_file(state, target);
  if (!file) return;
  if (file->kind == core::MediaKind::Image) {
    open_in_viewer(state, target);
    return;
  }
  if (file->kind != core::MediaKind::Video && file->kind != core::MediaKind::Audio) return;
  std::filesystem::path path = file->path;
  if (hooks.open_with_default_app) hooks.open_with_default_app(path);
  else platform::shell::open_with_default_app(path);
}

// The selection keys of step 6.3; true when the checking stops.
bool selection_keys(AppState& state, kit::FrameInput& input, const FrameShortcutHooks& hooks) {
  if (state.selection.empty()) return false;
  bool typed = false;
  for (const kit::KeyEvent& e : input.events) typed = typed || e.pressed;
  if (!typed) return false;
  std::vector<std::string> selected = selected_files(state);
  if (selected.empty()) return false;

  if (fire(input, kPlain, SDLK_DELETE)) {
    state.sheet = sheet::TrashFiles{shared_ids(selected)};
    return true;
  }
  if (selected.size() == 1 && has_enter_press(input)) {
    consume_enter(input);
    state.sheet = sheet::Rename{selected.front()};
    return true;
  }
  if (selected.size() == 1 && fire(input, kPlain, SDLK_F2)) {
    state.sheet = sheet::Rename{selected.front()};
    return true;
  }
  if (fire(input, kPlain, SDLK_SPACE)) {
    open_target(state, hooks, selected);
    return true;
  }
  if (fire(input, kPlain, SDLK_m)) toggle_mark(state, selected);
  if (std::optional<char> letter = rating_flag_key(input)) {
    if (*letter == 'p') set_rating_or_flag(state, selected, false, 0);
    else if (*letter == 'x') set_rating_or_flag(state, selected, false, 1);
    else if (*letter == 'u') set_rating_or_flag(state, selected, false, 2);
    else set_rating_or_flag(state, selected, true, static_cast<std::uint8_t>(*letter - '0'));
    if (selected.size() == 1 && view_mode(state) == ViewMode::Cull && state.settings.cull.auto_advance)
      move_focus(state, 1, false);
  }
  return false;
}

void arrow_keys(AppState& state, kit::FrameInput& input, std::size_t columns) {
  auto step = static_cast<std::int64_t>(std::max<std::size_t>(columns, 1));
  ViewMode mode = view_mode(state);
  struct Arrow {
    kit::Key key;
    std::int64_t grid, list, cull;
  };
  const std::array<Arrow, 4> arrows = {{{SDLK_RIGHT, 1, 0, 1},
                                        {SDLK_LEFT, -1, 0, -1},
                                        {SDLK_DOWN, step, 1, 0},
                                        {SDLK_UP, -step, -1, 0}}};
  for (const Arrow& a : arrows) {
    std::int64_t by = mode == ViewMode::Grid ? a.grid : mode == ViewMode::List ? a.list : a.cull;
    if (by == 0) continue;
    if (fire(input, kShift, a.key)) move_focus(state, by, true);
    else if (fire(input, kPlain, a.key)) move_focus(state, by, false);
  }
  if (fire(input, kPlain, SDLK_HOME)) move_focus(state, -1000000, false);
  if (fire(input, kPlain, SDLK_END)) move_focus(state, 1000000, false);
}

// The table of step 5; true when an entry that stops fired.
bool table_keys(AppState& state, kit::FrameInput& input, const FrameShortcutHooks& hooks) {
  if (fire(input, kCtrlAltShift, SDLK_i)) {
    call(hooks.import_from_phone, state);
    return true;
  }
  if (any_target(files_for_action(state))) {
    if (fire(input, kCtrlAltShift, SDLK_w)) {
      run_file_tool(state, "Add Watermark", OpenSheetTool{"watermark"});
      return true;
    }
    if (fire(input, kCtrlAltShift, SDLK_p)) {
      run_file_tool(state, "Remove Private Info", OpenSheetTool{"private-info"});
      return true;
    }
  }
  if (fire(input, kCtrl, SDLK_o)) call(hooks.add_project_from_picker, state);
  if (fire(input, kPlain, SDLK_F5)) request_scan_all(state);
  bool project = current_project(state) != nullptr;
  if (project && fire(input, kCtrlShift, SDLK_n)) call(hooks.new_virtual_folder, state);
  if (project && fire(input, kCtrlShift, SDLK_r)) {
    state.sheet = sheet::MakeReel{std::make_shared<const ViewContext>(view_context(state))};
    return true;
  }
  if (upload_allowed(state, hooks) && fire(input, kCtrl, SDLK_u)) {
    call(hooks.open_upload_sheet, state);
    return true;
  }
  if (fire(input, kCtrl, SDLK_i)) {
    state.settings.window.inspector_shown = !state.settings.window.inspector_shown;
    mark_settings_dirty(state);
  }
  if (fire(input, kCtrlShift, SDLK_c)) {
    if (std::optional<std::string> target = edit_target(state)) call(hooks.copy_edit_settings, state, *target);
    return true;
  }
  if (fire(input, kCtrlShift, SDLK_v)) {
    call(hooks.paste_edit_settings, state, selected_files(state));
    return true;
  }
  if (fire(input, kPlain, SDLK_e)) {
    if (std::optional<std::string> target = edit_target(state)) call(hooks.photo_editor_open, state, *target);
    return true;
  }
  if (fire(input, kCtrlShift, SDLK_z)) redo(state);
  else if (fire(input, kCtrl, SDLK_y)) redo(state);
  if (fire(input, kCtrl, SDLK_z)) undo(state);
  if (fire(input, kCtrl, SDLK_1)) set_view_mode(state, ViewMode::Grid);
  if (fire(input, kCtrl, SDLK_2)) set_view_mode(state, ViewMode::List);
  if (fire(input, kCtrl, SDLK_3)) set_view_mode(state, ViewMode::Cull);
  return false;
}

}  // namespace

kit::Id grid_columns_id() { return kit::id_combine(0, "grid-columns"); }

std::size_t grid_columns(kit::Context& ctx) {
  const GridColumns* recorded = ctx.memory().find_kept<GridColumns>(grid_columns_id());
  return recorded && recorded->columns > 0 ? recorded->columns : 1;
}

std::optional<char> rating_flag_key(kit::FrameInput& input) {
  static constexpr std::array<std::pair<kit::Key, char>, 9> kKeys = {{{SDLK_p, 'p'},
                                                                      {SDLK_x, 'x'},
                                                                      {SDLK_u, 'u'},
                                                                      {SDLK_0, '0'},
                                                                      {SDLK_1, '1'},
                                                                      {SDLK_2, '2'},
                                                                      {SDLK_3, '3'},
                                                                      {SDLK_4, '4'},
                                                                      {SDLK_5, '5'}}};
  for (const auto& [key, letter] : kKeys) {
    bool found = input.consume_if(
        [key = key](const kit::KeyEvent& e) { return e.pressed && e.key == key && !e.modifiers.ctrl && !e.modifiers.command; });
    if (found) return letter;
  }
  return std::nullopt;
}


void frame_shortcuts(AppState& state, kit::FrameInput& input, const FrameShortcutHooks& hooks, bool text_focused,
                     std::size_t columns) {
  bool pressed = false;
  for (const kit::KeyEvent& e : input.events) pressed = pressed || (e.pressed && e.key != 0);
  if (!pressed || state.marked_question) return;

  if (sheet_open(state.sheet)) {
    if (fire(input, kPlain, SDLK_ESCAPE)) state.sheet = sheet::None{};
    return;
  }
  if (fire(input, kCtrl, SDLK_COMMA)) {
    state.sheet = sheet::Settings{0};
    return;
  }
  if (state.viewer_file) {
    if (fire(input, kPlain, SDLK_ESCAPE)) close_viewer(state);
    return;
  }
  if (fire(input, kCtrl, SDLK_f)) {
    state.focus_search_requested = true;
    return;
  }
  if (text_focused) return;
  if (table_keys(state, input, hooks)) return;

  if (!current_project(state)) return;
  if (fire(input, kCtrl, SDLK_a)) select_all(state);
  if (fire(input, kPlain, SDLK_ESCAPE)) clear_selection(state);
  if (selection_keys(state, input, hooks)) return;
  arrow_keys(state, input, columns);
}

void frame_shortcuts(AppState& state, kit::Context& ctx, const FrameShortcutHooks& hooks) {
  frame_shortcuts(state, ctx.input(), hooks, ctx.interaction().text_focused(), grid_columns(ctx));
}

}  // namespace fotarium::app::ui
