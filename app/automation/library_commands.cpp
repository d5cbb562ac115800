#include "app/automation/library_commands.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "app/places/place_names.h"
#include "app/state/app_state.h"
#include "app/state/file_targets.h"
#include "app/state/library_edits.h"
#include "app/state/projects.h"
#include "app/state/renames.h"
#include "app/state/selection.h"
#include "app/state/transfers.h"
#include "core/catalogue/library.h"
#include "core/text/numbers.h"
#include "core/text/unicode.h"

namespace fotarium::app {

namespace {

AutomationOutcome done() { return std::nullopt; }

std::string_view first_word(std::string_view argument) {
  std::vector<std::string_view> words = automation_words(argument);
  return words.empty() ? std::string_view() : words.front();
}

// "pick", "reject" and "unflag" are flags; any other word is a star count.
AutomationOutcome cull(AutomationRunner&, AppState& state, std::string_view argument) {
  std::string_view word = first_word(argument);
  std::vector<std::string> files = selected_files(state);
  if (word == "pick" || word == "reject" || word == "unflag") {
    std::uint8_t flag = word == "pick" ? 0 : word == "reject" ? 1 : 2;
    if (!files.empty()) set_rating_or_flag(state, files, false, flag);
    return done();
  }
  std::string_view digits = word.starts_with('+') ? word.substr(1) : word;
  unsigned stars = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), stars);
  // Stored ratings run from 0 to 5, so a larger count is refused here rather than stored.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || stars > 5) {
    return std::unexpected(std::string(kCullUsage));
  }
  if (!files.empty()) set_rating_or_flag(state, files, true, static_cast<std::uint8_t>(stars));
  return done();
}

// Project names match as a whole, letters A to Z in either case; the first in library
// order wins.
const core::MediaProject* project_named(const AppState& state, std::string_view name) {
  for (const core::MediaProject& project : state.library.projects) {
    if (core::equals_ignoring_ascii_case(project.name, name)) return &project;
  }
  return nullptr;
}

AutomationOutcome project(AutomationRunner&, AppState& state, std::string_view argument) {
  const core::MediaProject* found = project_named(state, argument);
  if (!found) return std::unexpected("no such project");
  select_project(state, std::string(found->id));
  return done();
}

AutomationOutcome remove_project_named(AutomationRunner&, AppState& state, std::string_view argument) {
  const core::MediaProject* found = project_named(state, argument);
  if (!found) return std::unexpected("no such project");
  remove_project(state, std::string(found->id));
  return done();
}

AutomationOutcome add_project(AutomationRunner&, AppState& state, std::string_view argument) {
  auto added = add_project_folder(state, argument);
  if (!added) return std::unexpected(added.error());
  return done();
}

AutomationOutcome rename_to(AutomationRunner&, AppState& state, std::string_view argument) {
  std::vector<std::string> files = selected_files(state);
  if (files.empty()) return std::unexpected("select a file first");
  auto renamed = rename_file(state, files.front(), argument);
  if (!renamed) return std::unexpected(renamed.error());
  return done();
}

AutomationOutcome radius(AutomationRunner&, AppState& state, std::string_view argument) {
  std::optional<double> metres = core::parse_distance_metres(argument);
  if (!metres) return std::unexpected(std::string(kRadiusUsage));
  set_location_radius(state, *metres);
  return done();
}

AutomationCommand transfer(std::string name, bool move) {
  return {name, name + " <folder>", [move](AutomationRunner&, AppState& state, std::string_view argument) {
            copy_or_move_selected(state, selected_files(state), std::filesystem::path(argument), move);
            return done();
          }};
}

AutomationCommand folder_exclusion(std::string name, bool exclude) {
  return {name, name + " <folder>", [exclude](AutomationRunner&, AppState& state, std::string_view argument) {
            set_folder_excluded(state, argument, exclude);
            return done();
          }};
}

}  // namespace

std::vector<std::pair<std::string, std::string>> place_name_pairs(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = std::min(text.find(';', start), text.size());
    std::string_view piece = text.substr(start, end - start);
    std::size_t equals = piece.find('=');
    if (equals == std::string_view::npos) break;
    pairs.emplace_back(core::trim_white_space(piece.substr(0, equals)), core::trim_white_space(piece.substr(equals + 1)));
    start = end + 1;
  }
  return pairs;
}

std::vector<AutomationCommand> library_builtin_commands() {
  std::vector<AutomationCommand> commands = {
      {"cull", std::string(kCullUsage), cull},
      {"mark", "mark",
       [](AutomationRunner&, AppState& state, std::string_view) {
         std::vector<std::string> files = selected_files(state);
         if (!files.empty()) toggle_mark(state, files);
         return done();
       }},
      {"favorite", "favorite",
       [](AutomationRunner&, AppState& state, std::string_view) {
         std::vector<std::string> files = selected_files(state);
         if (!files.empty()) toggle_favorite(state, files);
         return done();
       }},
      {"send", "send [name]",
       [](AutomationRunner&, AppState& state, std::string_view argument) {
         std::string_view word = first_word(argument);
         std::optional<std::string> name;
         if (!word.empty()) name = std::string(word);
         run_file_tool(state, "Make Smaller to Send", SendTool{std::move(name)});
         return done();
       }},
      {"project", "project <name>", project},
      {"add-project", "add-project <folder>", add_project},
      {"remove-project", "remove-project <name>", remove_project_named},
      {"rescan", "rescan",
       [](AutomationRunner&, AppState& state, std::string_view) {
         request_scan_all(state);
         return done();
       }},
      {"recycle", "recycle",
       [](AutomationRunner&, AppState& state, std::string_view) {
         recycle_selected(state, selected_files(state));
         return done();
       }},
      transfer("copy-to", false),
      transfer("move-to", true),
      {"rename-to", "rename-to <new name>", rename_to},
      folder_exclusion("exclude", true),
      folder_exclusion("include", false),
      {"radius", std::string(kRadiusUsage), radius},
      {"place-names-fixture", "place-names-fixture <lat,lon>=<name>;…",
       [](AutomationRunner&, AppState&, std::string_view argument) {
         place_names_set_fixture(place_name_pairs(argument));
         return done();
       }},
  };
  return commands;
}

}  // namespace fotarium::app
