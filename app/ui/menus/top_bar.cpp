#include "app/ui/menus/top_bar.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <SDL_keycode.h>

#include "app/state/app_state.h"
#include "app/state/file_targets.h"
#include "app/state/job_results.h"
#include "app/state/library_edits.h"
#include "app/state/projects.h"
#include "app/state/saving.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/chips.h"
#include "app/ui/widgets/fields.h"

namespace fotarium::app::ui {

namespace {

float clamp_between(float x, float lo, float hi) { return std::max(lo, std::min(x, hi)); }

constexpr float kSidebarDefault = 320;
constexpr float kCompactBelow = 160;
constexpr float kCompactButtons = 138;  // the two icon buttons and their gaps
// Beside the search field: the inspector toggle, the "More" button and their gaps.
constexpr float kSearchNeighbours = 88 + 4 + 36;

}  // namespace

float toolbar_text_button_width(float label_width) { return std::max(label_width + 24 + 28, 56.0f); }

TopBarWidths top_bar_widths(float available, std::optional<float> sidebar_width,
                            const std::array<float, 3>& text_button_widths) {
  TopBarWidths w;
  float sidebar = sidebar_width.value_or(kSidebarDefault);
  float by_sidebar = clamp_between(clamp_between(sidebar, 280, 460) - 28, 180, 300);
  float by_row = 0.35f * available;
  w.search = std::isnan(by_row) ? by_sidebar : std::min(by_row, by_sidebar);
  float text_buttons = text_button_widths[0] + text_button_widths[1] + text_button_widths[2] + 6;
  float beside = w.search + kSearchNeighbours;
  w.compact = available - beside - text_buttons < kCompactBelow;
  w.title = clamp_between(available - (beside + (w.compact ? kCompactButtons : text_buttons)) - 8, 80, 260);
  return w;
}

void top_bar_panel(Ui& ui, TopBarHost& host) {
  ui.child(kit::Direction::left_to_right, Vec2(ui.available_width(), 0),
           [&](Ui& row) { library_top_bar(row, host); },
           [](kit::Layout& layout) { layout.cross(kit::Align::center, 40).spacing(Vec2(0, 0)); });
}

void library_top_bar(Ui& row, TopBarHost& host) {
  row.layout().set_min_cross(std::max(row.layout().row_height(), 40.0f));
  if (icon_button(row, 40, "Show or hide the sidebar", false).clicked) host.toggle_sidebar();
  row.add_space(4);
  std::array<float, 3> buttons{};
  for (std::size_t i = 0; i < buttons.size(); ++i)
    buttons[i] = toolbar_text_button_width(label_width(row, kit::FontFamily::text, 14, toolbar_text_buttons[i]));
  TopBarWidths w = top_bar_widths(row.available_width(), host.sidebar_width(), buttons);
  const ThemeColors& c = theme_colors(row);
  std::optional<TopBarTitle> title = host.top_bar_title();
  row.child(kit::Direction::top_down, Vec2(w.title, 0),
            [&](Ui& block) { top_bar_title(block, w.title, title, c.text, c.text_dim); });
  row.child(kit::Direction::left_to_right, Vec2(0, 0),
            [&](Ui& toolbar) { top_bar_toolbar(toolbar, host, w.search, w.compact); },
            [](kit::Layout& layout) { layout.cross(kit::Align::center, 40); });
}

void top_bar_title(Ui& ui, float width, const std::optional<TopBarTitle>& title, Color text, Color text_dim) {
  kit::Layout& layout = ui.layout();
  layout.spacing(Vec2(layout.spacing().x, 0));
  // The block keeps its width however short its lines are, so the toolbar stays put.
  Vec2 top = layout.cursor();
  layout.include(Rect(top, Vec2(top.x + width, top.y)));
  ui.add_space(1);
  if (title) {
    strong_line_label(ui, title->section, 15, text);
    line_label(ui, title->project, 12.5f, text_dim);
  } else {
    strong_line_label(ui, "Velporas Fotarium", 15, text);
  }
}

void top_bar_toolbar(Ui& ui, TopBarHost& host, float search_width, bool compact) {
  host.library_toolbar(ui, search_width, compact);
}

void main_menu_body(Ui& popup, float width, MainMenuHost& host) {
  kit::Layout& layout = popup.layout();
  layout.spacing(Vec2(layout.spacing().x, 0));
  std::vector<MainMenuRow> rows = main_menu_rows(host.main_menu_facts());
  Vec2 extent = main_menu_extent(popup, rows);
  const kit::Style& style = popup.style();
  float margin = style.menu_margin;
  Vec2 top = layout.cursor();
  // The menu is taller than most windows: below the button it scrolls within the window.
  float room = std::max(120.0f, popup.ctx().screen_size().y - top.y - margin - 8);
  bool scrolls = extent.y > room;
  // The popup's own margins are outside this region; every row shows in full.
  float inner = std::max(width - 2 * margin, extent.x + (scrolls ? style.imgui.ScrollbarSize : 0));
  layout.include(Rect(top, Vec2(top.x + inner, top.y)));
  popup.scroll_area("main-menu-rows", room, [&](Ui& area, Rect) { main_menu(area, host, rows); });
}

void main_menu_popup(Ui& ui, const Response& more_button, MainMenuHost& host) {
  kit::Context& ctx = ui.ctx();
  kit::Id id = ui.make_id("main-menu");
  ctx.toggle_popup_on(id, more_button);
  ctx.popup(id, more_button.rect, main_menu_width, [&](Ui& popup) { main_menu_body(popup, main_menu_width, host); });
}

namespace {

Response compact_button(Ui& ui, bool enabled, Icon icon, std::string_view tooltip) {
  Response r;
  ui.disabled_scope(!enabled, [&](Ui& area) { r = icon_button(area, icon, tooltip, false); });
  if (!enabled) r.clicked = false;
  return r;
}

}  // namespace

Response compact_reel_button(Ui& ui, bool enabled) {
  return compact_button(ui, enabled, 23, "Make a Reel…: a short video of photos");
}

Response compact_send_button(Ui& ui, bool enabled) { return compact_button(ui, enabled, 24, "Make Smaller to Send"); }

namespace {

void search_box(Ui& ui, AppState& state, float width) {
  kit::Context& ctx = ui.ctx();
  kit::Interaction& interaction = ctx.interaction();
  // Escape while the field holds the keyboard empties it; the field lets go on its own.
  bool escape = interaction.focused() == library_search_id && interaction.in_active_scope() &&
                ctx.input().consume_if([](const kit::KeyEvent& e) { return e.pressed && e.key == SDLK_ESCAPE; });
  // The focus is asked for before the field is drawn: a focus on a widget not drawn after
  // the request is let go at the end of the frame.
  if (state.focus_search_requested) {
    interaction.request_focus(library_search_id);
    state.focus_search_requested = false;
  }
  std::string text = state.search;
  search_field(ui, library_search_id, text, width, "Search files");
  if (escape) {
    text.clear();
    if (interaction.focused() == library_search_id) interaction.clear_focus();
  }
  if (text != state.search) set_search_text(state, text);
}

// A tool button in either form; a disabled one never reports a click.
Response tool_button(Ui& ui, bool compact, bool enabled, Icon icon, std::string_view label,
                     std::string_view tooltip, std::string_view compact_tooltip) {
  Response r;
  if (compact) return compact_button(ui, enabled, icon, compact_tooltip);
  r = action_button(ui, icon, label, ButtonLook::secondary, enabled);
  if (!tooltip.empty()) ui.ctx().tooltip(r, tooltip);
  if (!enabled) r.clicked = false;
  return r;
}

}  // namespace

void top_bar_tools(Ui& ui, AppState& state, MainMenuHost& menus, float search_width, bool compact) {
  ui.child(kit::Direction::right_to_left, Vec2(0, 0), [&](Ui& strip) {
    strip.layout().spacing(Vec2(6, strip.layout().spacing().y));
    search_box(strip, state, search_width);
    core::WindowSettings& window = state.settings.window;
    if (icon_button(strip, 41, "Show or hide the inspector (Ctrl+I)", window.inspector_shown).clicked) {
      window.inspector_shown = !window.inspector_shown;
      mark_settings_dirty(state);
    }
    Response more = icon_button(strip, 19, "More", false);
    main_menu_popup(strip, more, menus);
    strip.add_space(4);
    bool project = current_project(state) != nullptr;
    Response send = tool_button(strip, compact, project, 24, "Make Smaller ▾", "", "Make Smaller to Send");
    kit::Context& ctx = strip.ctx();
    kit::Id send_menu = strip.make_id("send-smaller-menu");
    ctx.toggle_popup_on(send_menu, send);
    ctx.popup(send_menu, send.rect, send_smaller_menu_width, [&](Ui& popup) {
      popup.layout().spacing(Vec2(popup.layout().spacing().x, 0));
      menus.send_smaller_menu(popup);
    });
    if (tool_button(strip, compact, project, 23, "Make a Reel…", "Make a short video of photos",
                    "Make a Reel…: a short video of photos")
            .clicked) {
      // The sheet builds its choices from this snapshot of the view.
      state.sheet = sheet::MakeReel{std::make_shared<const ViewContext>(view_context(state))};
    }
    if (tool_button(strip, compact, true, 27, "Video Editor", "Cut and combine videos",
                    "Video Editor: cut and combine videos")
            .clicked) {
      new_edit_from_project(state);
    }
  }, [](kit::Layout& layout) { layout.cross(kit::Align::center, 40); });
}

}  // namespace fotarium::app::ui
