#include "app/ui/folders/folders_panel.h"

#include <algorithm>

#include "app/state/app_state.h"
#include "app/ui/folders/folder_counts.h"
#include "app/ui/folders/folder_editor.h"
#include "app/ui/folders/folder_menus.h"
#include "app/ui/widgets/menus.h"
#include "core/catalogue/folder_membership.h"
#include "core/text/numbers.h"
#include "core/text/unicode.h"

namespace fotarium::app::ui {

namespace {

using kit::FontFamily;

constexpr Icon kManualIcon = 1;
constexpr Icon kSmartIcon = 58;
constexpr Icon kAddIcon = 18;

Color hover_fill(bool dark) { return dark ? kit::rgba(14, 14, 14, 14) : kit::rgba(0, 0, 0, 12); }

// Where the pointer was when a row's context menu opened: the menu opens there.
struct MenuPlace {
  Vec2 at;
};

}  // namespace

SectionHeader folders_section_header(Ui& ui, std::string_view title,
                                     std::optional<std::pair<Icon, std::string_view>> button) {
  const ThemeColors& c = theme_colors(ui);
  float width = ui.available_width();
  Rect row = ui.allocate_exact(Vec2(width, 32));
  kit::Painter p = ui.painter();
  float cy = row.GetCenter().y + 2;
  paint_label(p, FontFamily::semibold, 12.5f, row.Min.x + 8, cy, c.text_dim, title);
  SectionHeader header{row, std::nullopt};
  if (!button) return header;
  Rect box = kit::centered_rect(Vec2(row.Max.x - 16, cy), Vec2(28, 28));
  Rect sense = box;
  sense.Expand(8);
  Response r = ui.sense(ui.make_id(std::string("section") + std::string(title)), box, sense,
                        kit::Sense::click_and_focus());
  if (r.hovered) p.rect_filled(box, 6, c.dark ? kit::rgb(62, 62, 64) : kit::rgb(230, 230, 233));
  paint_icon(p, kit::centered_rect(box.GetCenter(), Vec2(13, 13)), button->first, c.text_dim);
  draw_focus_ring(ui, r, box, 6);
  ui.ctx().tooltip(r, button->second);
  header.button = r;
  return header;
}

FolderRowResponse folder_tree_row(Ui& ui, const ThemeColors& c, Icon icon, Color icon_color, std::string_view label,
                                  std::optional<std::string> count, bool selected, std::uint32_t depth) {
  float width = ui.available_width();
  Response r = ui.allocate_and_sense(Vec2(width, 44), kit::Sense::click_and_focus(), 0, true);
  const Rect& rect = r.rect;
  kit::Painter p = ui.painter();
  Rect back(Vec2(rect.Min.x, rect.Min.y + 4), Vec2(rect.Max.x, rect.Max.y - 4));
  if (selected) {
    p.rect_filled(back, 7, c.accent_fill);
  } else if (r.pressed) {
    p.rect_filled(back, 7, c.pressed);
  } else if (r.hovered) {
    p.rect_filled(back, 7, hover_fill(c.dark != 0));
  }
  Color white = kit::rgb(255, 255, 255);
  float cy = rect.GetCenter().y;
  float start = rect.Min.x + 8 + 14.0f * static_cast<float>(depth) + (depth > 0 ? 18.0f : 0.0f);
  paint_icon(p, kit::centered_rect(Vec2(start + 9, cy), Vec2(17, 17)), icon, selected ? white : icon_color);
  float label_end = rect.Max.x - 8;
  if (count) {
    float text_w = label_width(ui, FontFamily::text, 12.5f, *count);
    Rect pill(Vec2(rect.Max.x - 8 - text_w - 16, cy - 11), Vec2(rect.Max.x - 8, cy + 11));
    Color fill = selected ? kit::rgba(46, 46, 46, 46) : (c.dark ? kit::rgba(0, 0, 0, 60) : kit::rgba(0, 0, 0, 14));
    p.rect_filled(pill, 11, fill);
    paint_label(p, FontFamily::text, 12.5f, pill.Min.x + 8, cy, selected ? white : c.text_dim, *count);
    label_end = pill.Min.x - 6;
  }
  float label_x = start + 28;
  float room = std::max(label_end - label_x, 10.0f);
  const kit::text::TextLayout& shown = ui.fonts().elided(FontFamily::text, 14, label, room);
  p.text_layout(shown, Vec2(label_x, cy - shown.size().y / 2), selected ? white : c.text);
  if (r.focused) ui.focus_ring(r, back, 7, c.focus);
  return {r, r.clicked};
}

void folders_menu_note(Ui& ui, std::string_view text) {
  const ThemeColors& c = theme_colors(ui);
  float wrap = std::max(ui.available_width(), 180.0f) - 20;
  const kit::text::TextLayout& shown = ui.fonts().layout(FontFamily::text, 12, text, wrap);
  Vec2 size = shown.size();
  Rect r = ui.allocate(Vec2(size.x + 10, size.y + 4));
  ui.painter().text_layout(shown, Vec2(r.Min.x + 10, r.Min.y + 4), c.text_dim);
}

void folders_new_menu(Ui& ui, AppState& state) {
  ui.layout().spacing(Vec2(ui.layout().spacing().x, 0));
  if (menu_item(ui, kManualIcon, "New Folder…", "Ctrl+Shift+N", false, true, false).clicked) {
    virtual_folder_editor_open(state, false, true);
  }
  if (menu_item(ui, kSmartIcon, "New Smart Folder…", "", false, true, false).clicked) {
    virtual_folder_editor_open(state, true, false);
  }
  folders_menu_note(ui, "Virtual folders hold files from anywhere in the project; the files stay where they are on disk.");
}

namespace {

void panel_rows(Ui& ui, AppState& state, std::vector<FolderDropTarget>& drop_targets) {
  const ThemeColors& c = theme_colors(ui);
  const core::MediaProject* project = current_project(state);
  if (!project) return;
  // The rows below may change the library (a click, a menu); they work on this copy.
  std::vector<core::VirtualFolder> folders = project->folders;
  core::FolderMemberCounts counts = folder_counts_cached(state);
  kit::Context& ctx = ui.ctx();

  SectionHeader header = folders_section_header(ui, "Folders", std::pair<Icon, std::string_view>(kAddIcon, "New Folder…"));
  if (header.button) {
    kit::Id menu = ui.make_id("folders-new-menu");
    ctx.toggle_popup_on(menu, *header.button);
    ctx.popup(menu, header.button->rect, 240, [&](Ui& m) { folders_new_menu(m, state); });
  }

  if (folders.empty()) {
    if (folder_tree_row(ui, c, kAddIcon, c.text_dim, "New Folder…", std::nullopt, false, 0).clicked) {
      virtual_folder_editor_open(state, false, true);
    }
    return;
  }

  for (const core::FolderTreeEntry& entry : core::folder_tree_rows(folders)) {
    const core::VirtualFolder& folder = *entry.folder;
    bool smart = folder.type == core::FolderType::Smart;
    bool selected = state.collection.kind == Collection::Kind::folder && state.collection.text == folder.id;
    auto count = counts.find(folder.id);
    std::string count_text =
        core::format_integer_grouped(static_cast<std::int64_t>(count == counts.end() ? 0 : count->second));
    Color icon_color = folder.excluded ? c.text_faint : c.accent;
    FolderRowResponse row = folder_tree_row(ui, c, smart ? kSmartIcon : kManualIcon, icon_color,
                                            core::decode_utf8_lossy(folder.name), count_text, selected, entry.depth);
    std::string_view hover = folder.excluded ? "Excluded from the project: its files show only here"
                             : smart         ? "Smart folder: every file that matches its rules"
                                             : "Virtual folder";
    ctx.tooltip(row.response, hover);
    if (!smart) drop_targets.push_back(FolderDropTarget{row.response.rect, folder.id});
    if (row.clicked) set_collection(state, Collection{Collection::Kind::folder, folder.id});
    kit::Id menu = ui.make_id("folder-menu:" + folder.id);
    if (row.response.secondary_clicked) {
      const kit::PointerState& pointer = ctx.interaction().pointer();
      ctx.memory().kept<MenuPlace>(menu).at = pointer.known ? pointer.pos : row.response.rect.GetCenter();
      ctx.open_popup(menu);
    }
    if (ctx.popup_open(menu)) {
      Vec2 at = ctx.memory().kept<MenuPlace>(menu).at;
      bool excluded = folder.excluded;
      std::string id = folder.id;
      ctx.popup(menu, Rect(at, at), 220, [&](Ui& m) { folder_row_menu(m, state, id, excluded); });
    }
  }
}

}  // namespace

void folders_panel(Ui& ui, AppState& state, std::vector<FolderDropTarget>& drop_targets) {
  if (!current_project(state)) return;
  // Rows lie edge to edge, whatever spacing the sidebar uses between its sections.
  ui.child(kit::Direction::top_down, Vec2(0, 0), [&](Ui& rows) { panel_rows(rows, state, drop_targets); },
           [](kit::Layout& l) { l.spacing(Vec2(l.spacing().x, 0)); });
  ui.add_space(12);
}

}  // namespace fotarium::app::ui
