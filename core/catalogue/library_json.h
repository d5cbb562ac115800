// library.json: the whole catalogue as one JSON text, its readers and its writer.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "core/catalogue/model.h"

namespace fotarium::core {

// The library in library.json's text (already decoded, byte-order marks allowed); only a
// text that is not one JSON document fails, with "{fault} at line {l} column {c}".
std::expected<Library, std::string> library_from_json(std::string text);

// What `library_from_json` reads of a text, and why a JSON text gave an empty library
// although it held something that may be the user's catalogue: its top value is no
// object, its "projects" is no list, or not one of its projects could be read. Such a
// file is set aside before anything is saved over it, as one that is not JSON is.
struct LibraryReading {
  Library library;
  std::optional<std::string> unread;  // the reason, in the words of the parser's faults
};
std::expected<LibraryReading, std::string> read_library_json(std::string text);
// The compact text of the library's version and non-temporary projects.
std::string library_to_json_text(const Library& library);
// Writes library.json atomically; refuses (file_exists) to write over the file the
// library came from while `keep_source_file` is set.
std::expected<void, std::error_code> library_write_json(const std::filesystem::path& path,
                                                        const Library& library);

}  // namespace fotarium::core
