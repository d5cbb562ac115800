// The Location Radius sheet: the distance within which photos and videos are one place, on a
// logarithmic slider from 10 m to 100 km that applies while it moves, and in a field that
// applies when confirmed.
//
// The field's text lives in a slot of the window's thread while the sheet is open; the radius
// itself lives only in the settings ("locationRadius").
#pragma once

#include <optional>
#include <string>

#include "app/ui/widgets/labels.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

std::optional<std::string>& radius_text_slot();

// The slider's position 0 to 1 on the logarithmic scale from 10 m to 100 km.
float radius_slider_position(double metres);
// The distance a slider position stands for: 50, 100, 250, 500 m, 1, 2, 5 or 10 km when
// within 0.03 decades of it, else rounded to a step of 5, 10, 100 or 1000 m that grows with
// the distance, within 10 m to 100 km.
double radius_from_slider(float position);

// What the body reports to the sheet after the frame.
struct RadiusInput {
  std::optional<double> picked;  // metres, when the slider moved in this frame
  bool enter = false;            // Enter left the field
};

void radius_scale_row(Ui& ui, Color color);
void radius_sheet_body(Ui& ui, float sheet_width, double radius, bool valid, std::string& text, RadiusInput& input,
                       Color text_dim, Color danger);
// "Done", enabled only for a distance; writes what was pressed.
void radius_sheet_footer(Ui& ui, bool valid, bool& done, bool& cancel);

// One frame of the sheet: draws it and acts on the slider, the field, "Done", "Cancel",
// Escape and a click on the backdrop.
void radius_sheet(AppState& state, kit::Context& ctx);

}  // namespace fotarium::app::ui
