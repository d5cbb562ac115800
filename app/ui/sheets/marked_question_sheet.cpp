#include "app/ui/sheets/marked_question_sheet.h"

#include <cmath>

#include <SDL_keycode.h>

#include "app/state/app_state.h"
#include "app/ui/theme.h"
#include "app/ui/widgets/buttons.h"
#include "core/text/numbers.h"

namespace fotarium::app::ui {

namespace {

constexpr Icon icon_question = 35;
constexpr float sheet_width = 520;
constexpr float sheet_body_height = 560;

const char* verb(std::size_t count) { return count == 1 ? "is" : "are"; }

}  // namespace

MarkedQuestionTexts marked_question_texts(std::size_t marked, std::size_t selected, std::string_view title) {
  MarkedQuestionTexts texts;
  texts.title = "Use the marked files?";
  texts.message = core::format_count(marked, "file") + " " + verb(marked) + " marked in this project and " +
                  core::format_count(selected, "file") + " " + verb(selected) + " selected. Which should " +
                  std::string(title) + " use?";
  texts.marked_label = "Use " + core::format_count(marked, "Marked File");
  texts.selected_label = selected == 1 ? "Use the Selected File" : "Use " + core::format_count(selected, "Selected File");
  texts.cancel_label = "Cancel";
  return texts;
}

SheetParams marked_question_sheet_params() {
  SheetParams params;
  params.id = std::string(marked_question_sheet_id);
  params.title = "Use the marked files?";
  params.width = sheet_width;
  params.body_height = sheet_body_height;
  params.accent = kit::rgb(0x8E, 0x44, 0xCF);
  params.icon = icon_question;
  return params;
}

void marked_question_body(Ui& ui, const std::string& message, float width, Color text) {
  ui.child(kit::Direction::top_down, Vec2(width, 0), [&](Ui& column) {
    column.layout().spacing(Vec2(column.layout().spacing().x, 8));
    text_label(column, message, 14, text);
  });
}

void marked_question_footer(Ui& ui, const MarkedQuestionTexts& texts, MarkedAnswer& answer) {
  ui.child(kit::Direction::right_to_left, Vec2(ui.available_width(), 0), [&](Ui& row) {
    if (action_button(row, no_icon, texts.marked_label, ButtonLook::primary, true).clicked) {
      answer = MarkedAnswer::marked;
    } else if (row.ctx().input().has_press(SDLK_RETURN) || row.ctx().input().has_press(SDLK_KP_ENTER)) {
      answer = MarkedAnswer::marked;
    }
    if (action_button(row, no_icon, texts.selected_label, ButtonLook::secondary, true).clicked)
      answer = MarkedAnswer::selected;
    if (action_button(row, no_icon, texts.cancel_label, ButtonLook::secondary, true).clicked)
      answer = MarkedAnswer::cancel;
  }, [&](kit::Layout& l) {
    float height = ui.layout().bounds().GetHeight();
    l.cross(kit::Align::center, std::isfinite(height) ? height : 36.0f);
  });
}

void draw_marked_question(AppState& state, kit::Context& ctx) {
  if (!state.marked_question) return;
  // The lists are only counted; the question itself stays in the state until it is answered.
  const MarkedQuestion& question = *state.marked_question;
  MarkedQuestionTexts texts = marked_question_texts(question.marked.size(), question.selected.size(), question.title);
  const ThemeColors& colors = theme_colors(ctx.dark());
  SheetParams params = marked_question_sheet_params();
  params.title = texts.title;
  const float body_width = sheet_geometry(params.width, params.body_height, ctx.screen_size()).width - 48;
  MarkedAnswer answer = MarkedAnswer::none;
  bool close = show_sheet(
      ctx, params, [&](Ui& body) { marked_question_body(body, texts.message, body_width, colors.text); },
      [&](Ui& footer) { marked_question_footer(footer, texts, answer); });
  // Escape always cancels the question, even on the frame it replaced another sheet.
  if (ctx.input().consume_if([](const kit::KeyEvent& e) { return e.pressed && e.key == SDLK_ESCAPE; })) close = true;
  if (close && answer == MarkedAnswer::none) answer = MarkedAnswer::cancel;
  if (answer != MarkedAnswer::none) answer_marked_question(state, answer);
}

}  // namespace fotarium::app::ui
