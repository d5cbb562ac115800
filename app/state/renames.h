// Renaming one catalogued file from the window (the rename sheet, automation). A RAW file
// and the picture the camera wrote beside it are renamed together to the same new stem,
// and the XMP sidecar of the pair's RAW file follows. Every name is checked before the
// first file is touched, so a clash leaves all of them as they were. The catalogue, the
// thumbnail textures, the details cache and the upload history follow each file, and one
// undo step records every rename. Runs on the window's thread; the renames are synchronous.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "app/state/undo.h"

namespace fotarium::app {

struct AppState;

inline constexpr const char* rename_label = "Rename";

// The id of the file's RAW or picture partner: from the view's pair map when it holds
// the id, else the library's pairing among the current project's records. None without
// a current project, a record or a partner.
std::optional<std::string> pair_partner_id(AppState& state, std::string_view file_id);

// Gives the file the new name (white space around it trimmed) and its partner and the
// RAW file's sidecar the new stem, then records one "Rename" step. Fails with the
// sentence for the user: "The file is no longer in the library.", a naming rule's
// sentence, the clash of any of the names, or the failure of the file's own rename.
// When a partner's rename fails after the file's own succeeded, the error notice "The
// pair wasn’t renamed together" tells it and the step covers what was renamed.
std::expected<void, std::string> rename_file(AppState& state, std::string_view file_id, std::string_view new_name);

// Renames one file in its folder, never over another, and makes the catalogue and the
// caches follow it: the path the file has afterwards, or the sentence of the refusal.
std::expected<std::string, std::string> rename_on_disk(AppState& state, const std::string& path,
                                                       std::string_view new_name);

// Undoes (or redoes) renames: each file takes back the name of its path before. A file
// that can't is left out with the error notice "Couldn’t undo the rename"; the step that
// reverses the others, or none when no file moved.
std::optional<UndoEntry> apply_renames(AppState& state, std::string label, const Renames& renames);

}  // namespace fotarium::app
