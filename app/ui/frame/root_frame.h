// The root frame: the one function that lays out the whole main window every frame. It runs
// the frame-level job results, picks one screen (photo editor, video editor, phones pane,
// service pages or the library), lays out that screen's panels with their sizes and fills,
// and ends every screen with the sheet host, the toasts and the job tools. It owns the
// window's geometry, not the panels' contents: those come through `LibraryPanels`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/menus/main_menu.h"
#include "app/ui/widgets/labels.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

// What the library's content region shows.
enum class LibraryContent : std::uint8_t { empty_state, grid, list, cull_stage };

// The panels and screens of the rest of the program as the root frame calls them, in the
// order of a frame. Each default draws nothing and reports nothing open, so a frame with
// the defaults alone is the bare window: top bar, status bar, toasts, sheets of the frame.
class LibraryPanels {
 public:
  virtual ~LibraryPanels() = default;

  // Job results and tool requests, first in every frame.
  virtual void frame_job_results(kit::Context& ctx) { (void)ctx; }
  // The photo editor: whether a photo is open in it, and its host, drawn over the window.
  virtual bool photo_editor_open() { return false; }
  virtual void photo_editor_screen(kit::Context& ctx, const Rect& rect) { (void)ctx, (void)rect; }
  // The video editor's whole screen, while the state says it is open.
  virtual void video_editor_screen(Ui& ui) { (void)ui; }
  // The library window's global keys, then the files dropped in this frame.
  virtual void frame_shortcuts(kit::Context& ctx) { (void)ctx; }
  virtual void window_drops(kit::Context& ctx) { (void)ctx; }
  // The sidebar's content, inside its panel.
  virtual void sidebar(Ui& ui) { (void)ui; }
  // The phones pane while a phone is chosen; asked after the sidebar.
  virtual bool phone_chosen() { return false; }
  virtual void phones_pane(Ui& ui) { (void)ui; }
  // The service pages while one is open; asked after the phones.
  virtual bool service_page_open() { return false; }
  virtual void service_pages(Ui& ui) { (void)ui; }
  // The top bar's tool strip, given the search field's width and the compact flag.
  virtual void top_bar_tools(Ui& row, MainMenuHost& menus, float search_width, bool compact) {
    (void)row, (void)menus, (void)search_width, (void)compact;
  }
  // The main menu's rows that the application state does not carry out itself, and its two
  // submenus.
  virtual void menu_action(MenuAction action) { (void)action; }
  virtual void send_smaller_menu(Ui& submenu) { (void)submenu; }
  virtual void upload_menu_item(Ui& menu, bool enabled) { (void)menu, (void)enabled; }
  // The inspector's content, `width` wide.
  virtual void inspector(Ui& ui, float width) { (void)ui, (void)width; }
  // The strips of the central panel and its content.
  virtual void viewer_banner_buttons(Ui& row, const std::string& project_id) { (void)row, (void)project_id; }
  virtual void upload_selection_bar(Ui& row, std::uint8_t kind, const std::string& first, const std::string& second) {
    (void)row, (void)kind, (void)first, (void)second;
  }
  virtual void toolbar_row(Ui& ui) { (void)ui; }
  virtual void library_content(Ui& ui, LibraryContent content) { (void)ui, (void)content; }
  // The sheets the sheet host leaves to the panels: asked on every frame on which the host
  // drew no sheet of its own (no sheet open, or one the host does not draw).
  virtual void sheets(kit::Context& ctx) { (void)ctx; }
  // The viewer of `file_id` in `rect` (the content rectangle less the information panel):
  // its per-frame upkeep, the copy request and the viewer's key presses the frame took out
  // of this frame's input (in order), and the viewer itself.
  virtual void viewer(kit::Context& ctx, const std::string& file_id, const Rect& rect,
                      const std::vector<kit::KeyEvent>& keys, bool copy_requested) {
    (void)ctx, (void)file_id, (void)rect, (void)keys, (void)copy_requested;
  }
  // While files are dragged over the window: what a drop at the pointer would do.
  virtual void drop_overlay(kit::Context& ctx) { (void)ctx; }
};

// The screen a frame shows, first match wins in this order.
enum class FrameScreen : std::uint8_t { photo_editor, video_editor, phones, service_pages, library };
FrameScreen choose_screen(bool photo_editor_open, bool video_editor_open, bool phone_chosen, bool service_page_open);

// Panel widths in points.
inline constexpr float sidebar_min_width = 190, sidebar_max_width = 380, sidebar_default_width = 240;
inline constexpr float inspector_min_width = 280, inspector_max_width = 460, inspector_default_width = 320;
// The sidebar's width for a stored value: 240 when none, held within 190..380.
float sidebar_width(std::optional<float> stored);
// After the sidebar was shown `actual` wide: a width more than 1 pt from the stored one
// (as `sidebar_width` reads it) is stored and the settings are marked changed.
void record_sidebar_width(AppState& state, float actual);
// The inspector's width for a stored value: 320 when none, held within 280..460.
float inspector_width(std::optional<float> stored);
// A drag of the inspector's edge to `pointer_x`: the width from there to its right edge,
// held within 280..460; stored, and the settings marked changed.
void drag_inspector_width(AppState& state, float right_edge, float pointer_x);
// The information panel's width beside the viewer: 300 × the animated value.
inline constexpr float preview_info_width = 300;
// A press the viewer takes: an arrow, Backspace, Enter, Space, Delete, Home, End, Minus,
// Plus, Equals, 0 to 5, 9, or E, I, J, K, L, M, P, U, X, Y, Z; alone or with Ctrl alone,
// and Z also with Ctrl+Shift. Escape is the frame's own.
bool is_viewer_key(const kit::KeyEvent& event);
// Takes the viewer's presses out of the frame's input and returns them in order.
std::vector<kit::KeyEvent> take_viewer_keys(kit::FrameInput& input);
// Takes every copy command (Ctrl+C) out of the frame's input; whether there was one.
bool take_copy_requests(kit::FrameInput& input);
// Every coordinate on the 1/32-point grid.
Rect snap_rect(const Rect& rect);

// The whole window for one frame.
void root_frame(AppState& state, kit::Context& ctx, LibraryPanels& panels);

}  // namespace fotarium::app::ui
