// Which Trash takes an item, by the freedesktop.org Trash specification: the user's home
// Trash for the file system of the data folder, and on any other file system a Trash in
// its top folder, "$topdir/.Trash/$uid" when "$topdir/.Trash" is a real folder with the
// sticky bit, else "$topdir/.Trash-$uid". Folders that another user could have planted
// (a link, a folder of another owner, one that others may write) are never used.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>

namespace fotarium::platform::shell {

struct TrashDir {
  std::filesystem::path files;  // where trashed items go
  std::filesystem::path info;   // where their ".trashinfo" records go
  // The top folder of the item's file system when this is its own Trash: the records'
  // paths are then written relative to it, so the medium can be mounted elsewhere.
  std::optional<std::filesystem::path> top;
};

// The user's home Trash: "Trash" in $XDG_DATA_HOME (when set and absolute), else in
// ~/.local/share. Nothing is created. Nothing without a home folder.
std::optional<std::filesystem::path> home_trash_folder();

// The Trash for an item at `item` (its real path: the folder's links resolved) on the
// device `device`, with its folders made when missing (mode 0700); nothing when no Trash
// can be used on that file system.
std::optional<TrashDir> trash_dir_for(const std::filesystem::path& item, dev_t device);

}  // namespace fotarium::platform::shell
