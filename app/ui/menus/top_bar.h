// The library's top bar: the sidebar button, the title block (what the library shows, in
// which project) and the library toolbar, laid out each frame from the row's width; and
// the bodies the toolbar draws: the main menu's popup and the two icon buttons of its
// compact form. It keeps no state; the only thing it changes is whether the sidebar shows.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "app/ui/menus/main_menu.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

struct TopBarWidths {
  float search = 0;
  bool compact = false;
  float title = 0;
};

// The three text buttons of the full toolbar, in order.
inline constexpr std::array<std::string_view, 3> toolbar_text_buttons = {"Make Smaller ▾", "Make a Reel…",
                                                                          "Video Editor"};
// A text button's width for a label `label_width` wide at 14 pt.
float toolbar_text_button_width(float label_width);
// The widths of the row: `available` after the sidebar button and its gap, the sidebar's
// stored width (320 when none) and the widths of the three text buttons.
TopBarWidths top_bar_widths(float available, std::optional<float> sidebar_width,
                            const std::array<float, 3>& text_button_widths);

// The title block's lines while a project is current.
struct TopBarTitle {
  std::string section;  // what the library shows ("All Files", a folder's name, ...)
  std::string project;  // the current project's name
};

// What the top bar needs of the rest of the program.
class TopBarHost : public MainMenuHost {
 public:
  virtual std::optional<float> sidebar_width() = 0;
  // Inverts whether the sidebar shows and marks the settings as changed.
  virtual void toggle_sidebar() = 0;
  // None without a current project.
  virtual std::optional<TopBarTitle> top_bar_title() = 0;
  // The library toolbar, handed the search field's width and the compact flag.
  virtual void library_toolbar(Ui& row, float search_width, bool compact) = 0;
};

// The whole row; the root frame calls it on the library screen.
void top_bar_panel(Ui& ui, TopBarHost& host);
// The row's content, once it has its area.
void library_top_bar(Ui& row, TopBarHost& host);
// The title block, `width` wide.
void top_bar_title(Ui& ui, float width, const std::optional<TopBarTitle>& title, Color text, Color text_dim);
void top_bar_toolbar(Ui& ui, TopBarHost& host, float search_width, bool compact);

// The main menu popup's body, at least `width` wide (the toolbar gives 270).
inline constexpr float main_menu_width = 270;
void main_menu_body(Ui& popup, float width, MainMenuHost& host);
// Opens or closes the main menu from the toolbar's "More" button and draws it below the
// button while it is open.
void main_menu_popup(Ui& ui, const Response& more_button, MainMenuHost& host);

// The compact toolbar's stand-ins for "Make a Reel…" and "Make Smaller ▾".
Response compact_reel_button(Ui& ui, bool enabled);
Response compact_send_button(Ui& ui, bool enabled);

// The library toolbar's tool strip, laid out from the right edge of `ui`: the search field
// (`search_width` wide), the inspector toggle, "More" with the main menu, and the three tool
// buttons, icon-only when `compact`. Typing filters the view at once; Ctrl+F (through
// `focus_search_requested`) gives the field the keyboard and Escape there empties it.
void top_bar_tools(Ui& ui, AppState& state, MainMenuHost& menus, float search_width, bool compact);
// The search field's id, the same every frame.
inline constexpr kit::Id library_search_id = kit::id_combine(0, "library-search");
inline constexpr float send_smaller_menu_width = 230;

}  // namespace fotarium::app::ui
