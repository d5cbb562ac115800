#include "app/state/state_text_forms.h"

#include <algorithm>
#include <vector>

#include "core/catalogue/catalogue_text_forms.h"

namespace fotarium::app {

namespace {

// A set's texts in byte order, so that equal sets print alike.
std::optional<std::vector<std::string>> in_byte_order(const core::TextSet* set) {
  if (!set) return std::nullopt;
  std::vector<std::string> sorted(set->begin(), set->end());
  std::ranges::sort(sorted);
  return sorted;
}

}  // namespace

void write_text_form(std::string& out, const ViewQuery& q) {
  core::TextFormRecord(out, "ViewQuery")
      .field("filters", q.filters)
      .field("search", q.search)
      .field("folder", q.folder)
      .field("virtual_folder", q.virtual_folder)
      .field("only_ids", in_byte_order(q.only_ids ? &*q.only_ids : nullptr))
      .field("favorites_collection", q.favorites_collection)
      .field("marked_collection", q.marked_collection)
      .field("sort", q.sort)
      .field("ascending", q.ascending)
      .field("group", q.group)
      .field("stack_raw_pairs", q.stack_raw_pairs)
      .field("now_wall", q.now_wall)
      .field("uploads", in_byte_order(q.uploads.get()))
      .field("nearby_radius", q.nearby_radius)
      .end();
}

void write_text_form(std::string& out, ViewMode mode) {
  out += mode == ViewMode::Grid ? "Grid" : mode == ViewMode::List ? "List" : "Cull";
}

void write_text_form(std::string& out, const AutomationFile& file) {
  core::TextFormTuple(out, "AutomationFile").value(file.path).end();
}

}  // namespace fotarium::app
