#include "app/state/sheet.h"

#include <type_traits>

#include "app/state/app_state.h"

namespace fotarium::app {

namespace {

std::string quoted_text(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string count_of(const SharedIds& ids) { return std::to_string(ids ? ids->size() : 0); }

}  // namespace

SharedIds shared_ids(std::vector<std::string> ids) {
  return std::make_shared<const std::vector<std::string>>(std::move(ids));
}

sheet::Named named_sheet(std::string id, std::vector<std::string> args) {
  return sheet::Named{std::move(id), std::make_shared<const std::vector<std::string>>(std::move(args))};
}

SettingsTab settings_tab(const sheet::Settings& settings) {
  return settings.tab <= 4 ? SettingsTab(settings.tab) : SettingsTab::general;
}

const sheet::Named* open_named_sheet(const Sheet& sheet, std::string_view id) {
  auto named = std::get_if<sheet::Named>(&sheet);
  return named && named->id == id ? named : nullptr;
}

std::string first_argument(const sheet::Named& named) {
  return named.args && !named.args->empty() ? named.args->front() : std::string();
}

std::vector<std::string> named_arguments(const Sheet& sheet) {
  auto named = std::get_if<sheet::Named>(&sheet);
  return named && named->args ? *named->args : std::vector<std::string>();
}

const SendRequest* open_send_request(const Sheet& sheet) {
  auto send = std::get_if<sheet::MakeSmaller>(&sheet);
  return send ? send->request.get() : nullptr;
}

std::vector<std::string> sheet_file_ids(const Sheet& sheet) {
  return std::visit(
      [](const auto& open) -> std::vector<std::string> {
        using T = std::decay_t<decltype(open)>;
        if constexpr (std::is_same_v<T, sheet::TrashRejects> || std::is_same_v<T, sheet::TrashFiles> ||
                      std::is_same_v<T, sheet::Transfer>) {
          return open.ids ? *open.ids : std::vector<std::string>();
        } else if constexpr (std::is_same_v<T, sheet::Rename>) {
          return {open.file_id};
        } else {
          return {};
        }
      },
      sheet);
}

std::string sheet_text(const Sheet& sheet) {
  return std::visit(
      [](const auto& open) -> std::string {
        using T = std::decay_t<decltype(open)>;
        if constexpr (std::is_same_v<T, sheet::None>) return "None";
        if constexpr (std::is_same_v<T, sheet::Settings>) return "Settings { tab: " + std::to_string(open.tab) + " }";
        if constexpr (std::is_same_v<T, sheet::MakeReel>) {
          if (!open.request) return "MakeReel { files: 0 }";
          return "MakeReel { project: " + quoted_text(open.request->project_id) +
                 ", selected: " + std::to_string(open.request->selected.size()) +
                 ", marked: " + std::to_string(open.request->marked.size()) +
                 ", files: " + std::to_string(open.request->view.size()) + " }";
        }
        if constexpr (std::is_same_v<T, sheet::MakeSmaller>) {
          if (!open.request) return "MakeSmaller { files: 0 }";
          return "MakeSmaller { project: " + quoted_text(open.request->project_id) +
                 ", files: " + std::to_string(open.request->files.size()) +
                 ", target: " + (open.request->destination ? quoted_text(*open.request->destination) : "None") + " }";
        }
        if constexpr (std::is_same_v<T, sheet::TrashRejects>) return "TrashRejects { files: " + count_of(open.ids) + " }";
        if constexpr (std::is_same_v<T, sheet::TrashFiles>) return "TrashFiles { files: " + count_of(open.ids) + " }";
        if constexpr (std::is_same_v<T, sheet::Rename>) return "Rename { file: " + quoted_text(open.file_id) + " }";
        if constexpr (std::is_same_v<T, sheet::Transfer>) {
          return "Transfer { files: " + count_of(open.ids) + ", move: " + (open.move ? "true" : "false") + " }";
        }
        if constexpr (std::is_same_v<T, sheet::AddProject>) return "AddProject";
        if constexpr (std::is_same_v<T, sheet::RemoveProject>) {
          return "RemoveProject { project: " + quoted_text(open.project_id) + " }";
        }
        if constexpr (std::is_same_v<T, sheet::Dates>) return std::string("Dates { range: ") + (open.range ? "true" : "false") + " }";
        if constexpr (std::is_same_v<T, sheet::Duplicates>) return "Duplicates";
        if constexpr (std::is_same_v<T, sheet::Named>) {
          std::string text = "Named { id: " + quoted_text(open.id) + ", args: [";
          if (open.args) {
            for (std::size_t i = 0; i < open.args->size(); ++i) text += (i ? ", " : "") + quoted_text((*open.args)[i]);
          }
          return text + "] }";
        }
      },
      sheet);
}

std::string sheet_name(const Sheet& sheet) {
  std::string text = sheet_text(sheet);
  return text.substr(0, text.find_first_of(" ({"));
}

std::string sheet_id(const Sheet& sheet) {
  return std::visit(
      [](const auto& open) -> std::string {
        using T = std::decay_t<decltype(open)>;
        if constexpr (std::is_same_v<T, sheet::None>) return "";
        if constexpr (std::is_same_v<T, sheet::Settings>) return "settings";
        if constexpr (std::is_same_v<T, sheet::MakeReel>) return "reel";
        if constexpr (std::is_same_v<T, sheet::MakeSmaller>) return "send";
        if constexpr (std::is_same_v<T, sheet::TrashRejects> || std::is_same_v<T, sheet::TrashFiles>) return "trash";
        if constexpr (std::is_same_v<T, sheet::Rename>) return "rename";
        if constexpr (std::is_same_v<T, sheet::Transfer>) return "transfer";
        if constexpr (std::is_same_v<T, sheet::AddProject>) return "add-project";
        if constexpr (std::is_same_v<T, sheet::RemoveProject>) return "remove-project";
        if constexpr (std::is_same_v<T, sheet::Dates>) return "dates";
        if constexpr (std::is_same_v<T, sheet::Duplicates>) return "duplicates";
        if constexpr (std::is_same_v<T, sheet::Named>) return open.id;
      },
      sheet);
}

SheetMemoStamp sheet_memo_stamp(const AppState& state, const void* input, std::size_t input_length, std::string extra) {
  return SheetMemoStamp{input, input_length, state.library.revision, state.metadata_revision, state.uploads_generation,
                        std::move(extra)};
}

}  // namespace fotarium::app
