// The small lists of the photo and video editors kept as JSON in the data folder: the
// imported looks (looks/looks.json), the video editor's saved styles
// (editor/saved-styles.json), its text styles (editor/text-styles.json) and its saved
// edit templates (one JSON object per file in editor/templates/). The features that
// own them read each file and hand its entries to these readers, which skip an entry
// of the wrong form without a word, so one damaged entry never hides the others.
// Texts are taken exactly as written, neither trimmed nor required to be non-empty.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "core/persist/json.h"
#include "core/persist/json_record.h"
#include "core/persist/json_sequence.h"

namespace fotarium::core {

// An imported look.
struct LookTable {
  std::string id;
  std::string name;
  std::uint64_t size = 0;  // points per side of its 3D table
  double created_at = 0;   // "createdAt": ms since 1970-01-01 00:00 UTC of the import
  friend bool operator==(const LookTable&, const LookTable&) = default;
};

// A saved look or transition set of the video editor.
struct SavedStyle {
  std::string id;
  std::string name;
  std::string kind;  // "look" or "transitions" as the owner writes it
  Json value;        // null when absent
  friend bool operator==(const SavedStyle&, const SavedStyle&) = default;
};

struct SavedTextStyle {
  std::string id;
  std::string name;
  Json style;
  friend bool operator==(const SavedTextStyle&, const SavedTextStyle&) = default;
};

// A saved video edit template.
struct EditTemplate {
  std::string id;
  std::string name;
  Json edit;
  friend bool operator==(const EditTemplate&, const EditTemplate&) = default;
};

// One looks entry by the record conventions: id and name strings (required), size a
// whole number that is not negative, createdAt any number; or the array [id, name,
// size?, createdAt?].
JsonRead<LookTable> look_table_from_json(const Json& value);
JsonRead<LookTable> look_table_from_json(JsonView value);

// The readers of the lists. Each yields, step by step, the entries that read; looks
// whose id begins with "builtin:" are passed over, so the file never replaces a look
// built into the application. The entries must outlive the sequence.
LazySequence<LookTable> look_tables_from_json(std::span<const Json> entries);
LazySequence<SavedStyle> saved_styles_from_json(std::span<const Json> entries);
LazySequence<SavedTextStyle> saved_text_styles_from_json(std::span<const Json> entries);
// One template per file of the listing that reads as a JSON object with a string "id",
// a string "name" and an "edit" of any kind, in the listing's order; every file is
// tried, whatever its name.
LazySequence<EditTemplate> edit_templates_from_dir(std::vector<std::filesystem::path> listing);

}  // namespace fotarium::core
