#include "app/automation/folder_commands.h"

#include <algorithm>

#include "app/state/app_state.h"
#include "app/state/library_edits.h"
#include "app/state/selection.h"
#include "app/ui/folders/folder_counts.h"
#include "app/ui/folders/folder_drops.h"
#include "app/ui/folders/folder_editor.h"
#include "core/persist/json.h"
#include "core/text/unicode.h"

namespace fotarium::app {

namespace {

// Texts of the catalogue are bytes; JSON needs UTF-8.
core::Json text_json(std::string_view text) { return core::Json(core::decode_utf8_lossy(text)); }

core::Json rule_json(const core::FolderRule& rule) {
  core::JsonObject object;
  if (rule.kind) object["kind"] = core::Json(std::string(core::to_string(*rule.kind)));
  if (rule.extensions) {
    core::JsonArray extensions;
    for (const std::string& extension : *rule.extensions) extensions.push_back(text_json(extension));
    object["extensions"] = core::Json(std::move(extensions));
  }
  if (rule.status) object["status"] = *rule.status;
  if (rule.date_from) object["dateFrom"] = text_json(*rule.date_from);
  if (rule.date_to) object["dateTo"] = text_json(*rule.date_to);
  return core::Json(std::move(object));
}

std::expected<void, std::string> set_rule_field(AppState& state, std::string_view rest) {
  std::size_t space = rest.find(' ');
  std::string_view field = rest.substr(0, space);
  std::string value(space == std::string_view::npos ? std::string_view() : rest.substr(space + 1));
  std::optional<std::string> parent;
  if (field == "parent") {
    auto found = find_folder_by_name(state, value);
    if (!found) return std::unexpected(found.error());
    parent = *found;
  }
  bool known = true;
  bool open = ui::folder_editor_change([&](ui::FolderEditor& editor) {
    if (field == "name") {
      editor.name = value;
    } else if (field == "ext") {
      editor.extensions = value;
    } else if (field == "from") {
      editor.from = value;
    } else if (field == "until") {
      editor.until = value;
    } else if (field == "kind") {
      if (value == "image" || value == "images") {
        editor.kind = core::MediaKind::Image;
      } else if (value == "video" || value == "videos") {
        editor.kind = core::MediaKind::Video;
      } else {
        editor.kind.reset();
      }
    } else if (field == "parent") {
      editor.parent_id = parent;
    } else {
      known = false;
    }
  });
  if (!open) return std::unexpected("no folder sheet");
  if (!known) return std::unexpected("kind|ext|from|until|parent|name");
  return {};
}

}  // namespace

std::expected<std::string, std::string> find_folder_by_name(const AppState& state, std::string_view name) {
  std::string_view wanted = core::trim_white_space(name);
  if (const core::MediaProject* project = current_project(state)) {
    for (const core::VirtualFolder& folder : project->folders) {
      if (core::equals_ignoring_ascii_case(folder.name, wanted)) return folder.id;
    }
  }
  return std::unexpected("no folder " + std::string(name));
}

std::expected<void, std::string> virtual_folder_command(AppState& state, std::string_view argument) {
  argument = core::trim_white_space(argument);
  std::size_t space = argument.find(' ');
  std::string_view word = argument.substr(0, space);
  std::string_view rest = space == std::string_view::npos ? std::string_view() : argument.substr(space + 1);
  if (word == "new" || word == "smart") {
    ui::virtual_folder_editor_open(state, word == "smart", true);
    ui::folder_editor_change([&](ui::FolderEditor& editor) { editor.name = std::string(rest); });
    return {};
  }
  if (word == "rule") return set_rule_field(state, rest);
  if (word == "save") return ui::folder_editor_save(state);
  if (word == "drop") {
    std::size_t last = rest.rfind(' ');
    if (last == std::string_view::npos) return std::unexpected("drop <name> <path without spaces>");
    auto folder = find_folder_by_name(state, rest.substr(0, last));
    if (!folder) return std::unexpected(folder.error());
    std::filesystem::path path(std::string(core::trim_white_space(rest.substr(last + 1))));
    ui::drop_files_on_folder(state, *folder, {path});
    return {};
  }
  static constexpr std::string_view kByName[] = {"open", "edit", "delete", "exclude", "include", "add", "remove"};
  if (std::ranges::find(kByName, word) == std::end(kByName)) return std::unexpected("see usage");
  auto folder = find_folder_by_name(state, rest);
  if (!folder) return std::unexpected(folder.error());
  if (word == "open") {
    set_collection(state, Collection{Collection::Kind::folder, *folder});
  } else if (word == "edit") {
    ui::virtual_folder_editor_edit(state, *folder);
  } else if (word == "delete") {
    delete_folder(state, *folder);
  } else if (word == "exclude" || word == "include") {
    set_virtual_folder_excluded(state, *folder, word == "exclude");
  } else {
    folder_add_or_remove_files(state, *folder, selected_files(state), word == "add");
  }
  return {};
}

std::expected<std::string, std::string> print_folders_line(AppState& state) {
  const core::MediaProject* project = current_project(state);
  if (!project) return std::unexpected("open a project");
  std::shared_ptr<const core::FolderMemberCounts> held = ui::folder_counts_cached(state);
  const core::FolderMemberCounts& counts = *held;
  core::JsonArray folders;
  folders.reserve(project->folders.size());
  for (const core::VirtualFolder& folder : project->folders) {
    core::JsonObject entry;
    auto count = counts.find(folder.id);
    entry["count"] = core::Json(count == counts.end() ? std::uint64_t{0} : count->second);
    entry["excluded"] = core::Json(folder.excluded);
    entry["name"] = text_json(folder.name);
    core::Json parent;
    if (folder.parent_id) {
      auto found = std::ranges::find_if(project->folders,
                                        [&](const core::VirtualFolder& f) { return f.id == *folder.parent_id; });
      if (found != project->folders.end()) parent = text_json(found->name);
    }
    entry["parent"] = std::move(parent);
    entry["rules"] = rule_json(folder.rules);
    entry["type"] = core::Json(std::string(folder.type == core::FolderType::Smart ? "smart" : "manual"));
    folders.emplace_back(std::move(entry));
  }
  core::JsonObject report;
  report["collection"] = text_json(collection_key(state.collection));
  report["folders"] = core::Json(std::move(folders));
  report["shown"] = core::Json(static_cast<std::uint64_t>(view_file_ids(state).size()));
  return core::json_to_compact_text(core::Json(std::move(report)));
}

std::expected<void, std::string> print_folders_command(AppState& state, std::string_view) {
  auto line = print_folders_line(state);
  if (!line) return std::unexpected(line.error());
  automation_print(*line);
  return {};
}

std::vector<AutomationCommand> folder_automation_commands() {
  auto wrap = [](std::expected<void, std::string> (*handler)(AppState&, std::string_view)) {
    return [handler](AutomationRunner&, AppState& state, std::string_view argument) -> AutomationOutcome {
      auto done = handler(state, argument);
      if (!done) return std::unexpected(done.error());
      return std::nullopt;
    };
  };
  return {
      {"virtual-folder", std::string(kVirtualFolderUsage), wrap(virtual_folder_command)},
      {"print-folders", "print-folders", wrap(print_folders_command)},
  };
}

}  // namespace fotarium::app
