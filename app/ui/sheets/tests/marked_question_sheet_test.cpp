// The marked-files question's texts for the counts and the tool's name.
#include "app/ui/sheets/marked_question_sheet.h"

#include <gtest/gtest.h>

namespace fotarium::app::ui {
namespace {

TEST(MarkedQuestionTexts, CountsAndWordingFollowTheNumbers) {
  struct Case {
    std::size_t marked, selected;
    std::string_view title;
    std::string message, marked_label, selected_label;
  } cases[] = {
      {3, 1, "Make Smaller to Send",
       "3 files are marked in this project and 1 file is selected. Which should Make Smaller to Send use?",
       "Use 3 Marked Files", "Use the Selected File"},
      {1, 2, "Add Watermark", "1 file is marked in this project and 2 files are selected. Which should Add Watermark use?",
       "Use 1 Marked File", "Use 2 Selected Files"},
      {1000, 12345, "Export Images",
       "1,000 files are marked in this project and 12,345 files are selected. Which should Export Images use?",
       "Use 1,000 Marked Files", "Use 12,345 Selected Files"},
      {0, 0, "", "0 files are marked in this project and 0 files are selected. Which should  use?", "Use 0 Marked Files",
       "Use 0 Selected Files"},
  };
  for (const Case& c : cases) {
    MarkedQuestionTexts texts = marked_question_texts(c.marked, c.selected, c.title);
    EXPECT_EQ(texts.title, "Use the marked files?");
    EXPECT_EQ(texts.message, c.message);
    EXPECT_EQ(texts.marked_label, c.marked_label);
    EXPECT_EQ(texts.selected_label, c.selected_label);
    EXPECT_EQ(texts.cancel_label, "Cancel");
  }
}

TEST(MarkedQuestionTexts, TheSheetsFrame) {
  SheetParams params = marked_question_sheet_params();
  EXPECT_EQ(params.id, "marked-question");
  EXPECT_EQ(params.title, "Use the marked files?");
  EXPECT_EQ(params.subtitle, "");
  EXPECT_FLOAT_EQ(params.width, 520);
  EXPECT_FLOAT_EQ(params.body_height, 560);
  EXPECT_EQ(params.accent, kit::rgb(0x8E, 0x44, 0xCF));
  EXPECT_EQ(params.icon, 35);
}

}  // namespace
}  // namespace fotarium::app::ui
