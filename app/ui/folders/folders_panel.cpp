#include "app/ui/folders/folders_panel.h"

#include <algorithm>

#include "app/state/app_state.h"
#include "app/ui/folders/folder_counts.h"
#include "app/ui/folders/folder_editor.h"
#include "app/ui/folders/folder_menus.h"
#include "app/ui/sidebar/sidebar_rows.h"
#include "app/ui/toolbar/toolbar_menus.h"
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

// Where the pointer was when a row's context menu opened: the menu opens there.
struct MenuPlace {
  Vec2 at;
};

}  // namespace

void folders_new_menu(Ui& ui, AppState& state) {
  ui.layout().spacing(Vec2(ui.layout().spacing().x, 0));
  if (menu_item(ui, kManualIcon, "New Folder…", "Ctrl+Shift+N", false, true, false).clicked) {
    virtual_folder_editor_open(state, false, true);
  }
  if (menu_item(ui, kSmartIcon, "New Smart Folder…", "", false, true, false).clicked) {
    virtual_folder_editor_open(state, true, false);
  }
  menu_note(ui, "Virtual folders hold files from anywhere in the project; the files stay where they are on disk.");
}

namespace {

// The project's folders and their tree order, as the panel last drew them.
struct FolderTree {
  std::vector<core::VirtualFolder> folders;
  std::vector<core::FolderTreeEntry> rows;  // pointing into `folders`
};

// Comparing the folders costs far less than copying and ordering them again, and holds
// whichever library the state has.
std::shared_ptr<const FolderTree> folder_tree_cached(const core::MediaProject& project) {
  // The window's thread alone draws the panel.
  thread_local std::shared_ptr<const FolderTree> last;
  if (last && last->folders == project.folders) return last;
  auto tree = std::make_shared<FolderTree>();
  tree->folders = project.folders;
  tree->rows = core::folder_tree_rows(tree->folders);
  last = std::move(tree);
  return last;
}

void panel_rows(Ui& ui, AppState& state, std::vector<ManualFolderRow>& drop_targets) {
  const ThemeColors& c = theme_colors(ui);
  const core::MediaProject* project = current_project(state);
  if (!project) return;
  // The rows below may change the library (a click, a menu); they work on a copy, made
  // again only when the folders changed.
  std::shared_ptr<const FolderTree> tree = folder_tree_cached(*project);
  const std::vector<core::VirtualFolder>& folders = tree->folders;
  std::shared_ptr<const core::FolderMemberCounts> counts = folder_counts_cached(state);
  kit::Context& ctx = ui.ctx();

  SectionHeader header = sidebar_section_header(ui, "Folders", SectionButton{"New Folder…", kAddIcon});
  if (header.button) {
    kit::Id menu = ui.make_id("folders-new-menu");
    ctx.toggle_popup_on(menu, *header.button);
    ctx.popup(menu, header.button->rect, 240, [&](Ui& m) { folders_new_menu(m, state); });
  }

  if (folders.empty()) {
    SidebarRowLook add{kAddIcon, c.text_dim, "New Folder…", std::nullopt, false, 0, Chevron::none};
    if (sidebar_row(ui, ui.make_id("folders-new-row"), c, add).clicked) {
      virtual_folder_editor_open(state, false, true);
    }
    return;
  }

  for (const core::FolderTreeEntry& entry : tree->rows) {
    const core::VirtualFolder& folder = *entry.folder;
    bool smart = folder.type == core::FolderType::Smart;
    bool selected = state.collection.kind == Collection::Kind::folder && state.collection.text == folder.id;
    auto count = counts->find(folder.id);
    std::string count_text =
        core::format_integer_grouped(static_cast<std::int64_t>(count == counts->end() ? 0 : count->second));
    Color icon_color = folder.excluded ? c.text_faint : c.accent;
    std::string name = core::decode_utf8_lossy(folder.name);
    SidebarRowLook look{smart ? kSmartIcon : kManualIcon, icon_color, name, count_text, selected, entry.depth,
                        Chevron::none};
    SidebarRow row = sidebar_row(ui, ui.make_id("folder:" + folder.id), c, look);
    std::string_view hover = folder.excluded ? "Excluded from the project: its files show only here"
                             : smart         ? "Smart folder: every file that matches its rules"
                                             : "Virtual folder";
    ctx.tooltip(row.response, hover);
    if (!smart) drop_targets.push_back(ManualFolderRow{row.response.rect, folder.id});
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

void folders_panel(Ui& ui, AppState& state, std::vector<ManualFolderRow>& drop_targets) {
  if (!current_project(state)) return;
  // Rows lie edge to edge, whatever spacing the sidebar uses between its sections.
  ui.child(kit::Direction::top_down, Vec2(0, 0), [&](Ui& rows) { panel_rows(rows, state, drop_targets); },
           [](kit::Layout& l) { l.spacing(Vec2(l.spacing().x, 0)); });
  ui.add_space(12);
}

}  // namespace fotarium::app::ui
