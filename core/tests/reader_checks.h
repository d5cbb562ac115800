// What must hold of the catalogue's readers for any input whatever: what their fuzz
// targets (bench/fuzz) check of every input they try, and what the tests check of every
// input kept under core/tests/fixtures/<target>/. Each check returns the fault it found,
// or nothing; none may crash or hang on any bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "core/catalogue/library_json.h"
#include "core/catalogue/model.h"
#include "core/persist/json.h"
#include "core/scan/xmp.h"
#include "core/settings.h"
#include "core/text/flexible_date.h"
#include "core/text/unicode.h"

namespace fotarium::core {

namespace reader_checks {

// A parse error names where it stopped: "{fault} at line {line} column {column}".
inline bool names_a_place(std::string_view error) {
  const std::size_t at = error.rfind(" at line ");
  return at != std::string_view::npos && at > 0 && error.find(" column ", at) != std::string_view::npos;
}

// The JSON parser on one text: the flat document and the value tree agree, and a value
// printed compact or indented reads back as the same value.
inline std::optional<std::string> json_fault(const std::string& text) {
  std::expected<JsonDocument, std::string> document = JsonDocument::parse(text);
  std::expected<Json, std::string> tree = parse_json(text);
  if (document.has_value() != tree.has_value()) return "the document and the tree disagree on whether it is JSON";
  if (!tree) {
    if (document.error() != tree.error()) return "the document and the tree give different errors";
    if (!names_a_place(tree.error())) return "an error without its place: " + tree.error();
    return std::nullopt;
  }
  if (document->root().to_json() != *tree) return "the document and the tree hold different values";
  for (const std::string& printed : {json_to_compact_text(*tree), json_to_indented_text(*tree)}) {
    std::expected<Json, std::string> again = parse_json(printed);
    if (!again) return "printed JSON does not read back: " + again.error();
    if (*again != *tree) return "printed JSON reads back as another value";
    if (!is_valid_utf8(printed)) return "printed JSON is not UTF-8";
  }
  return std::nullopt;
}

}  // namespace reader_checks

// JSON as the files are read (decoded as UTF-8 first), and as the bytes stand.
inline std::optional<std::string> json_text_fault(std::string_view bytes) {
  if (auto fault = reader_checks::json_fault(decode_utf8_lossy(bytes))) return fault;
  return reader_checks::json_fault(std::string(bytes));
}

// library.json: what is read is written, and what is written reads back as itself and
// writes the same text again. A text of another shape reads as an empty library.
inline std::optional<std::string> library_text_fault(std::string_view bytes) {
  const std::string text = decode_utf8_lossy(bytes);
  std::expected<LibraryReading, std::string> reading = read_library_json(text);
  std::expected<Library, std::string> library = library_from_json(text);
  if (reading.has_value() != library.has_value()) return "the two readers disagree";
  if (!reading) {
    if (!reader_checks::names_a_place(reading.error())) return "an error without its place: " + reading.error();
    return std::nullopt;
  }
  if (reading->unread && !reading->library.projects.empty()) return "a library set aside though projects were read";
  const std::string written = library_to_json_text(reading->library);
  if (!is_valid_utf8(written)) return "the written library is not UTF-8";
  std::expected<LibraryReading, std::string> again = read_library_json(written);
  if (!again) return "the written library does not read back: " + again.error();
  if (again->unread) return "the written library reads as one of another shape: " + *again->unread;
  if (again->library.projects.size() != reading->library.projects.size()) {
    return fmt::format("{} projects written, {} read back", reading->library.projects.size(),
                       again->library.projects.size());
  }
  if (library_to_json_text(again->library) != written) return "the library read back is written differently";
  return std::nullopt;
}

// settings.json: never fails; what it reads is written, and what is written reads back
// as the same settings.
inline std::optional<std::string> settings_text_fault(std::string_view bytes) {
  const Settings settings = settings_from_text(decode_utf8_lossy(bytes));
  const std::string written = settings_to_text(settings);
  if (!is_valid_utf8(written)) return "the written settings are not UTF-8";
  if (!parse_json(written)) return "the written settings are not JSON";
  const Settings again = settings_from_text(written);
  if (!(again == settings)) return "the settings read back differ";
  if (settings_to_text(again) != written) return "the settings read back are written differently";
  return std::nullopt;
}

// XMP sidecars and packets: the mark is read; a mark written into the text reads back
// as that mark, and as the same again when written once more.
inline std::optional<std::string> xmp_text_fault(std::string_view bytes) {
  const std::string text = decode_utf8_lossy(bytes);
  const std::optional<FileMark> mark = xmp_text_mark(text);
  if (mark && mark->rating && (*mark->rating < 1 || *mark->rating > 5)) return "a rating outside 1 to 5";
  xmp_description_tag(text);
  xmp_namespace_prefix(text, "http://ns.adobe.com/xap/1.0/");
  const FileMark marks[] = {{std::nullopt, std::nullopt}, {3, std::nullopt}, {5, Flag::Pick},
                            {std::nullopt, Flag::Reject}, {2, Flag::Reject}, {std::nullopt, Flag::Pick}};
  for (const FileMark& written : marks) {
    std::optional<std::string> sidecar = build_sidecar_text(text, written);
    if (!sidecar) continue;
    // A reject is written as the rating -1, which keeps no stars.
    const FileMark expected = written.flag == Flag::Reject ? FileMark{std::nullopt, Flag::Reject} : written;
    if (xmp_text_mark(*sidecar).value_or(FileMark{}) != expected) {
      return fmt::format("a mark written (rating {}, flag {}) reads back otherwise", written.rating.value_or(0),
                         written.flag ? static_cast<int>(*written.flag) : -1);
    }
    std::optional<std::string> twice = build_sidecar_text(*sidecar, written);
    if (!twice) return "a sidecar written once cannot be written again";
    if (*twice != *sidecar) return "writing the same mark twice changes the sidecar";
  }
  return std::nullopt;
}

// A day typed into a field: either refused, or a real day in the stored form that reads
// back as itself.
inline std::optional<std::string> typed_day_fault(std::string_view bytes) {
  const std::optional<std::string> day = parse_flexible_date(bytes);
  if (!day) return std::nullopt;
  if (day->size() != 10 || (*day)[4] != '-' || (*day)[7] != '-') return "not a day in the stored form: " + *day;
  if (parse_flexible_date(*day) != day) return "a day that does not read back as itself: " + *day;
  return std::nullopt;
}

}  // namespace fotarium::core
