#include "app/ui/frame/root_frame.h"

#include "app/ui/preview_info/preview_info.h"

#include <algorithm>
#include <cmath>

#include <SDL_keycode.h>

#include "app/state/app_state.h"
#include "app/state/saving.h"
#include "app/ui/frame/central_panel.h"
#include "app/ui/job_cards.h"
#include "app/ui/kit/panels.h"
#include "app/ui/menus/state_menu.h"
#include "app/ui/menus/top_bar.h"
#include "app/ui/preview_info/preview_info.h"
#include "app/ui/quit_guard/quit_guard.h"
#include "app/ui/sheets/file_sheets.h"
#include "app/ui/sidebar/collection_title.h"
#include "app/ui/toasts/toasts.h"
#include "app/viewer/viewer_link_sheet.h"
#include "app/viewer/viewer_mode.h"
#include "core/catalogue/library.h"

namespace fotarium::app::ui {

namespace {

constexpr float inspector_handle_reach = 22;

kit::PanelStyle panel_style(Color fill, Color line, Vec2 margin) { return kit::PanelStyle{fill, line, margin}; }

// The library's top bar as the state and the panels fill it in.
class FrameTopBar : public TopBarHost {
 public:
  FrameTopBar(AppState& state, LibraryPanels& panels) : state_(state), panels_(panels) {}

  MainMenuFacts main_menu_facts() override { return ui::main_menu_facts(state_); }
  void run_menu_action(MenuAction action) override {
    if (!run_state_menu_action(state_, action)) panels_.menu_action(action);
  }
  void send_smaller_menu(Ui& submenu) override { panels_.send_smaller_menu(submenu); }
  void upload_menu_item(Ui& menu, bool enabled) override { panels_.upload_menu_item(menu, enabled); }
  std::optional<float> sidebar_width() override { return state_.settings.window.sidebar_width; }
  void toggle_sidebar() override { run_state_menu_action(state_, MenuAction::toggle_sidebar); }
  std::optional<TopBarTitle> top_bar_title() override {
    const core::MediaProject* project = current_project(state_);
    if (project == nullptr) return std::nullopt;
    return TopBarTitle{collection_title(state_), project->name};
  }
  void library_toolbar(Ui& row, float search_width, bool compact) override {
    panels_.top_bar_tools(row, *this, search_width, compact);
  }

 private:
  AppState& state_;
  LibraryPanels& panels_;
};

// Every screen ends so: the sheet, the toasts, then the job tools above them.
void finish_screen(AppState& state, kit::Context& ctx, LibraryPanels& panels) {
  frame_sheet_host(state, ctx, panels);
  show_toasts(state, ctx);
  jobs_frame(state, ctx);
}

void inspector_handle(AppState& state, kit::Context& ctx, const Rect& inspector, const ThemeColors& colors) {
  const float x = inspector.Min.x;
  Rect handle(x - inspector_handle_reach, inspector.Min.y, x + inspector_handle_reach, inspector.Max.y);
  ctx.area("inspector-resize", kit::Layer::middle, handle, [&](Ui& ui) {
    Response r = ui.sense(ui.make_id("inspector-resize"), handle, kit::Sense::drag_only());
    if (r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
    if (r.hovered || r.dragged) {
      float width = r.dragged ? 3 : 2;
      ui.painter().rect_filled(Rect(x - width / 2, inspector.Min.y, x + width / 2, inspector.Max.y), 0,
                               kit::faded(colors.accent, 0.6f));
    }
    const kit::PointerState& pointer = ctx.interaction().pointer();
    if (r.dragged && pointer.known) drag_inspector_width(state, inspector.Max.x, pointer.pos.x);
  });
}

void show_viewer(AppState& state, kit::Context& ctx, LibraryPanels& panels) {
  if (!state.viewer_file) return;
  const std::string file_id = *state.viewer_file;
  if (current_project_file(state, file_id) == nullptr) {
    close_viewer(state);
    return;
  }
  bool moving = false;
  float shown = ctx.animations().animate_bool(kit::id_combine(0, "preview-info-panel"), preview_info_counts_shown(state), 0.2f,
                                              ctx.time(), &moving);
  if (moving) ctx.repaint().request();
  // Copying and the viewer's keys are the viewer's while no text field takes typing.
  bool copy = false;
  std::vector<kit::KeyEvent> keys;
  if (!ctx.interaction().text_focused()) {
    copy = take_copy_requests(ctx.input());
    keys = take_viewer_keys(ctx.input());
  }
  Rect content = snap_rect(ctx.screen_rect());
  content.Max.x -= preview_info_width * shown;
  panels.viewer(ctx, file_id, content, keys, copy);
}

}  // namespace

bool is_viewer_key(const kit::KeyEvent& e) {
  if (!e.pressed || e.modifiers.alt) return false;
  const bool ctrl = e.modifiers.ctrl;
  if (e.modifiers.shift) return ctrl && e.key == SDLK_z;
  switch (e.key) {
    case SDLK_LEFT: case SDLK_RIGHT: case SDLK_UP: case SDLK_DOWN:
    case SDLK_BACKSPACE: case SDLK_RETURN: case SDLK_KP_ENTER: case SDLK_SPACE: case SDLK_DELETE:
    case SDLK_HOME: case SDLK_END: case SDLK_MINUS: case SDLK_KP_MINUS: case SDLK_PLUS: case SDLK_KP_PLUS:
    case SDLK_EQUALS:
    case SDLK_0: case SDLK_1: case SDLK_2: case SDLK_3: case SDLK_4: case SDLK_5: case SDLK_9:
    case SDLK_e: case SDLK_i: case SDLK_j: case SDLK_k: case SDLK_l: case SDLK_m: case SDLK_p: case SDLK_u:
    case SDLK_x: case SDLK_y: case SDLK_z:
      return true;
    default:
      return false;
  }
}

std::vector<kit::KeyEvent> take_viewer_keys(kit::FrameInput& input) {
  std::vector<kit::KeyEvent> taken;
  for (const kit::KeyEvent& e : input.events) {
    if (is_viewer_key(e)) taken.push_back(e);
  }
  if (!taken.empty()) input.consume_if(is_viewer_key);
  return taken;
}

bool take_copy_requests(kit::FrameInput& input) {
  return input.consume_if([](const kit::KeyEvent& e) {
    return e.pressed && e.key == SDLK_c && e.modifiers.ctrl && !e.modifiers.shift && !e.modifiers.alt;
  });
}

FrameScreen choose_screen(bool photo_editor_open, bool video_editor_open, bool phone_chosen, bool service_page_open) {
  if (photo_editor_open) return FrameScreen::photo_editor;
  if (video_editor_open) return FrameScreen::video_editor;
  if (phone_chosen) return FrameScreen::phones;
  if (service_page_open) return FrameScreen::service_pages;
  return FrameScreen::library;
}

float sidebar_width(std::optional<float> stored) {
  float width = stored && !std::isnan(*stored) ? *stored : sidebar_default_width;
  return std::clamp(width, sidebar_min_width, sidebar_max_width);
}

void record_sidebar_width(AppState& state, float actual) {
  if (std::fabs(actual - sidebar_width(state.settings.window.sidebar_width)) <= 1) return;
  state.settings.window.sidebar_width = actual;
  mark_settings_dirty(state);
}

float inspector_width(std::optional<float> stored) {
  float width = stored && !std::isnan(*stored) ? *stored : inspector_default_width;
  return std::clamp(width, inspector_min_width, inspector_max_width);
}

void drag_inspector_width(AppState& state, float right_edge, float pointer_x) {
  float width = std::clamp(right_edge - pointer_x, inspector_min_width, inspector_max_width);
  if (std::isnan(width)) return;
  if (state.settings.window.inspector_width == width) return;
  state.settings.window.inspector_width = width;
  mark_settings_dirty(state);
}


Rect snap_rect(const Rect& rect) {
  auto snap = [](float v) { return std::round(v * 32) / 32; };
  return Rect(snap(rect.Min.x), snap(rect.Min.y), snap(rect.Max.x), snap(rect.Max.y));
}

void frame_sheet_host(AppState& state, kit::Context& ctx, LibraryPanels& panels) {
  if (named_sheet_open(state.sheet, quit_guard_sheet_id)) {
    quit_guard_sheet(state, ctx);
    return;
  }
  if (named_sheet_open(state.sheet, viewer_link_sheet_id) || (!sheet_open(state.sheet) && viewer_link_waiting())) {
    viewer_link_sheet(state, ctx);
    return;
  }
  if (file_sheets(state, ctx)) return;
  panels.sheets(ctx);
}

void root_frame(AppState& state, kit::Context& ctx, LibraryPanels& panels) {
  const ThemeColors& colors = theme_colors(ctx.dark());
  panels.frame_job_results(ctx);

  const Rect window = snap_rect(ctx.screen_rect());
  kit::PanelHost host(ctx, window);
  if (panels.photo_editor_open()) {
    host.central_panel("photo-editor-backdrop", panel_style(colors.background, Color{}, Vec2(0, 0)), [](Ui&) {});
    panels.photo_editor_screen(ctx, window);
    return finish_screen(state, ctx, panels);
  }
  if (state.video_editor.edit_open()) {
    host.central_panel("video-editor", panel_style(colors.background, Color{}, Vec2(0, 0)),
                       [&](Ui& ui) { panels.video_editor_screen(ui); });
    return finish_screen(state, ctx, panels);
  }

  panels.frame_shortcuts(ctx);
  panels.window_drops(ctx);

  core::WindowSettings& settings = state.settings.window;
  if (settings.sidebar_shown) {
    float width = sidebar_width(settings.sidebar_width);
    host.side_panel("sidebar", kit::Edge::left, width, sidebar_min_width, sidebar_max_width,
                                 panel_style(colors.sidebar, colors.separator, Vec2(10, 10)), [&](Ui& ui) {
                                   // The bottom margin is 8, not 10.
                                   Rect b = ui.layout().bounds();
                                   ui.layout() = kit::Layout(Rect(b.Min, Vec2(b.Max.x, b.Max.y + 2)),
                                                             kit::Direction::top_down, ui.layout().spacing());
                                   panels.sidebar(ui);
                                 });
    record_sidebar_width(state, width);
  }

  if (panels.phone_chosen()) {
    host.central_panel("phones", panel_style(colors.background, Color{}, Vec2(0, 0)),
                       [&](Ui& ui) { panels.phones_pane(ui); });
    return finish_screen(state, ctx, panels);
  }
  if (panels.service_page_open()) {
    host.central_panel("service-pages", panel_style(colors.background, Color{}, Vec2(0, 0)),
                       [&](Ui& ui) { panels.service_pages(ui); });
    return finish_screen(state, ctx, panels);
  }

  FrameTopBar top_bar(state, panels);
  host.edge_panel("top-bar", kit::Edge::top, 20, panel_style(colors.bar, colors.separator, Vec2(12, 8)), [&](Ui& ui) {
    // Margins 16 on the left and 12 on the right.
    Rect b = ui.layout().bounds();
    ui.layout() = kit::Layout(Rect(b.Min.x + 4, b.Min.y, b.Max.x, b.Max.y), kit::Direction::top_down,
                              ui.layout().spacing());
    top_bar_panel(ui, top_bar);
  });

  std::optional<Rect> inspector;
  if (settings.inspector_shown && current_project(state) != nullptr) {
    float width = inspector_width(settings.inspector_width);
    inspector = host.side_panel("inspector", kit::Edge::right, width, width, width,
                                panel_style(colors.background, colors.separator, Vec2(0, 0)),
                                [&](Ui& ui) { panels.inspector(ui, width); });
  }

  central_panel(ctx, host.remaining(), state, panels, colors.background, colors.bar, colors.separator,
                colors.accent_soft);
  if (inspector) inspector_handle(state, ctx, *inspector, colors);

  frame_sheet_host(state, ctx, panels);
  show_viewer(state, ctx, panels);
  show_toasts(state, ctx);
  jobs_frame(state, ctx);
  panels.drop_overlay(ctx);
}

}  // namespace fotarium::app::ui
