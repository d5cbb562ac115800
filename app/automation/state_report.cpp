#include "app/automation/state_report.h"

#include <cmath>

#include "core/service_site.h"
#include "app/state/app_state.h"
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

// The sheet's kind: its name up to the first "{", blank or "(".
std::string sheet_kind(const std::optional<std::string>& sheet) {
  if (!sheet) return "None";
  return sheet->substr(0, sheet->find_first_of("{ ("));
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

std::string state_report(AppState& state, const AutomationWindow& window) {
  const core::MediaProject* project = current_project(state);
  std::shared_ptr<const ViewFiles> view = current_view_files(state);
  const core::LibraryView& evaluation = view->evaluation;

  JsonObject counts;
  auto kind_count = [&](core::MediaKind kind) -> std::uint64_t {
    auto found = evaluation.kind_counts.find(kind);
    return found == evaluation.kind_counts.end() ? 0 : found->second;
  };
  counts["all"] = evaluation.scope_count;
  counts["images"] = kind_count(core::MediaKind::Image);
  counts["videos"] = kind_count(core::MediaKind::Video);
  counts["picks"] = evaluation.pick_count;
  counts["rejects"] = evaluation.reject_count;
  counts["onVelporas"] = evaluation.uploaded_count;
  counts["nearby"] = evaluation.uploaded_or_nearby_count - std::min(evaluation.uploaded_or_nearby_count,
                                                                    evaluation.uploaded_count);
  counts["notUploaded"] = evaluation.not_uploaded_count;

  JsonArray groups;
  for (const ViewFileGroup& group : view->groups) {
    groups.emplace_back(group.title + " (" + std::to_string(group.count) + ")");
  }
  JsonArray shown_names;
  if (project) {
    for (std::uint64_t position : view->positions) {
      if (position < project->files.size()) shown_names.emplace_back(project->files[position].name);
    }
  }
  JsonArray selected;
  for (const std::string& id : selected_files(state)) {
    if (const core::MediaFile* file = current_project_file(state, id)) selected.emplace_back(file->name);
  }

  const core::ProjectFilters* filters = stored_filters(state);
  bool in_folder = state.collection.kind == Collection::Kind::disk;
  bool this_folder_only = filters && filters->this_folder_only;

  JsonObject report;
  report["ascending"] = state.settings.library.ascending;
  report["collection"] = collection_key(state.collection);
  report["counts"] = std::move(counts);
  if (window.grid_top && std::isfinite(*window.grid_top)) {
    report["gridTop"] = static_cast<double>(*window.grid_top);
  } else {
    report["gridTop"] = nullptr;
  }
  report["group"] = std::string(core::to_string(state.settings.library.group));
  report["groups"] = std::move(groups);
  report["marked"] = project_summary(state).marked;
  report["metadataPending"] =
      static_cast<std::uint64_t>(state.metadata.facts_in_flight.size() + state.metadata_pending.size());
  report["preview"] = state.viewer_file ? Json(*state.viewer_file) : Json(nullptr);
  report["project"] = project ? Json(project->name) : Json(nullptr);
  report["projects"] = static_cast<std::uint64_t>(state.library.projects.size());
  report["search"] = state.search;
  report["selected"] = std::move(selected);
  report["sheet"] = sheet_kind(state.open_sheet);
  report["shown"] = static_cast<std::uint64_t>(shown_names.size());
  report["shownNames"] = std::move(shown_names);
  report["sort"] = std::string(core::to_string(state.settings.library.sort));
  report["status"] = core::view_status_label(evaluation, in_folder, this_folder_only, in_folder);
  report["thumbnailsPending"] =
      static_cast<std::uint64_t>(state.thumbnails.frame_requests.size() + state.thumbnails.pending.size());
  report["undo"] = state.undo_stack.empty() ? Json(nullptr) : Json(state.undo_stack.back().label);
  report["uploadedFilter"] = uploaded_filter_label(state);
  ViewMode mode = view_mode(state);
  report["view"] = mode == ViewMode::Cull ? "cull" : mode == ViewMode::List ? "list" : "grid";
  // File names are bytes; a name that is no UTF-8 shows with replacement characters, so
  // that the line stays JSON that every reader takes.
  return core::decode_utf8_lossy(core::json_to_compact_text(Json(std::move(report))));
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
