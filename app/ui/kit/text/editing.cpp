#include "app/ui/kit/text/editing.h"

#include <algorithm>

namespace fotarium::app::ui::kit::text {

namespace {

// The history of one edit: at most this many steps, and at most this many bytes of text.
constexpr std::size_t kMaxSteps = 100;
constexpr std::size_t kMaxHistoryBytes = 1u << 20;

}  // namespace

void EditBuffer::move_to(std::uint32_t offset, bool extend) {
  caret = offset;
  if (!extend) anchor = offset;
  step_ = Step::none;
}

void EditBuffer::select_all(const std::string& text) {
  anchor = 0;
  caret = static_cast<std::uint32_t>(text.size());
  step_ = Step::none;
}

std::uint32_t EditBuffer::previous_cluster(Breaks& breaks, std::string_view text, std::uint32_t offset) {
  std::vector<std::uint32_t> g;
  breaks.graphemes(text, g);
  auto it = std::lower_bound(g.begin(), g.end(), offset);
  return it == g.begin() ? 0 : *(it - 1);
}

std::uint32_t EditBuffer::next_cluster(Breaks& breaks, std::string_view text, std::uint32_t offset) {
  std::vector<std::uint32_t> g;
  breaks.graphemes(text, g);
  auto it = std::upper_bound(g.begin(), g.end(), offset);
  return it == g.end() ? static_cast<std::uint32_t>(text.size()) : *it;
}

std::uint32_t EditBuffer::previous_word(Breaks& breaks, std::string_view text, std::uint32_t offset) {
  std::vector<WordSpan> words;
  breaks.words(text, words);
  std::uint32_t found = 0;
  for (const WordSpan& w : words)
    if (w.start < offset) found = w.start;
  return found;
}

std::uint32_t EditBuffer::next_word(Breaks& breaks, std::string_view text, std::uint32_t offset) {
  std::vector<WordSpan> words;
  breaks.words(text, words);
  for (const WordSpan& w : words)
    if (w.start > offset) return w.start;
  return static_cast<std::uint32_t>(text.size());
}

std::pair<std::uint32_t, std::uint32_t> EditBuffer::word_at(Breaks& breaks, std::string_view text,
                                                            std::uint32_t offset) {
  std::vector<WordSpan> words;
  breaks.words(text, words);
  std::uint32_t gap_start = 0;
  for (const WordSpan& w : words) {
    if (offset >= w.start && offset < w.end) return {w.start, w.end};
    if (offset < w.start) return {gap_start, w.start};
    gap_start = w.end;
  }
  // After the last word: the gap up to the end, or the last word when the offset is the end.
  if (offset >= text.size() && !words.empty() && words.back().end == text.size())
    return {words.back().start, words.back().end};
  return {gap_start, static_cast<std::uint32_t>(text.size())};
}

void EditBuffer::record(const std::string& text, Step step) {
  // A new step, unless this continues the typing (or deleting) just done.
  if (step == Step::none || step != step_) {
    undo_.push_back({text, caret, anchor});
    std::size_t bytes = 0;
    for (const Snapshot& s : undo_) bytes += s.text.size();
    while (undo_.size() > kMaxSteps || (bytes > kMaxHistoryBytes && undo_.size() > 1)) {
      bytes -= undo_.front().text.size();
      undo_.erase(undo_.begin());
    }
  }
  redo_.clear();
  step_ = step;
}

void EditBuffer::erase(std::string& text, std::uint32_t from, std::uint32_t to) {
  text.erase(from, to - from);
  caret = anchor = from;
}

void EditBuffer::insert(std::string& text, std::string_view inserted, bool typing) {
  if (inserted.empty() && !has_selection()) return;
  // Typing over a selection starts a step of its own.
  record(text, typing && !has_selection() ? Step::typing : Step::none);
  auto [from, to] = selection();
  text.replace(from, to - from, inserted);
  caret = anchor = from + static_cast<std::uint32_t>(inserted.size());
  if (!typing) step_ = Step::none;
}

bool EditBuffer::delete_selection(std::string& text) {
  if (!has_selection()) return false;
  record(text, Step::none);
  auto [from, to] = selection();
  erase(text, from, to);
  return true;
}

bool EditBuffer::delete_backward(Breaks& breaks, std::string& text, bool word) {
  if (delete_selection(text)) return true;
  if (caret == 0) return false;
  std::uint32_t from = word ? previous_word(breaks, text, caret) : previous_cluster(breaks, text, caret);
  record(text, Step::deleting);
  erase(text, from, caret);
  return true;
}

bool EditBuffer::delete_forward(Breaks& breaks, std::string& text, bool word) {
  if (delete_selection(text)) return true;
  if (caret >= text.size()) return false;
  std::uint32_t to = word ? next_word(breaks, text, caret) : next_cluster(breaks, text, caret);
  record(text, Step::deleting);
  erase(text, caret, to);
  return true;
}

bool EditBuffer::step_back(std::vector<Snapshot>& from, std::vector<Snapshot>& to, std::string& text) {
  if (from.empty()) return false;
  to.push_back({text, caret, anchor});
  Snapshot s = std::move(from.back());
  from.pop_back();
  text = std::move(s.text);
  caret = s.caret;
  anchor = s.anchor;
  step_ = Step::none;
  return true;
}

bool EditBuffer::undo(std::string& text) { return step_back(undo_, redo_, text); }

bool EditBuffer::redo(std::string& text) { return step_back(redo_, undo_, text); }

void EditBuffer::adopt(Breaks& breaks, const std::string& text) {
  std::vector<std::uint32_t> g;
  breaks.graphemes(text, g);
  auto snap = [&](std::uint32_t o) {
    auto it = std::upper_bound(g.begin(), g.end(), o);
    return it == g.begin() ? 0 : *(it - 1);
  };
  caret = snap(caret);
  anchor = snap(anchor);
  undo_.clear();
  redo_.clear();
  step_ = Step::none;
}

}  // namespace fotarium::app::ui::kit::text
