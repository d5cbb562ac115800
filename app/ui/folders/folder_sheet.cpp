#include "app/ui/folders/folder_sheet.h"

#include <algorithm>

#include <array>
#include <mutex>
#include <tuple>
#include <vector>

#include "app/state/app_state.h"
#include "app/state/saving.h"
#include "app/ui/folders/folder_editor.h"
#include "app/ui/sheet.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/chips.h"
#include "app/ui/widgets/fields.h"
#include "app/ui/widgets/progress.h"
#include "core/catalogue/folder_membership.h"
#include "core/text/unicode.h"

namespace fotarium::app::ui {

namespace {

using kit::Direction;

void caption(Ui& ui, const ThemeColors& c, std::string_view text) {
  ui.add_space(2);
  strong_label(ui, text, 14, c.text);
}

// A row of choice pills that wraps, 6 pt apart both ways.
void pill_row(Ui& ui, const std::function<void(Ui&)>& body) {
  ui.child(Direction::left_to_right, Vec2(0, 0), body, [](kit::Layout& l) { l.wrapping(true).spacing(Vec2(6, 6)); });
}

struct KindChoice {
  std::string_view label;
  std::optional<core::MediaKind> kind;
};

constexpr std::array<KindChoice, 5> kKinds = {{
    {"Any kind", std::nullopt},
    {"Images", core::MediaKind::Image},
    {"Videos", core::MediaKind::Video},
    {"Audio", core::MediaKind::Audio},
    {"Documents", core::MediaKind::Document},
}};

// The last match count with what it was counted for: the count walks every file of the
// project, and while the user only looks at the sheet neither the rule nor the library moves.
struct MatchCountCache {
  std::mutex mutex;
  std::optional<std::tuple<std::string, std::uint64_t, core::FolderRule>> key;
  std::uint64_t count = 0;
};

std::uint64_t match_count_cached(const AppState& state, const core::FolderRule& rule) {
  static MatchCountCache cache;
  const core::MediaProject* project = current_project(state);
  if (!project) return 0;
  std::tuple<std::string, std::uint64_t, core::FolderRule> key{project->id, library_save_revision(state.library), rule};
  std::lock_guard lock(cache.mutex);
  if (cache.key != key) {
    cache.count = folder_rule_match_count(state, rule);
    cache.key = std::move(key);
  }
  return cache.count;
}

void sheet_body(Ui& ui, FolderEditor& editor, const std::vector<core::VirtualFolder>& folders,
                const std::vector<std::string>& left_out, std::optional<std::uint64_t> matches) {
  const ThemeColors& c = theme_colors(ui);
  float width = ui.available_width();
  kit::Context& ctx = ui.ctx();

  caption(ui, c, "Name");
  if (!editor.editing_id && !ctx.interaction().any_focus()) ctx.interaction().focus_next_registered();
  text_field(ui, ui.make_id("vf-name"), editor.name, width, "Folder name", false);

  caption(ui, c, "Type");
  static const std::array<SegmentedOption, 2> kTypes = {{{"Manual", ""}, {"Smart", ""}}};
  if (std::optional<std::size_t> picked = segmented_choice(ui, "vf-type", kTypes, editor.smart ? 1 : 0)) {
    editor.smart = *picked == 1;
  }

  caption(ui, c, "Inside");
  pill_row(ui, [&](Ui& row) {
    if (list_row_button(row, c, "Virtual Folders", !editor.parent_id).clicked) editor.parent_id.reset();
    for (const core::VirtualFolder& folder : folders) {
      if (std::ranges::find(left_out, folder.id) != left_out.end()) continue;
      bool chosen = editor.parent_id == folder.id;
      if (list_row_button(row, c, core::decode_utf8_lossy(folder.name), chosen).clicked) editor.parent_id = folder.id;
    }
  });

  if (!editor.smart) return;
  ui.add_space(4);
  Rect rule = ui.allocate(Vec2(width, 1));
  ui.painter().rect_filled(rule, 0, c.separator);

  caption(ui, c, "Kind");
  pill_row(ui, [&](Ui& row) {
    for (const KindChoice& choice : kKinds) {
      if (list_row_button(row, c, choice.label, editor.kind == choice.kind).clicked) editor.kind = choice.kind;
    }
  });

  caption(ui, c, "Extensions");
  text_field(ui, ui.make_id("vf-extensions"), editor.extensions, width, "Any, or mp4, mov, jpg", false);
  line_label(ui, "Separated by commas or spaces; empty matches every format.", 12.5f, c.text_dim);

  caption(ui, c, "Modified");
  ui.child(Direction::left_to_right, Vec2(0, 0), [&](Ui& row) {
    text_label(row, "From", 13.5f, c.text_dim);
    text_field(row, row.make_id("vf-from"), editor.from, 150, "Any day", folder_editor_day_invalid(editor.from));
    text_label(row, "Until", 13.5f, c.text_dim);
    text_field(row, row.make_id("vf-until"), editor.until, 150, "Any day", folder_editor_day_invalid(editor.until));
  }, [](kit::Layout& l) { l.cross(kit::Align::center, 32); });

  text_label(ui, match_count_text(matches.value_or(0)), 13, c.text_dim);
  if (editor.save_error) show_tinted_note(ui, c, c.danger, 34, *editor.save_error);
}

}  // namespace

void virtual_folder_sheet(AppState& state, kit::Context& ctx) {
  std::optional<FolderEditor> copy = folder_editor_copy();
  if (!copy) {
    if (named_sheet_open(state.sheet, kVirtualFolderSheet)) state.sheet = sheet::None{};
    return;
  }
  FolderEditor editor = std::move(*copy);
  const core::MediaProject* project = current_project(state);
  std::vector<core::VirtualFolder> folders = project ? project->folders : std::vector<core::VirtualFolder>{};
  std::vector<std::string> left_out;
  if (editor.editing_id) left_out = core::folder_subtree_ids(folders, *editor.editing_id);

  core::VirtualFolder built = folder_editor_build(state, editor);
  std::optional<std::string> first = folder_editor_check(state, built);
  std::optional<std::string> second = folder_editor_day_message(editor);
  std::optional<std::uint64_t> matches;
  if (editor.smart) matches = match_count_cached(state, built.rules);

  bool editing = editor.editing_id.has_value();
  SheetParams spec;
  spec.id = std::string(kVirtualFolderSheet);
  spec.title = editor.smart ? (editing ? "Edit Folder" : "New Smart Folder") : (editing ? "Edit Folder" : "New Virtual Folder");
  spec.subtitle = editor.smart ? "Shows every file that matches all rules."
                               : "Files can be in several folders; originals stay on disk.";
  spec.icon = editor.smart ? 58 : 1;
  spec.accent = kit::rgb(10, 100, 216);
  spec.width = 560;
  spec.body_height = 560;

  bool save = false, cancel = false;
  bool close = show_sheet(
      ctx, spec, [&](Ui& body) { sheet_body(body, editor, folders, left_out, matches); },
      [&](Ui& footer) {
        const ThemeColors& c = theme_colors(footer);
        const std::optional<std::string>& message = first ? first : second;
        if (message) text_label(footer, *message, 12.5f, c.warning);
        auto [primary, cancelled] =
            sheet_footer_buttons(footer, editing ? "Save Folder" : "Create Folder", !first && !second);
        save = primary;
        cancel = cancelled;
      });

  folder_editor_store(std::move(editor));
  if (save) {
    // A failure leaves its message in the editor, which the body shows from the next frame.
    (void)folder_editor_save(state);
  } else if (close || cancel) {
    folder_editor_store(std::nullopt);
    if (named_sheet_open(state.sheet, kVirtualFolderSheet)) state.sheet = sheet::None{};
  }
}

}  // namespace fotarium::app::ui
