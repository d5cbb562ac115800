// The two building blocks of the sidebar: the section header ("Projects", "Library",
// "On Disk" ...) with its optional small button, and the 44-pt row of a project, a library
// entry, a folder or a phone, with its icon, label, count badge and optional chevron.
#pragma once

#include <optional>
#include <string_view>

#include "app/ui/widgets/labels.h"

namespace fotarium::app::ui {

struct SectionButton {
  std::string_view text;  // shown as the button's tooltip
  Icon icon = no_icon;
};

struct SectionHeader {
  Rect rect;                        // the whole header row
  std::optional<Response> button;   // with a button: its response
};

// A full-width row 32 pt high with the title in the semibold family at 12.5 pt in the dim
// text colour; with a button, a 28-pt square button (sensed 8 pt further on every side) whose
// id is made of "section" and the title.
SectionHeader sidebar_section_header(Ui& ui, std::string_view title, std::optional<SectionButton> button);

enum class Chevron : std::uint8_t { none, collapsed, expanded };

struct SidebarRowLook {
  Icon icon = no_icon;
  Color icon_color;
  std::string_view label;
  std::optional<std::string_view> count;  // the badge's text; none draws no badge
  bool selected = false;
  std::uint32_t indent = 0;
  Chevron chevron = Chevron::none;
};

struct SidebarRow {
  Rect rect;
  Response response;
  bool clicked = false;          // primary click or keyboard activation, not on the chevron
  bool chevron_clicked = false;
};

// A full-width row 44 pt high that can be clicked and focused, sensed under `id`.
SidebarRow sidebar_row(Ui& ui, kit::Id id, const ThemeColors& colors, const SidebarRowLook& look);

// Where a row's content starts from its left edge: 8 pt, 14 pt per indent level, and 18 pt
// more with a chevron or below the top level.
float sidebar_row_content_start(std::uint32_t indent, Chevron chevron);

}  // namespace fotarium::app::ui
