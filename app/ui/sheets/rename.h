// The Rename sheet: one library file's new name, with the part before the extension chosen
// for typing over, a warning when the extension changes, and the rename's refusal shown
// under the field while the sheet stays open.
#pragma once

#include <string_view>

#include "app/ui/kit/context.h"
#include "app/ui/kit/text_edit.h"

namespace fotarium::app {

struct AppState;

namespace ui {

// One frame of the sheet for the file; closes at once when the file has left the current
// project, after a rename that worked, and on Cancel, Escape or the backdrop.
void rename_sheet(AppState& state, kit::Context& ctx, std::string_view file_id);

// Whether the Rename button takes the name: not blank once white space is trimmed. Enter in
// the field follows the same rule.
bool rename_allowed(std::string_view name);

// The part of the name chosen when the sheet opens, as byte offsets: everything before its
// last full stop, or the whole name when it has none or begins with its only one.
kit::TextSelection rename_stem_selection(std::string_view name);

// The toolkit memory ids of what the sheet keeps for a file while it is open.
kit::Id rename_text_key(std::string_view file_id);
kit::Id rename_error_key(std::string_view file_id);
kit::Id rename_focused_key(std::string_view file_id);
// The name field's id.
kit::Id rename_field_id();

}  // namespace ui
}  // namespace fotarium::app
