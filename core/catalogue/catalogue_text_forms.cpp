#include "core/catalogue/catalogue_text_forms.h"

#include <variant>

namespace fotarium::core {

namespace {

template <class Enum, std::size_t N>
void write_variant_name(std::string& out, Enum value, const char* const (&names)[N]) {
  auto index = static_cast<std::size_t>(value);
  out += index < N ? names[index] : "?";
}

}  // namespace

void write_text_form(std::string& out, FilterKind kind) {
  static const char* const names[] = {"All", "Images", "Videos"};
  write_variant_name(out, kind, names);
}

void write_text_form(std::string& out, CullFilter cull) {
  static const char* const names[] = {"Picks", "Rejects", "Unflagged"};
  write_variant_name(out, cull, names);
}

void write_text_form(std::string& out, DateUnit unit) {
  static const char* const names[] = {"Days", "Weeks", "Months"};
  write_variant_name(out, unit, names);
}

void write_text_form(std::string& out, const IsoDate& day) {
  TextFormRecord(out, "CalendarDay").field("year", day.year).field("month", day.month).field("day", day.day).end();
}

void write_text_form(std::string& out, const DateRange& range) {
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, DateRange::Any>) out += "Any";
        if constexpr (std::is_same_v<V, DateRange::Today>) out += "Today";
        if constexpr (std::is_same_v<V, DateRange::Yesterday>) out += "Yesterday";
        if constexpr (std::is_same_v<V, DateRange::Last24Hours>) out += "Last24Hours";
        if constexpr (std::is_same_v<V, DateRange::ThisWeek>) out += "ThisWeek";
        if constexpr (std::is_same_v<V, DateRange::ThisMonth>) out += "ThisMonth";
        if constexpr (std::is_same_v<V, DateRange::ThisYear>) out += "ThisYear";
        if constexpr (std::is_same_v<V, DateRange::Last>) TextFormTuple(out, "Last").value(v.count).value(v.unit).end();
        if constexpr (std::is_same_v<V, DateRange::Range>) TextFormTuple(out, "Range").value(v.from).value(v.to).end();
      },
      range.value);
}

void write_text_form(std::string& out, const ProjectFilters& f) {
  TextFormRecord(out, "ProjectFilters")
      .field("dates", f.dates)
      .field("types", f.types)
      .field("kind", f.kind)
      .field("favorites_only", f.favorites_only)
      .field("this_folder_only", f.this_folder_only)
      .field("cull", f.cull)
      .field("min_rating", f.min_rating)
      .field("uploaded", f.uploaded)
      .field("nearby", f.nearby)
      .field("panoramas", f.panoramas)
      .end();
}

void write_text_form(std::string& out, SortKey key) {
  static const char* const names[] = {"Name", "Captured", "Modified", "Size", "Kind", "Rating"};
  write_variant_name(out, key, names);
}

void write_text_form(std::string& out, GroupBy group) {
  static const char* const names[] = {"None", "Day", "Month", "Kind", "Folder", "Rating", "Location"};
  write_variant_name(out, group, names);
}

void write_text_form(std::string& out, Flag flag) {
  static const char* const names[] = {"Pick", "Reject"};
  write_variant_name(out, flag, names);
}

void write_text_form(std::string& out, MediaKind kind) {
  static const char* const names[] = {"Video", "Image", "Audio", "Document", "Other"};
  write_variant_name(out, kind, names);
}

void write_text_form(std::string& out, const FileMark& marks) {
  TextFormRecord(out, "CullMarks").field("flag", marks.flag).field("rating", marks.rating).end();
}

}  // namespace fotarium::core
