// The text pieces of the updater's dialogs: a heading, a dimmed note, and the list of what
// is new in the release. Drawn inside the dialog's layout once per frame.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/ui/widgets/labels.h"

namespace fotarium::app::ui {

// 17 points, bold, wrapping.
void update_heading(Ui& ui, std::string_view text);
// The default size in the weak (dimmed) text colour, wrapping.
void update_note(Ui& ui, std::string_view text);
// Nothing without notes; else "What’s New" in bold and the notes as bullets in a scroll
// area at most 180 points high.
void update_whats_new(Ui& ui, const std::vector<std::string>& notes);

inline constexpr float whats_new_max_height = 180;

}  // namespace fotarium::app::ui
