#include "app/automation/state_report.h"

#include <cmath>

#include "core/service_site.h"
#include "app/state/app_state.h"
#include "app/state/sheet.h"
#include "app/state/metadata_results.h"
#include "core/catalogue/library.h"
#include "core/persist/json.h"
#include "core/text/unicode.h"
#include "core/view/view.h"

namespace fotarium::app {

namespace {

using core::Json;
using core::JsonArray;
using core::JsonObject;

std::string uploaded_filter_label(const AppState& state) {
  std::string site(core::service_site_name);
  const core::MediaProject* project = current_project(state);
  if (!project) return site;
  auto found = state.settings.library.filters.find(project->id);
  if (found == state.settings.library.filters.end() || !found->second.uploaded) return site;
  if (!*found->second.uploaded) return "Not Uploaded Yet";
  return "On " + site + (found->second.nearby ? " + Nearby" : "");
}


const core::ProjectFilters* stored_filters(const AppState& state) {
  if (!state.current_project) return nullptr;
  auto found = state.settings.library.filters.find(*state.current_project);
  return found == state.settings.library.filters.end() ? nullptr : &found->second;
}

// The four steps of every change: read (or the defaults), change, store, mark changed.
void change_filters(AppState& state, const std::function<void(core::ProjectFilters&)>& change) {
  if (!state.current_project || !core::find_project(state.library, *state.current_project)) return;
  const core::ProjectFilters* stored = stored_filters(state);
  core::ProjectFilters filters = stored ? *stored : core::ProjectFilters{};
  change(filters);
  core::set_project_filters(state.settings.library.filters, *state.current_project, std::move(filters));
  ++state.view_revision;
  mark_settings_dirty(state);
}

// "0" to "255" with an optional leading "+"; nothing else.
std::optional<unsigned> stars_value(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || text.size() > 3) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > 255) return std::nullopt;
  return value;
}

std::optional<core::DateRange> date_value(std::string_view word) {
  using R = core::DateRange;
  if (word == "any") return R{R::Any{}};
  if (word == "today") return R{R::Today{}};
  if (word == "yesterday") return R{R::Yesterday{}};
  if (word == "24h") return R{R::Last24Hours{}};
  if (word == "7d") return R{R::Last{7, core::DateUnit::Days}};
  if (word == "30d") return R{R::Last{30, core::DateUnit::Days}};
  if (word == "week") return R{R::ThisWeek{}};
  if (word == "month") return R{R::ThisMonth{}};
  if (word == "year") return R{R::ThisYear{}};
  return std::nullopt;
}

}  // namespace

namespace {

// File names are bytes; a name that is no UTF-8 shows with replacement characters, so that
// the line stays JSON that every reader takes.
void write_text(std::string& out, std::string_view text) {
  if (core::is_valid_utf8(text)) return core::append_json_string(out, text);
  core::append_json_string(out, core::decode_utf8_lossy(text));
}

void write_text(core::JsonWriter& w, std::string_view text) {
  if (core::is_valid_utf8(text)) return w.string(text);
  w.string(core::decode_utf8_lossy(text));
}

// The shown names as a JSON array, and how many.
std::pair<std::uint64_t, std::string> shown_names(const core::MediaProject* project, const ViewFiles& view) {
  std::uint64_t shown = 0;
  std::string names = "[";
  if (project) {
    names.reserve(view.positions.size() * 24);
    for (std::uint64_t position : view.positions) {
      if (position >= project->files.size()) continue;
      if (shown++ > 0) names += ',';
      write_text(names, project->files[position].name);
    }
  }
  names += ']';
  return {shown, std::move(names)};
}

}  // namespace

std::string state_report(AppState& state, const AutomationWindow& window, StateReportCache* cache) {
  const core::MediaProject* project = current_project(state);
  std::shared_ptr<const ViewFiles> view = current_view_files(state);
  const core::LibraryView& evaluation = view->evaluation;

  StateReportCache fresh;
  StateReportCache& names = cache ? *cache : fresh;
  if (!cache || names.view != view || names.project != state.current_project ||
      names.structure_revision != state.library.structure_revision) {
    auto [shown, text] = shown_names(project, *view);
    names = StateReportCache{view, state.current_project, state.library.structure_revision, shown, std::move(text)};
  }

  auto kind_count = [&](core::MediaKind kind) -> std::uint64_t {
    auto found = evaluation.kind_counts.find(kind);
    return found == evaluation.kind_counts.end() ? 0 : found->second;
  };
  const core::ProjectFilters* filters = stored_filters(state);
  bool in_folder = state.collection.kind == Collection::Kind::disk;
  bool this_folder_only = filters && filters->this_folder_only;
  auto optional_text = [](core::JsonWriter& w, const std::optional<std::string>& text) {
    if (text) write_text(w, *text);
    else w.null();
  };

  // Keys in byte order, written as they come.
  std::string out;
  out.reserve(names.names.size() + 1024);
  core::JsonWriter w(out);
  w.begin_object();
  w.key("ascending");
  w.boolean(state.settings.library.ascending);
  w.key("collection");
  w.string(collection_key(state.collection));
  w.key("counts");
  w.begin_object();
  w.key("all");
  w.uint(evaluation.scope_count);
  w.key("images");
  w.uint(kind_count(core::MediaKind::Image));
  w.key("nearby");
  w.uint(evaluation.uploaded_or_nearby_count - std::min(evaluation.uploaded_or_nearby_count, evaluation.uploaded_count));
  w.key("notUploaded");
  w.uint(evaluation.not_uploaded_count);
  w.key("onVelporas");
  w.uint(evaluation.uploaded_count);
  w.key("picks");
  w.uint(evaluation.pick_count);
  w.key("rejects");
  w.uint(evaluation.reject_count);
  w.key("videos");
  w.uint(kind_count(core::MediaKind::Video));
  w.end_object();
  w.key("gridTop");
  if (window.grid_top && std::isfinite(*window.grid_top)) w.f64(static_cast<double>(*window.grid_top));
  else w.null();
  w.key("group");
  w.string(core::to_string(state.settings.library.group));
  w.key("groups");
  w.begin_array();
  for (const ViewFileGroup& group : view->groups) write_text(w, group.title + " (" + std::to_string(group.count) + ")");
  w.end_array();
  w.key("marked");
  w.uint(project_summary(state).marked);
  w.key("metadataPending");
  w.uint(state.metadata.facts_in_flight.size() + state.metadata_pending.size());
  w.key("preview");
  optional_text(w, state.viewer_file);
  w.key("project");
  optional_text(w, project ? std::optional<std::string>(project->name) : std::nullopt);
  w.key("projects");
  w.uint(state.library.projects.size());
  w.key("search");
  write_text(w, state.search);
  w.key("selected");
  w.begin_array();
  for (const std::string& id : selected_files(state)) {
    if (const core::MediaFile* file = current_project_file(state, id)) write_text(w, file->name);
  }
  w.end_array();
  w.key("sheet");
  w.string(sheet_name(state.sheet));
  w.key("shown");
  w.uint(names.shown);
  w.key("shownNames");
  w.raw(names.names);
  w.key("sort");
  w.string(core::to_string(state.settings.library.sort));
  w.key("status");
  w.string(core::view_status_label(evaluation, in_folder, this_folder_only, in_folder));
  w.key("thumbnailsPending");
  w.uint(state.thumbnails.frame_requests.size() + state.thumbnails.pending.size());
  w.key("undo");
  if (state.undo_stack.empty()) w.null();
  else write_text(w, state.undo_stack.back().label);
  w.key("uploadedFilter");
  w.string(uploaded_filter_label(state));
  w.key("view");
  ViewMode mode = view_mode(state);
  w.string(mode == ViewMode::Cull ? "cull" : mode == ViewMode::List ? "list" : "grid");
  w.end_object();
  return out;
}

std::expected<void, std::string> apply_filter_command(AppState& state, const std::vector<std::string_view>& words) {
  std::string_view field = words.empty() ? std::string_view() : words[0];
  std::string_view value = words.size() > 1 ? words[1] : std::string_view();
  if (field == "kind") {
    core::FilterKind kind = value == "images"   ? core::FilterKind::Images
                            : value == "videos" ? core::FilterKind::Videos
                                                : core::FilterKind::All;
    change_filters(state, [&](core::ProjectFilters& f) { f.kind = kind; });
  } else if (field == "date") {
    auto range = date_value(value);
    if (!range) return std::unexpected("filter date any|today|yesterday|24h|7d|30d|week|month|year");
    change_filters(state, [&](core::ProjectFilters& f) { f.dates = *range; });
  } else if (field == "flag") {
    std::optional<core::CullFilter> flag;
    if (value != "any") {
      flag = core::parse_flag_status(value);
      if (!flag) return std::unexpected("filter flag any|picks|rejects|unflagged");
    }
    change_filters(state, [&](core::ProjectFilters& f) { f.cull = flag; });
  } else if (field == "stars") {
    auto stars = stars_value(value);
    if (!stars) return std::unexpected("filter stars 0…5");
    change_filters(state, [&](core::ProjectFilters& f) {
      if (*stars == 0) f.min_rating.reset();
      else f.min_rating = static_cast<std::uint8_t>(std::min(*stars, 5u));
    });
  } else if (field == "favorites") {
    change_filters(state, [&](core::ProjectFilters& f) { f.favorites_only = value != "off"; });
  } else if (field == "panoramas") {
    change_filters(state, [&](core::ProjectFilters& f) { f.panoramas = value != "off"; });
  } else if (field == "subfolders") {
    change_filters(state, [&](core::ProjectFilters& f) { f.this_folder_only = value == "off"; });
  } else if (field == "format") {
    std::vector<std::string> formats;
    if (value != "all") {
      std::size_t start = 0;
      while (start <= value.size()) {
        std::size_t end = value.find(',', start);
        if (end == std::string_view::npos) end = value.size();
        std::string piece = core::to_lower_full(core::trim_white_space(value.substr(start, end - start)));
        if (!piece.empty()) formats.push_back(std::move(piece));
        start = end + 1;
      }
    }
    change_filters(state, [&](core::ProjectFilters& f) { f.types = formats; });
  } else if (field == "uploaded") {
    std::optional<bool> uploaded;
    bool nearby = false;
    if (value == "on") uploaded = true;
    else if (value == "nearby") uploaded = true, nearby = true;
    else if (value == "not") uploaded = false;
    else if (value != "any") return std::unexpected("filter uploaded any|on|nearby|not");
    change_filters(state, [&](core::ProjectFilters& f) {
      f.uploaded = uploaded;
      if (value != "any") f.nearby = nearby;
    });
  } else if (field == "clear") {
    clear_filters(state);
  } else {
    return std::unexpected("filter kind|date|flag|stars|favorites|format|subfolders|uploaded|clear …");
  }
  return {};
}

}  // namespace fotarium::app
