// The library toolbar row above the view of the current project: the kind choice with its
// counts, the filter buttons, and at the right edge the Sort, Group and Radius buttons and
// the view-mode buttons. Too narrow for one line, it wraps what does not fit onto a second.
#pragma once

#include <span>

#include "app/ui/toolbar/toolbar_choices.h"
#include "app/ui/widgets/fields.h"

namespace fotarium::app::ui {

// The whole row; the central panel calls it every frame while the library shows. Without
// a current project that the library holds it takes no room.
void toolbar_row(Ui& ui, AppState& state);

void toolbar_first_line(Ui& ui, AppState& state, core::KindFilter kind, std::span<const SegmentedOption> options,
                        const ToolbarFit& fit);
void toolbar_right_group(Ui& ui, AppState& state, bool menus_fit);
void toolbar_second_line(Ui& ui, AppState& state, bool kinds_fit, bool menus_fit);

// The three kind options with the view's counts ("All" "1,204", ...), and the width the
// kind choice takes for them.
std::array<SegmentedOption, 3> kind_options(AppState& state);
float kind_choice_width(const Ui& ui, std::span<const SegmentedOption> options);
// Stores the kind of the current project's filters.
void choose_kind(AppState& state, core::KindFilter kind);

// Culling stage, list or grid, as a three-cell icon switch ("view-mode"); a click sets the
// view mode, also on the mode already chosen.
void view_mode_switch(Ui& ui, AppState& state);
// The filter strip: the date, formats, flag and upload menus, the 360° and favourites
// chips, Clear while something is filtered, and while the project has marked files the
// buttons that mark the selection too and unmark everything. `signed_in`: the user is
// signed in to the online service.
void filter_bar(Ui& ui, AppState& state, bool signed_in = false);

}  // namespace fotarium::app::ui
