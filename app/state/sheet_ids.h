// The open sheet as the state names it (`AppState::open_sheet`): its kind, then what it was
// opened with in braces ("Trash { files: 3 }", "Dates { range: true }"), so that scripts
// and tests read which sheet is open and with what. The reports name it by its kind alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fotarium::app {

std::string sheet_text(std::string_view kind, std::string_view detail = {});
// The kind: the text up to its first "{", blank or "("; "None" when no sheet is open.
std::string sheet_kind(const std::optional<std::string>& sheet);

}  // namespace fotarium::app
