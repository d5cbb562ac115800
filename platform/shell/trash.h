// Moving a file or folder to the desktop's Trash. The program never deletes a user's
// file outright: whatever it removes goes through `recycle_path`, and an item that no
// Trash can take stays where it is.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace fotarium::platform::shell {

struct Recycled {
  std::filesystem::path path;                         // the item's absolute path before
  std::optional<std::filesystem::path> recycled_to;  // its place under the Trash's "files"
};

// Moves the item to the Trash of its file system, writing its ".trashinfo" record first
// (so the desktop's Trash lists it with its original place and can put it back). The
// item keeps its name there unless that is taken ("name (2).ext" and so on). Blocks until
// done; any thread. The sentences: "cannot make an empty path absolute", "{name} is no
// longer there.", "{name} can't go to the Trash on this drive, so it was left where it is
// (it is never deleted permanently).", "{name} couldn't be moved to the Trash ({reason})."
std::expected<Recycled, std::string> recycle_path(const std::filesystem::path& path);

// "the operation was stopped" when `aborted`, else "it is in use or protected": the
// reason when the item is still in place and no system error says why.
std::string recycle_failure_reason(bool aborted);

}  // namespace fotarium::platform::shell
