// What a text edit does to its text, apart from any drawing: the caret and the selection's
// anchor (byte offsets at grapheme cluster boundaries), moves by cluster and by word,
// insertion and deletion, and undo within the edit. Typing, or deleting, in a row is one undo
// step; moving the caret ends the step.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/ui/kit/text/breaks.h"

namespace fotarium::app::ui::kit::text {

class EditBuffer {
 public:
  std::uint32_t caret = 0;
  std::uint32_t anchor = 0;

  bool has_selection() const { return caret != anchor; }
  std::pair<std::uint32_t, std::uint32_t> selection() const {
    return caret < anchor ? std::pair{caret, anchor} : std::pair{anchor, caret};
  }

  // Places the caret (and the anchor too unless `extend`), and ends the undo step.
  void move_to(std::uint32_t offset, bool extend);
  void select_all(const std::string& text);

  // Boundaries around `offset` in `text`.
  static std::uint32_t previous_cluster(Breaks& breaks, std::string_view text, std::uint32_t offset);
  static std::uint32_t next_cluster(Breaks& breaks, std::string_view text, std::uint32_t offset);
  // The start of the word before `offset`; the start of the next word after it (or the end).
  static std::uint32_t previous_word(Breaks& breaks, std::string_view text, std::uint32_t offset);
  static std::uint32_t next_word(Breaks& breaks, std::string_view text, std::uint32_t offset);
  // The word (or the run of spaces and punctuation) holding `offset`.
  static std::pair<std::uint32_t, std::uint32_t> word_at(Breaks& breaks, std::string_view text, std::uint32_t offset);

  // Replaces the selection by `inserted` (typing when `typing`, else one step of its own).
  void insert(std::string& text, std::string_view inserted, bool typing);
  // Deletes the selection, else the cluster (or with `word` the word) before or after the caret.
  bool delete_backward(Breaks& breaks, std::string& text, bool word);
  bool delete_forward(Breaks& breaks, std::string& text, bool word);

  bool undo(std::string& text);
  bool redo(std::string& text);

  // After the text changed outside the edit: caret and anchor moved onto the text's grapheme
  // boundaries, the history forgotten (it no longer leads to this text).
  void adopt(Breaks& breaks, const std::string& text);

 private:
  enum class Step { none, typing, deleting };
  struct Snapshot {
    std::string text;
    std::uint32_t caret, anchor;
  };
  void record(const std::string& text, Step step);
  // Removes the selection, if there is one, as one undo step.
  bool delete_selection(std::string& text);
  void erase(std::string& text, std::uint32_t from, std::uint32_t to);
  // Puts the text back to the last state of `from`, keeping the present one in `to`.
  bool step_back(std::vector<Snapshot>& from, std::vector<Snapshot>& to, std::string& text);

  std::vector<Snapshot> undo_, redo_;
  Step step_ = Step::none;
};

}  // namespace fotarium::app::ui::kit::text
