#include "app/ui/inspector/inspector_summary.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/state/app_state.h"
#include "app/state/view_cache.h"
#include "core/text/numbers.h"
#include "core/view/view.h"

namespace fotarium::app::ui {

namespace {

bool is_photo(const core::MediaFile& file) { return file.kind == core::MediaKind::Image; }

std::uint8_t flag_byte(const std::optional<core::Flag>& flag) {
  if (!flag) return shown_flag_none;
  return *flag == core::Flag::Pick ? shown_flag_pick : shown_flag_reject;
}

// The list object itself is part of the key (held, so that a freed list's address taken
// again by a new one cannot pass for it).
struct SummaryKey {
  SharedFiles files;
  std::uint64_t library_revision = 0;
  std::uint64_t view_revision = 0;
  std::optional<std::string> project;
  bool operator==(const SummaryKey&) const = default;
};

struct SummarySlot {
  std::optional<SummaryKey> key;
  std::shared_ptr<const SelectionSummary> summary;
  std::uint64_t made = 0;
};

SummarySlot& summary_slot() {
  thread_local SummarySlot slot;
  return slot;
}

}  // namespace

SelectionSummary summarize_selection(const AppState& state, std::span<const core::MediaFile> files) {
  SelectionSummary s;
  std::vector<const core::MediaFile*> photos;
  s.ids.reserve(files.size());
  for (const core::MediaFile& file : files) {
    s.ids.push_back(file.id);
    s.total_size += file.size;
    if (is_photo(file)) photos.push_back(&file);
  }
  s.title = core::selection_count_label(files, files.size());
  if (!photos.empty()) {
    const core::MediaFile& first = *photos.front();
    bool same_flag = first.flag.has_value() &&
                     std::ranges::all_of(photos, [&](const core::MediaFile* f) { return f->flag == first.flag; });
    s.flag = same_flag ? flag_byte(first.flag) : shown_flag_none;
    bool same_rating = first.rating.has_value() &&
                       std::ranges::all_of(photos, [&](const core::MediaFile* f) { return f->rating == first.rating; });
    s.rating_state = same_rating ? 1 : 0;
    s.rating = first.rating.value_or(0);
  }
  s.membership = folder_membership_summary(state, s.ids);
  return s;
}

std::shared_ptr<const SelectionSummary> selection_summary_cached(AppState& state, const SharedFiles& files) {
  SummarySlot& slot = summary_slot();
  SummaryKey key{files, state.library.revision, state.view_revision, state.current_project};
  if (slot.key != key || !slot.summary) {
    slot.summary = std::make_shared<const SelectionSummary>(summarize_selection(state, *files));
    slot.key = std::move(key);
    ++slot.made;
  }
  return slot.summary;
}

std::uint64_t selection_summaries_made() { return summary_slot().made; }

InspectorContent inspector_content(AppState& state, const SharedFiles& files) {
  InspectorContent c;
  if (files->empty()) {
    const core::MediaProject* project = state.current_project ? current_project(state) : nullptr;
    if (project == nullptr) return c;
    c.shown = InspectorContent::Case::nothing;
    std::shared_ptr<const ViewFiles> view = current_view_files(state);
    std::uint64_t total = 0;
    for (std::uint64_t position : view->positions) {
      if (position < project->files.size()) total += project->files[position].size;
    }
    c.title = no_selection_line(view->positions.size(), total);
    return c;
  }
  c.preview = files->front();
  if (files->size() == 1) {
    const core::MediaFile& file = files->front();
    c.shown = InspectorContent::Case::one;
    c.ids = {file.id};
    c.flag_rows = is_photo(file);
    c.flag = flag_byte(file.flag);
    c.has_rating = file.rating.has_value();
    c.rating = file.rating.value_or(0);
    return c;
  }
  c.shown = InspectorContent::Case::several;
  c.summary = selection_summary_cached(state, files);
  c.title = c.summary->title;
  c.size_line = core::format_size(static_cast<std::int64_t>(std::min<std::uint64_t>(c.summary->total_size, INT64_MAX)));
  c.ids = c.summary->ids;
  c.flag_rows = c.summary->rating_state != 2;
  c.flag = c.summary->flag;
  c.has_rating = c.summary->rating_state == 1;
  c.rating = c.summary->rating;
  return c;
}

std::string no_selection_line(std::uint64_t files, std::uint64_t total_size) {
  return core::format_count(files, "file") + " · " +
         core::format_size(static_cast<std::int64_t>(std::min<std::uint64_t>(total_size, INT64_MAX)));
}

float inspector_preview_height(float width) { return std::round(0.66f * width); }

std::string preview_extension_text(std::string_view extension) {
  std::size_t start = extension.find_first_not_of('.');
  std::string text(start == std::string_view::npos ? std::string_view() : extension.substr(start));
  // ASCII letters only: the extension is bytes and other bytes stay as they are.
  for (char& ch : text) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return text;
}

std::string_view preview_hover_text(core::MediaKind kind) {
  return kind == core::MediaKind::Video ? "Play (Space)" : "Open the viewer (Space)";
}

InspectorButtons inspector_buttons(AppState& state, std::span<const std::string> ids) {
  InspectorButtons b;
  for (const std::string& id : ids) {
    const core::MediaFile* file = current_project_file(state, id);
    if (file && is_photo(*file)) {
      b.export_images = true;
      break;
    }
  }
  if (ids.size() == 1) {
    const core::MediaFile* file = current_project_file(state, ids.front());
    b.edit = file && is_photo(*file);
  }
  return b;
}

std::vector<std::string> inspector_paths(AppState& state, std::span<const std::string> ids) {
  std::vector<std::string> paths;
  for (const std::string& id : ids) {
    if (const core::MediaFile* file = current_project_file(state, id)) paths.push_back(file->path);
  }
  return paths;
}

std::string star_hover_text(int stars) { return std::to_string(stars) + (stars == 1 ? " star" : " stars"); }

std::uint8_t star_click_rating(int star, std::uint8_t current) {
  return star == current ? 0 : static_cast<std::uint8_t>(star);
}

std::uint8_t flag_click_value(bool pick, std::uint8_t shown) {
  std::uint8_t own = pick ? shown_flag_pick : shown_flag_reject;
  return shown == own ? shown_flag_none : own;
}

}  // namespace fotarium::app::ui
