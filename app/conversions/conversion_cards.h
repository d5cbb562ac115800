// The camera conversions as the settings view shows them: the process-wide list of
// conversions, the note the conversions leave for the user, the conversion being added or
// edited, and the cards that draw them.
//
// The conversions' own screens come with their feature; until then a conversion is shown
// as stored, the editor shows the record it was given, and importing is refused in the note.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/widgets/labels.h"
#include "core/conversions.h"

namespace fotarium::app {

// A copy of the conversions, loaded once by the loader the conversions register (none
// loaded where there is none).
std::vector<core::Profile> conversion_profiles();
void set_conversion_profiles_loader(std::function<std::vector<core::Profile>()> loader);

// The note for the Conversions tab, copied under its lock.
std::optional<std::string> conversions_note();
void set_conversions_note(std::optional<std::string> note);

// The conversion being added or edited, copied under its lock.
std::optional<core::Profile> conversion_editor_state();
void set_conversion_editor_state(std::optional<core::Profile> profile);

// Resets every process-wide value (tests).
void conversions_reset();

}  // namespace fotarium::app

namespace fotarium::app::ui {

// One conversion: name, badge, target, camera words and LUT.
void conversion_profile_card(Ui& ui, const core::Profile& profile);
// The conversion being edited, with its fields.
void conversion_editor_card(Ui& ui, const core::Profile& profile);
// "Add Conversion…" and "Import…".
void conversion_add_import_row(Ui& ui);

inline constexpr const char* conversion_import_unavailable = "Importing conversions isn’t available in this version.";

}  // namespace fotarium::app::ui
