// A project's virtual folders and their rules in the form library.json holds them.
#pragma once

#include <optional>
#include <vector>

#include "core/catalogue/model.h"
#include "core/persist/json.h"

namespace fotarium::core {

// The folders of a project's "folders" array that can be read, in order.
std::vector<VirtualFolder> virtual_folders_from_json(JsonView folders);
std::optional<VirtualFolder> virtual_folder_from_json(JsonView value);
std::optional<FolderRule> folder_rule_from_json(JsonView value);
std::optional<FolderType> folder_type_from_json(JsonView value);
void write_virtual_folder(JsonWriter& writer, const VirtualFolder& folder);

}  // namespace fotarium::core
