// Where text may be divided, from ICU's break iterators: grapheme clusters (what the user
// sees as one character: a base with its marks, a syllable, an emoji sequence), words and
// line-break opportunities. Offsets are bytes of the well-formed UTF-8 text. The iterators
// are opened once and reused, as opening one costs far more than a short text's analysis.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace fotarium::app::ui::kit::text {

struct LineBreak {
  std::uint32_t offset;  // a line may start here
  bool mandatory;        // after a line feed or another hard break
};

struct WordSpan {
  std::uint32_t start, end;
};

class Breaks {
 public:
  Breaks();
  ~Breaks();
  Breaks(const Breaks&) = delete;
  Breaks& operator=(const Breaks&) = delete;

  // Every grapheme cluster boundary, 0 and the text's size included.
  void graphemes(std::string_view text, std::vector<std::uint32_t>& out);
  // Every place a line may start after the text's start, the text's size included.
  void line_breaks(std::string_view text, std::vector<LineBreak>& out);
  // The words of the text (letters, digits, ideographs; not spaces or punctuation), in order.
  void words(std::string_view text, std::vector<WordSpan>& out);

 private:
  struct Iterators;
  std::unique_ptr<Iterators> it_;
};

}  // namespace fotarium::app::ui::kit::text
