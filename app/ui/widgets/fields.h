// The value-editing widgets: text and search fields, switches, the check-box row, the
// slider, the stepper and the segmented choice.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/ui/widgets/labels.h"

namespace fotarium::app::ui {

struct SegmentedOption {
  std::string label;
  std::string second;  // shown after the label in a dimmer colour; empty for none
};

// One cell of an icon switch: its icon, and its text shown as the cell's tooltip.
struct IconSwitchOption {
  Icon icon = no_icon;
  std::string_view tooltip;
};

// Where the video editor registers its named buttons so that automation can press them.
class EditorButtons {
 public:
  virtual ~EditorButtons() = default;
  virtual void remember_editor_button(const std::string& name, const Response& response) = 0;
};

Response text_field(Ui& ui, std::uint64_t id, std::string& text, float width, std::string_view hint, bool error);
Response search_field(Ui& ui, std::uint64_t id, std::string& query, float width, std::string_view hint);
Response toggle_switch(Ui& ui, bool& value);
Response toggle_row(Ui& ui, const ThemeColors& colors, bool& value, std::string_view text);
bool slider_f32(Ui& ui, std::uint64_t id, float& value, float min, float max, float width,
                std::optional<Color> fill_override = std::nullopt);
void value_stepper(Ui& ui, std::string_view name, double& value, double step, std::pair<double, double> range,
                   std::string_view suffix, int decimals, EditorButtons* buttons = nullptr);
std::optional<std::size_t> segmented_choice(Ui& ui, std::string_view id, std::span<const SegmentedOption> options,
                                            std::size_t selected);
// A row of 40-point icon cells in a 36-point frame, (n × 40 + 4) wide; a cell paints 32
// high and takes clicks over 40 × 40. `selected` only paints (past the end: no cell); the
// result is the cell clicked or activated from the keyboard in this frame.
std::optional<std::size_t> segmented_icon_switch(Ui& ui, std::string_view id, std::span<const IconSwitchOption> options,
                                                 std::size_t selected);

// The slider's value for a pointer at `pointer_x` on a track from x0 to x1.
float slider_value_at(float pointer_x, float x0, float x1, float min, float max);
// One arrow-key step of the slider (Right wins over Left); none without a press.
std::optional<float> slider_key_step(float value, float min, float max, bool right, bool left);
// The stepper's value after its row: a whole number of steps, halves away from zero.
double snap_to_step(double value, double step);
// The switch's knob progress for a linear progress x: 1 − (1 − x)³.
float ease_out_cubic(float x);

}  // namespace fotarium::app::ui
