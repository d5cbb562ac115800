// How many files each virtual folder holds, as the folders panel and the folder listing of
// automation show it, and which folders hold the selected files.
#pragma once

#include <memory>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/catalogue/folder_membership.h"

namespace fotarium::app {

struct AppState;

namespace ui {

// The current project's folder member counts, leaving out files inside its excluded disk
// folders; empty without a current project. Counted again only when the project or the
// library's revision moved since the last call (one process-wide entry, shared, not copied).
std::shared_ptr<const core::FolderMemberCounts> folder_counts_cached(AppState& state);

// How often the counts were computed since the process started (the cache's misses).
std::uint64_t folder_counts_computed();
// Empties the cache: states made one after another in one process (tests) may give their
// projects the same id and change counters.
void folder_counts_forget();

// One virtual folder of the current project with how many of the selected files it holds.
struct FolderMembership {
  core::VirtualFolder folder;
  std::uint64_t members = 0;
};
struct FolderMembershipList {
  std::uint64_t found = 0;  // selected files found in the current project
  std::vector<FolderMembership> folders;  // in the project's folder order; empty when none is selected
};

// For the selected files: the number found in the current project and, per folder of the
// project in its order, how many of them it holds (a manual folder by the file's folder
// ids, a smart folder by its rule). Empty without a project, selection or folders.
FolderMembershipList folder_membership_counts(const AppState& state, std::span<const std::string> selected);

}  // namespace ui
}  // namespace fotarium::app
