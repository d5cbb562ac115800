// The library's operations on what the user says about files: ratings and flags,
// marked and favourite states, edit recipes; the conventions of core/catalogue/library.h hold.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/catalogue/model.h"
#include "core/persist/json.h"

namespace fotarium::core {

// A RAW file's new rating and flag, for its XMP sidecar.
struct SidecarRequest {
  std::string path;
  std::optional<std::uint8_t> rating;
  std::optional<Flag> flag;
  friend bool operator==(const SidecarRequest&, const SidecarRequest&) = default;
};

struct MarkChangeResult {
  std::vector<SidecarRequest> sidecars;                // in the project's file order
  std::unordered_map<std::string, FileMark> previous;  // file id to its previous mark
};

using FlagStates = std::unordered_map<std::string, bool>;
using RecipeChanges = std::unordered_map<std::string, std::optional<Json>>;

// Rating mode: `value` is the new rating (0 clears). Flag mode: 0 pick, 1 reject, 2 none.
std::expected<MarkChangeResult, std::string> project_apply_mark(Library& library, std::string_view project_id,
                                                                const std::vector<std::string>& file_ids,
                                                                bool rating_mode, std::uint8_t value);
std::expected<MarkChangeResult, std::string> project_restore_marks(
    Library& library, std::string_view project_id, const std::unordered_map<std::string, FileMark>& marks);
// File id to record position, as a caller that keeps one has it; an operation given one
// finds the chosen files through it instead of looking at every record, and looks at
// every record when the index does not hold them all.
using FilePositions = std::unordered_map<std::string, std::size_t>;
std::expected<FlagStates, std::string> project_set_marked(Library& library, std::string_view project_id,
                                                         const std::vector<std::string>& file_ids, bool marked,
                                                         const FilePositions* positions = nullptr);
std::expected<FlagStates, std::string> project_clear_marks(Library& library, std::string_view project_id);
std::expected<FlagStates, std::string> project_restore_marked(Library& library, std::string_view project_id,
                                                             const FlagStates& states);
std::expected<FlagStates, std::string> project_set_favorite(Library& library, std::string_view project_id,
                                                           const std::vector<std::string>& file_ids,
                                                           bool favorite);
std::expected<FlagStates, std::string> project_restore_favorites(Library& library, std::string_view project_id,
                                                                const FlagStates& states);
std::expected<RecipeChanges, std::string> project_set_edits(Library& library, std::string_view project_id,
                                                           const RecipeChanges& recipes);

}  // namespace fotarium::core
