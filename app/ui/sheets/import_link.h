// The import link sheet: files that another application handed over with an import link,
// copied into a project of the library on the user's "Add". The originals are never moved or
// changed; files that cannot be read, folders, and the program's own data and cache are never
// offered.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ui/widgets/labels.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

inline constexpr std::string_view import_link_sheet_id = "import-link";

// One project the files can go into.
struct ProjectChoice {
  std::string id;
  std::string name;
  std::string path;
};

// The handed-over paths that can be copied, in their order: absolute paths of regular files
// (links followed) that lie, once links and ".." are resolved, neither in the data folder nor
// in the cache folder. Reads the file system on every call.
std::vector<std::filesystem::path> import_link_files(const std::vector<std::string>& paths);

// The chosen project's id while the sheet is open.
std::optional<std::string>& import_link_choice_slot();

// The sender's name as the sheet shows it: the first text as a claim, else "another app".
std::string import_link_source(const std::vector<std::string>& texts);
// "Add a File from Scanner", "Add 12 Files from another app".
std::string import_link_title(std::size_t accepted, std::string_view source);
// "Add File", "Add 3 Files".
std::string import_link_add_label(std::size_t accepted);

// Opens the sheet for a handed-over link, replacing whatever sheet is open.
void open_import_link_sheet(AppState& state, std::string_view source, const std::vector<std::string>& paths);

void import_link_file_row(Ui& ui, const std::filesystem::path& file, const ThemeColors& colors);
void import_link_file_list(Ui& ui, const std::vector<std::filesystem::path>& files, const ThemeColors& colors);
void import_link_body(Ui& ui, float sheet_width, const std::vector<std::filesystem::path>& files,
                      std::size_t handed_over, const std::vector<ProjectChoice>& projects,
                      std::optional<std::string>& chosen, const ThemeColors& colors);
void import_link_footer(Ui& ui, std::size_t accepted, bool can_add, bool& add, bool& cancel);

// One frame of the sheet for the sheet's texts (the sender's name, then the paths): draws it
// and acts on "Add", "Cancel", Escape and a click on the backdrop.
void import_link_sheet(AppState& state, kit::Context& ctx, const std::vector<std::string>& texts);

}  // namespace fotarium::app::ui
