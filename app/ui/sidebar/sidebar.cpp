#include "app/ui/sidebar/sidebar.h"

#include <algorithm>
#include <utility>

#include "app/state/app_state.h"
#include "app/state/view_cache.h"
#include "app/ui/sidebar/folder_tree.h"
#include "app/ui/sidebar/sidebar_menus.h"
#include "app/ui/sidebar/sidebar_rows.h"
#include "core/catalogue/library.h"
#include "core/scan/paths.h"
#include "core/text/numbers.h"

namespace fotarium::app::ui {

namespace {

constexpr Color kMarkedColor = kit::rgb(142, 68, 207);
constexpr std::string_view kHideSignedOutKey = "hideVelporasSignedOut";

std::string grouped(std::uint64_t n) { return core::format_integer_grouped(static_cast<std::int64_t>(n)); }

// What the project menu was opened on, and where.
struct ProjectMenuTarget {
  Rect anchor;
  std::string project_id;
};

// Opens `menu` at the pointer, after closing it where it was open for another row.
template <class Target>
void open_menu_at_pointer(kit::Context& ctx, kit::Id menu, Target target) {
  Vec2 at = ctx.interaction().pointer().pos;
  target.anchor = Rect(at.x, at.y - 4, at.x, at.y - 4);
  ctx.memory().kept<Target>(menu) = std::move(target);
  ctx.close_popup(menu);
  ctx.open_popup(menu);
}

void projects_section(Ui& ui, AppState& state, SidebarHost& host, const ThemeColors& c,
                      std::vector<SidebarDropTarget>& targets) {
  SectionHeader header = sidebar_section_header(ui, "Projects", SectionButton{"Add Project…", 18});
  targets.push_back(projects_header_target(header.rect));
  bool add = header.button && header.button->clicked;
  std::vector<SidebarProjectRow> rows = sidebar_project_rows(state);
  kit::Id ids = ui.make_id("project");
  if (rows.empty()) {
    SidebarRowLook look{18, c.accent, "Add Project…", std::nullopt, false, 0, Chevron::none};
    add |= sidebar_row(ui, kit::id_combine(ids, "add"), c, look).clicked;
  }
  std::optional<std::string> chosen;
  for (SidebarProjectRow& row : rows) {
    SidebarRowLook look{1, c.accent, row.name, std::string_view(row.count), false, 0, Chevron::none};
    SidebarRow drawn = sidebar_row(ui, kit::id_combine(ids, row.id), c, look);
    if (row.current) {
      float top = drawn.rect.GetCenter().y - 8;
      ui.painter().rect_filled(Rect(drawn.rect.Min.x, top, drawn.rect.Min.x + 3, top + 16), 2, c.accent);
    }
    targets.push_back(disk_folder_target(drawn.rect, row.path));
    if (drawn.clicked) chosen = row.id;
    if (drawn.response.secondary_clicked) {
      open_menu_at_pointer(ui.ctx(), sidebar_project_menu, ProjectMenuTarget{Rect(), row.id});
    }
  }
  if (chosen) select_project(state, *chosen);
  if (add) sidebar_add_project(ui, state, host);
}

void library_section(Ui& ui, AppState& state, SidebarHost& host, const ThemeColors& c) {
  sidebar_section_header(ui, "Library", std::nullopt);
  ProjectSummary summary = project_summary(state);
  std::uint64_t originals = host.camera_originals_count(state);
  kit::Id ids = ui.make_id("library-entry");
  std::optional<Collection> chosen;
  for (const LibraryEntryRow& entry : library_entry_rows(state.collection, summary, originals)) {
    std::string count = grouped(entry.count);
    SidebarRowLook look{entry.icon,  entry.marked ? kMarkedColor : c.accent, entry.label, std::string_view(count),
                        entry.selected, 0, Chevron::none};
    if (sidebar_row(ui, kit::id_combine(ids, entry.label), c, look).clicked) chosen = entry.collection;
  }
  if (chosen) set_collection(state, *chosen);
}

void on_disk_section(Ui& ui, AppState& state, SidebarHost& host, const ThemeColors& c,
                     std::vector<SidebarDropTarget>& targets) {
  SectionHeader header = sidebar_section_header(ui, "On Disk", SectionButton{"On Disk options", 19});
  kit::Context& ctx = ui.ctx();
  if (header.button) ctx.toggle_popup_on(sidebar_on_disk_menu, *header.button);
  if (header.button && ctx.popup_open(sidebar_on_disk_menu)) {
    const core::MediaProject* project = current_project(state);
    bool include_subfolders = true;
    if (auto found = state.settings.library.filters.find(project->id); found != state.settings.library.filters.end()) {
      include_subfolders = !found->second.this_folder_only;
    }
    std::vector<std::string> excluded = core::project_excluded_paths(*project);
    ctx.popup(sidebar_on_disk_menu, header.button->rect, on_disk_menu_width, [&](Ui& menu) {
      on_disk_options_menu(menu, on_disk_menu_width, include_subfolders, state, excluded);
    });
  }
  disk_folder_tree(ui, state, host, c, targets);
}

void phones_section(Ui& ui, SidebarHost& host, const ThemeColors& c) {
  std::vector<SidebarPhone> phones = host.connected_phones();
  if (phones.empty()) return;
  sidebar_section_header(ui, "Phones", std::nullopt);
  std::optional<std::string> open = host.open_phone();
  kit::Id ids = ui.make_id("phone");
  std::optional<std::string> chosen;
  for (const SidebarPhone& phone : phones) {
    std::optional<std::string> count = sidebar_phone_count(phone);
    std::optional<std::string_view> badge;
    if (count) badge = *count;
    SidebarRowLook look{sidebar_phone_icon(phone.state), c.accent, phone.name, badge, open == phone.id, 0,
                        Chevron::none};
    if (sidebar_row(ui, kit::id_combine(ids, phone.id), c, look).clicked) chosen = phone.id;
    if (std::optional<std::string> hint = sidebar_phone_hint(phone)) {
      phone_hint_line(ui, *hint, c.text_dim);
      ui.add_space(4);
    }
  }
  ui.add_space(12);
  if (chosen) host.open_phone_view(*chosen);
}

// The menus opened from rows: drawn while open, on what they were opened on.
void sidebar_menus(Ui& ui, AppState& state, SidebarHost& host) {
  kit::Context& ctx = ui.ctx();
  if (ctx.popup_open(sidebar_project_menu)) {
    ProjectMenuTarget target = ctx.memory().kept<ProjectMenuTarget>(sidebar_project_menu);
    ctx.popup(sidebar_project_menu, target.anchor, 180,
              [&](Ui& menu) { project_context_menu(menu, state, host, target.project_id); });
  }
  if (ctx.popup_open(sidebar_folder_menu)) {
    DiskFolderMenuTarget target = ctx.memory().kept<DiskFolderMenuTarget>(sidebar_folder_menu);
    ctx.popup(sidebar_folder_menu, target.anchor, 180, [&](Ui& menu) {
      disk_folder_context_menu(menu, target.absolute_path, target.relative_path, target.excluded, state, host);
    });
  }
}

}  // namespace

std::vector<SidebarProjectRow> sidebar_project_rows(const AppState& state) {
  std::vector<SidebarProjectRow> rows;
  rows.reserve(state.library.projects.size());
  for (const core::MediaProject& project : state.library.projects) {
    SidebarProjectRow row;
    row.id = project.id;
    row.name = project.name;
    row.path = project.path;
    bool scanning = state.scanning.contains(project.id);
    row.count = project.files.empty() && scanning ? "…" : grouped(project.files.size());
    row.current = state.current_project == project.id;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<LibraryEntryRow> library_entry_rows(const Collection& current, const ProjectSummary& summary,
                                                std::uint64_t camera_originals) {
  using Kind = Collection::Kind;
  struct Entry {
    Kind kind;
    std::string_view label;
    Icon icon;
    std::uint64_t count;
    bool always;
  };
  const Entry entries[] = {
      {Kind::all, "All Files", 4, summary.files, true},
      {Kind::favorites, "Favorites", 7, summary.favorites, true},
      {Kind::marked, "Marked", 35, summary.marked, false},
      {Kind::camera_originals, "Camera Originals", 58, camera_originals, false},
  };
  std::vector<LibraryEntryRow> rows;
  for (const Entry& e : entries) {
    bool selected = current.kind == e.kind;
    if (!e.always && e.count == 0 && !selected) continue;
    rows.push_back(LibraryEntryRow{Collection{e.kind, {}}, e.label, e.icon, e.count, selected, e.kind == Kind::marked});
  }
  return rows;
}

bool service_section_shown(bool signed_in, const core::Settings& settings) {
  if (signed_in) return true;
  auto found = settings.extra.find(std::string(kHideSignedOutKey));
  bool hide = found != settings.extra.end() && found->second.is_bool() && found->second.as_bool();
  return !hide;
}

std::optional<std::string> sidebar_phone_hint(const SidebarPhone& phone) {
  if (phone.reading && !phone.new_files) return "Reading…";
  return core::phone_state_hint(phone.state, phone.is_iphone);
}

std::optional<std::string> sidebar_phone_count(const SidebarPhone& phone) {
  if (!phone.new_files || *phone.new_files == 0) return std::nullopt;
  return grouped(*phone.new_files) + " new";
}

Icon sidebar_phone_icon(const core::PhoneState& state) {
  if (std::holds_alternative<core::PhoneState::Ready>(state.value)) return 56;
  if (std::holds_alternative<core::PhoneState::Locked>(state.value) ||
      std::holds_alternative<core::PhoneState::NotTrusted>(state.value)) {
    return 54;
  }
  return 34;
}

void phone_hint_line(Ui& ui, std::string_view text, Color color) {
  Rect line = ui.allocate_exact(Vec2(ui.available_width(), 16));
  // In line with the labels of the rows above it.
  float left = line.Min.x + sidebar_row_content_start(0, Chevron::none) + 28;
  float room = std::max(10.0f, line.Max.x - 8 - left);
  const kit::text::TextLayout& shown = ui.fonts().elided(kit::FontFamily::text, 12, text, room);
  ui.painter().text_layout(shown, Vec2(left, line.GetCenter().y - shown.size().y / 2), color);
}

void sidebar_add_project(Ui& ui, AppState& state, SidebarHost& host) {
  kit::Context& ctx = ui.ctx();
  for (kit::Id menu : {sidebar_project_menu, sidebar_on_disk_menu, sidebar_folder_menu}) ctx.close_popup(menu);
  // The picker blocks the window; the frame after it shows its outcome at once.
  ctx.repaint_after(0);
  add_project_from_picker(state, [&](std::string_view title) { return host.pick_folder(title); });
}

void sidebar_contents(Ui& ui, AppState& state, SidebarHost& host, std::vector<SidebarDropTarget>& targets) {
  const ThemeColors& c = theme_colors(ui);
  kit::Layout& layout = ui.layout();
  layout.spacing(Vec2(layout.spacing().x, 0));
  projects_section(ui, state, host, c, targets);
  ui.add_space(12);
  if (current_project(state)) {
    library_section(ui, state, host, c);
    ui.add_space(12);
    std::vector<ManualFolderRow> manual;
    host.folders_panel(ui, state, manual);
    for (ManualFolderRow& row : manual) targets.push_back(virtual_folder_target(row.rect, std::move(row.folder_id)));
    // The folders panel may have changed the project (a folder deleted, the project gone).
    if (current_project(state)) {
      on_disk_section(ui, state, host, c, targets);
      ui.add_space(12);
    }
  }
  phones_section(ui, host, c);
  if (service_section_shown(host.signed_in(), state.settings)) host.service_section(ui, state);
  sidebar_menus(ui, state, host);
}

void sidebar_panel(Ui& ui, AppState& state, SidebarHost& host) {
  std::vector<SidebarDropTarget> targets;
  float height = ui.layout().available_height();
  ui.scroll_area("sidebar", height, [&](Ui& area, Rect viewport) {
    sidebar_contents(area, state, host, targets);
    // Only what shows takes drops: rows scrolled out of the area are cut off at its edges.
    const Rect& bounds = area.layout().bounds();
    Rect shown(bounds.Min.x, bounds.Min.y + viewport.Min.y, bounds.Max.x, bounds.Min.y + viewport.Max.y);
    std::vector<SidebarDropTarget> visible;
    visible.reserve(targets.size());
    for (SidebarDropTarget& target : targets) {
      target.rect.ClipWithFull(shown);
      if (target.rect.GetWidth() > 0 && target.rect.GetHeight() > 0) visible.push_back(std::move(target));
    }
    targets = std::move(visible);
  });
  sidebar_drop_targets_record(ui.ctx(), std::move(targets));
}

}  // namespace fotarium::app::ui
