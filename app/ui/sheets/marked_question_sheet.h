// The question asked when a tool could work on the marked files or on the selection and the
// two differ: which set should it use. While it is pending it stands in for every sheet.
#pragma once

#include <cstddef>
#include <string>

#include "app/state/file_targets.h"
#include "app/ui/sheet.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

inline constexpr std::string_view marked_question_sheet_id = "marked-question";

struct MarkedQuestionTexts {
  std::string title;
  std::string message;
  std::string marked_label;
  std::string selected_label;
  std::string cancel_label;
  friend bool operator==(const MarkedQuestionTexts&, const MarkedQuestionTexts&) = default;
};

// The question's texts for `marked` marked and `selected` selected files and the tool's name.
MarkedQuestionTexts marked_question_texts(std::size_t marked, std::size_t selected, std::string_view title);
SheetParams marked_question_sheet_params();

// Draws the pending question for one frame and answers it when the user chose: Enter or the
// first button the marked files, the second the selection; Cancel, Escape or the backdrop
// cancel. Nothing without a pending question.
void draw_marked_question(AppState& state, kit::Context& ctx);
void marked_question_body(Ui& ui, const std::string& message, float width, Color text);
// The three buttons from right to left; a later button overrides an earlier one, and Enter
// counts as the first button when no button was clicked.
void marked_question_footer(Ui& ui, const MarkedQuestionTexts& texts, MarkedAnswer& answer);

}  // namespace fotarium::app::ui
