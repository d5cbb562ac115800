#include "core/text/file_names.h"

#include <algorithm>
#include <array>
#include <optional>

#include "core/scan/kinds.h"
#include "core/text/unicode.h"

namespace fotarium::core {

namespace {

// The characters Windows refuses in a name, in the order the message lists them.
constexpr std::string_view forbidden_characters = "<>:\"/\\|?*";

constexpr std::array<std::string_view, 22> reserved_device_names = {
    "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};

std::string forbidden_character_message(char found) {
  std::string message = "A name can’t contain ";
  message += found;
  message += ". These characters aren’t allowed:";
  for (char c : forbidden_characters) {
    message += ' ';
    message += c;
  }
  return message;
}

// Windows opens the device, not a file, for these names whatever follows the first ".",
// so "aux.tar.gz" and "Nul .jpg" are devices too.
std::optional<std::string> reserved_device_name(std::string_view name) {
  std::string stem = to_upper_ascii(trim_white_space_end(name.substr(0, name.find('.'))));
  if (std::find(reserved_device_names.begin(), reserved_device_names.end(), stem) == reserved_device_names.end()) {
    return std::nullopt;
  }
  return stem;
}

bool starts_with_white_space(std::string_view text) {
  std::size_t index = 0;
  return !text.empty() && is_white_space(next_code_point(text, index));
}

// Step 1 of the cleaning: every character mapped on its own.
std::string map_name_characters(std::string_view text) {
  std::string mapped;
  mapped.reserve(text.size());
  for (std::size_t index = 0; index < text.size();) {
    char32_t c = next_code_point(text, index);
    if (c == U'\t' || c == U'\n' || c == U'\r') {
      mapped += ' ';
    } else if (c < 0x20 || (c < 0x80 && forbidden_characters.find(static_cast<char>(c)) != std::string_view::npos)) {
      mapped += '-';
    } else {
      append_code_point(mapped, c);
    }
  }
  return mapped;
}

std::string_view first_characters(std::string_view text, std::size_t max_chars) {
  std::size_t index = 0;
  for (std::size_t count = 0; count < max_chars && index < text.size(); ++count) next_code_point(text, index);
  return text.substr(0, index);
}

}  // namespace

std::expected<std::string, std::string> validate_file_name(std::string_view name) {
  if (trim_white_space(name).empty()) return std::unexpected("Enter a name.");
  if (starts_with_white_space(name)) return std::unexpected("A name can’t start with a space.");
  if (name.back() == ' ' || name.back() == '.') {
    return std::unexpected("A name can’t end with a space or a full stop.");
  }
  std::size_t forbidden = name.find_first_of(forbidden_characters);
  if (forbidden != std::string_view::npos) return std::unexpected(forbidden_character_message(name[forbidden]));
  if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
    return std::unexpected("A name can’t contain control characters.");
  }
  if (std::optional<std::string> device = reserved_device_name(name)) {
    return std::unexpected(*device + " is reserved by Windows. Choose another name.");
  }
  if (utf16_unit_count(name) > 255) return std::unexpected("Choose a name of up to 255 characters.");
  // Every name within 255 UTF-16 units that is still too long for Linux is made of
  // characters of two or three bytes; a count of characters would mislead here.
  if (name.size() > max_file_name_bytes) return std::unexpected("Choose a shorter name.");
  return std::string(name);
}

bool extensions_differ(std::string_view old_name, std::string_view new_name) {
  return file_extension_lower(old_name) != file_extension_lower(new_name);
}

std::string sanitize_file_name(std::string_view text, std::size_t max_chars, std::size_t max_bytes) {
  std::string mapped = map_name_characters(text);
  std::string_view cleaned = trim_white_space(mapped);
  cleaned = first_characters(cleaned, max_chars);
  cleaned = utf8_prefix_within(cleaned, std::min(max_bytes, max_file_name_bytes));
  cleaned = trim_white_space(cleaned);
  // Windows drops trailing blanks and full stops itself, so a name ending in them would
  // not be the name the file gets; this also leaves nothing of "." and "..".
  while (!cleaned.empty() && (cleaned.back() == ' ' || cleaned.back() == '.')) cleaned.remove_suffix(1);
  return std::string(cleaned);
}

}  // namespace fotarium::core
