#include "app/ui/kit/text/breaks.h"

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include "core/text/unicode.h"

namespace fotarium::app::ui::kit::text {

struct Breaks::Iterators {
  UBreakIterator* character = nullptr;
  UBreakIterator* line = nullptr;
  UBreakIterator* word = nullptr;

  Iterators() {
    UErrorCode status = U_ZERO_ERROR;
    // The root locale's rules; line breaking still uses the dictionaries of Thai and the
    // other scripts written without spaces.
    character = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
    status = U_ZERO_ERROR;
    line = ubrk_open(UBRK_LINE, "", nullptr, 0, &status);
    status = U_ZERO_ERROR;
    word = ubrk_open(UBRK_WORD, "", nullptr, 0, &status);
  }
  ~Iterators() {
    if (character) ubrk_close(character);
    if (line) ubrk_close(line);
    if (word) ubrk_close(word);
  }
};

namespace {

// Points `iterator` at the text through a UTF-8 UText, so that every offset is a byte offset.
class Attached {
 public:
  Attached(UBreakIterator* iterator, std::string_view text) : iterator_(iterator) {
    UErrorCode status = U_ZERO_ERROR;
    utext_openUTF8(&utext_, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_SUCCESS(status) && iterator_) ubrk_setUText(iterator_, &utext_, &status);
    ok_ = U_SUCCESS(status) && iterator_;
  }
  ~Attached() { utext_close(&utext_); }
  Attached(const Attached&) = delete;
  Attached& operator=(const Attached&) = delete;
  bool ok() const { return ok_; }

 private:
  UBreakIterator* iterator_;
  UText utext_ = UTEXT_INITIALIZER;
  bool ok_ = false;
};

bool plain_ascii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80 || c == '\r') return false;
  return true;
}

// Characters that always stand as a grapheme cluster of their own when the text holds
// nothing else that joins: Latin, Greek, Cyrillic, Hebrew and Arabic letters, general
// punctuation, CJK ideographs, kana and precomposed Hangul syllables. Marks, joiners,
// selectors, jamo, emoji modifiers and the scripts whose vowels join are not among them.
bool stands_alone(char32_t c) {
  return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c < 0x300) || (c >= 0x370 && c < 0x483) ||
         (c >= 0x48A && c < 0x530) || (c >= 0x5D0 && c < 0x5F5) || (c >= 0x620 && c < 0x64B) ||
         (c >= 0x660 && c < 0x670) || (c >= 0x1E00 && c < 0x2000) || (c >= 0x2010 && c < 0x2028) ||
         (c >= 0x2030 && c < 0x2060) || (c >= 0x3000 && c < 0x302A) || (c >= 0x3031 && c < 0x3099) ||
         (c >= 0x309B && c < 0x3100) || (c >= 0x3400 && c < 0x4DC0) || (c >= 0x4E00 && c < 0xA000) ||
         (c >= 0xAC00 && c < 0xD7A4) || (c >= 0xFF01 && c < 0xFF9E);
}

}  // namespace

Breaks::Breaks() : it_(std::make_unique<Iterators>()) {}
Breaks::~Breaks() = default;

void Breaks::graphemes(std::string_view text, std::vector<std::uint32_t>& out) {
  out.clear();
  // Printable ASCII without a carriage return has one cluster per byte.
  if (plain_ascii(text)) {
    for (std::uint32_t i = 0; i <= text.size(); ++i) out.push_back(i);
    return;
  }
  // Text made only of characters that stand alone has one cluster per character.
  bool simple = true;
  for (std::size_t i = 0; i < text.size() && simple;) {
    out.push_back(static_cast<std::uint32_t>(i));
    simple = stands_alone(core::next_code_point(text, i));
  }
  if (simple) {
    out.push_back(static_cast<std::uint32_t>(text.size()));
    return;
  }
  out.clear();
  Attached attached(it_->character, text);
  if (!attached.ok()) {
    out = {0, static_cast<std::uint32_t>(text.size())};
    return;
  }
  for (int32_t b = ubrk_first(it_->character); b != UBRK_DONE; b = ubrk_next(it_->character))
    out.push_back(static_cast<std::uint32_t>(b));
}

void Breaks::line_breaks(std::string_view text, std::vector<LineBreak>& out) {
  out.clear();
  Attached attached(it_->line, text);
  if (!attached.ok()) {
    out.push_back({static_cast<std::uint32_t>(text.size()), true});
    return;
  }
  ubrk_first(it_->line);
  for (int32_t b = ubrk_next(it_->line); b != UBRK_DONE; b = ubrk_next(it_->line)) {
    int32_t status = ubrk_getRuleStatus(it_->line);
    out.push_back({static_cast<std::uint32_t>(b), status >= UBRK_LINE_HARD && status < UBRK_LINE_HARD_LIMIT});
  }
}

void Breaks::words(std::string_view text, std::vector<WordSpan>& out) {
  out.clear();
  Attached attached(it_->word, text);
  if (!attached.ok()) return;
  int32_t start = ubrk_first(it_->word);
  for (int32_t end = ubrk_next(it_->word); end != UBRK_DONE; start = end, end = ubrk_next(it_->word)) {
    // The status belongs to the segment that ends at the boundary just reached.
    if (ubrk_getRuleStatus(it_->word) != UBRK_WORD_NONE)
      out.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end)});
  }
}

}  // namespace fotarium::app::ui::kit::text
