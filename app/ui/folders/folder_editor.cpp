#include "app/ui/folders/folder_editor.h"

#include <algorithm>
#include <mutex>

#include "app/state/app_state.h"
#include "app/state/library_edits.h"
#include "core/catalogue/folder_membership.h"
#include "core/catalogue/library.h"
#include "core/persist/atomic_write.h"
#include "core/scan/paths.h"
#include "core/text/flexible_date.h"
#include "core/text/numbers.h"
#include "core/text/unicode.h"

namespace fotarium::app::ui {

namespace {

struct EditorSlot {
  std::mutex mutex;
  std::optional<FolderEditor> editor;
};

EditorSlot& editor_slot() {
  static EditorSlot slot;
  return slot;
}

const core::VirtualFolder* project_folder(const core::MediaProject& project, std::string_view id) {
  auto found = std::ranges::find_if(project.folders, [&](const core::VirtualFolder& f) { return f.id == id; });
  return found == project.folders.end() ? nullptr : &*found;
}

// A typed day as the rule stores it: none when blank, the day's year-month-day form when it
// reads as one, else the trimmed text (which then matches no file).
std::optional<std::string> rule_day(std::string_view typed) {
  std::string_view trimmed = core::trim_white_space(typed);
  if (trimmed.empty()) return std::nullopt;
  if (std::optional<std::string> day = core::parse_flexible_date(trimmed)) return day;
  return std::string(trimmed);
}

}  // namespace

std::optional<FolderEditor> folder_editor_copy() {
  EditorSlot& slot = editor_slot();
  std::lock_guard lock(slot.mutex);
  return slot.editor;
}

void folder_editor_store(std::optional<FolderEditor> editor) {
  EditorSlot& slot = editor_slot();
  std::lock_guard lock(slot.mutex);
  slot.editor = std::move(editor);
}

bool folder_editor_change(const std::function<void(FolderEditor&)>& change) {
  EditorSlot& slot = editor_slot();
  std::lock_guard lock(slot.mutex);
  if (!slot.editor) return false;
  change(*slot.editor);
  return true;
}

void virtual_folder_editor_open(AppState& state, bool smart, bool with_selection) {
  FolderEditor editor;
  if (state.collection.kind == Collection::Kind::folder) editor.parent_id = state.collection.text;
  editor.name = smart ? "New Smart Folder" : "New Folder";
  editor.smart = smart;
  editor.with_selection = with_selection;
  folder_editor_store(std::move(editor));
  state.sheet = named_sheet(std::string(kVirtualFolderSheet));
}

void virtual_folder_editor_edit(AppState& state, std::string_view folder_id) {
  const core::MediaProject* project = current_project(state);
  if (!project) return;
  const core::VirtualFolder* folder = project_folder(*project, folder_id);
  if (!folder) return;
  FolderEditor editor;
  editor.name = folder->name;
  if (folder->rules.extensions) {
    for (const std::string& extension : *folder->rules.extensions) {
      if (!editor.extensions.empty()) editor.extensions += ", ";
      editor.extensions += extension;
    }
  }
  editor.from = folder->rules.date_from.value_or("");
  editor.until = folder->rules.date_to.value_or("");
  editor.editing_id = folder->id;
  editor.parent_id = folder->parent_id;
  editor.smart = folder->type == core::FolderType::Smart;
  editor.kind = folder->rules.kind;
  folder_editor_store(std::move(editor));
  state.sheet = named_sheet(std::string(kVirtualFolderSheet));
}

core::VirtualFolder folder_editor_build(const AppState& state, const FolderEditor& editor) {
  core::VirtualFolder folder;
  if (editor.editing_id) {
    const core::MediaProject* project = current_project(state);
    if (const core::VirtualFolder* old = project ? project_folder(*project, *editor.editing_id) : nullptr) {
      folder.rules.status = old->rules.status;
      folder.excluded = old->excluded;
    }
  }
  folder.id = editor.editing_id ? *editor.editing_id : core::random_hex_id();
  folder.name = std::string(core::trim_white_space(editor.name));
  folder.parent_id = editor.parent_id;
  folder.type = editor.smart ? core::FolderType::Smart : core::FolderType::Manual;
  if (editor.smart) {
    std::vector<std::string> extensions = core::parse_extension_list(editor.extensions);
    if (!extensions.empty()) folder.rules.extensions = std::move(extensions);
    folder.rules.kind = editor.kind;
    folder.rules.date_from = rule_day(editor.from);
    folder.rules.date_to = rule_day(editor.until);
  }
  return folder;
}

std::optional<std::string> folder_editor_check(const AppState& state, const core::VirtualFolder& folder) {
  const core::MediaProject* project = current_project(state);
  static const std::vector<core::VirtualFolder> kNone;
  auto checked = core::validate_folder_placement(folder.name, folder.parent_id, folder.id,
                                                 project ? project->folders : kNone);
  if (!checked) return checked.error();
  return std::nullopt;
}

bool folder_editor_day_invalid(std::string_view typed) {
  std::string_view trimmed = core::trim_white_space(typed);
  return !trimmed.empty() && !core::parse_flexible_date(trimmed);
}

std::optional<std::string> folder_editor_day_message(const FolderEditor& editor) {
  if (!editor.smart) return std::nullopt;
  if (folder_editor_day_invalid(editor.from) || folder_editor_day_invalid(editor.until)) {
    return "Dates like 2026-10-16 or 16.10.2026.";
  }
  return std::nullopt;
}

std::uint64_t folder_rule_match_count(const AppState& state, const core::FolderRule& rule) {
  const core::MediaProject* project = current_project(state);
  if (!project) return 0;
  core::RuleMatcher matcher = core::compile_folder_rule(rule);
  std::vector<std::string> excluded = core::project_excluded_paths(*project);
  std::uint64_t count = 0;
  for (const core::MediaFile& file : project->files) {
    if (!core::folder_rule_matches(matcher, file)) continue;
    bool left_out = std::ranges::any_of(
        excluded, [&](const std::string& folder) { return core::path_is_within(file.relative_path, folder); });
    if (!left_out) ++count;
  }
  return count;
}

std::string match_count_text(std::uint64_t count) {
  if (count == 1) return "1 file matches";
  return core::format_integer_grouped(static_cast<std::int64_t>(count)) + " files match";
}

std::expected<void, std::string> folder_editor_save(AppState& state) {
  std::optional<FolderEditor> editor = folder_editor_copy();
  if (!editor) return std::unexpected("no folder sheet");
  auto saved = save_folder(state, folder_editor_build(state, *editor), editor->with_selection);
  if (!saved) {
    folder_editor_change([&](FolderEditor& open) { open.save_error = saved.error(); });
    return std::unexpected(saved.error());
  }
  folder_editor_store(std::nullopt);
  if (named_sheet_open(state.sheet, kVirtualFolderSheet)) state.sheet = sheet::None{};
  return {};
}

}  // namespace fotarium::app::ui
