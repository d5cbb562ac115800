#include "app/photos_commands.h"

#include <array>

#include "core/text/unicode.h"
#include "platform/desktop/pictures_dir.h"

namespace fotarium::app {

namespace {

bool white_space_at(std::string_view text, std::size_t index, std::size_t& length) {
  unsigned char first = static_cast<unsigned char>(text[index]);
  length = 1;
  if (first < 0x80) return core::is_white_space(first);
  // A character beyond ASCII counts when it is whole, valid UTF-8; bytes of a name that is
  // not UTF-8 are part of the path.
  std::size_t size = first >= 0xf0 ? 4 : first >= 0xe0 ? 3 : first >= 0xc0 ? 2 : 1;
  if (size == 1 || index + size > text.size() || !core::is_valid_utf8(text.substr(index, size))) return false;
  std::size_t at = index;
  char32_t code_point = core::next_code_point(text, at);
  length = size;
  return core::is_white_space(code_point);
}

PhotosCommandResult photos_pictures(const PhotosCommandContext& context, std::string_view) {
  std::optional<std::filesystem::path> pictures = platform::desktop::pictures_dir();
  *context.out << "automation: pictures " << (pictures ? pictures->string() : "none (set FOTARIUM_PICTURES_DIR)")
               << "\n";
  return {};
}

PhotosCommandResult photos_copy_to_pictures(const PhotosCommandContext& context, std::string_view) {
  auto target = copy_to_pictures(context.project_files, context.selected_ids, context.start_copy);
  if (!target) return std::unexpected(target.error());
  *context.out << "automation: copying into " << target->string() << "\n";
  return {};
}

PhotosCommandResult photos_import(const PhotosCommandContext& context, std::string_view argument) {
  if (!platform::desktop::pictures_dir()) return std::unexpected("set FOTARIUM_PICTURES_DIR");
  std::vector<std::string> paths = import_paths(argument);
  if (!context.shown_folder) return std::unexpected("Open a project first.");
  *context.out << "automation: importing " << paths.size() << " file(s) into " << context.shown_folder->string()
               << "\n";
  context.start_copy(std::move(paths), *context.shown_folder);
  return {};
}

constexpr std::array<PhotosCommand, 3> kCommands = {{
    {"photos-pictures", "photos-pictures", photos_pictures},
    {"photos-copy-to-pictures", "photos-copy-to-pictures", photos_copy_to_pictures},
    {"photos-import", "photos-import <path> [<path>…] (no spaces)", photos_import},
}};

}  // namespace

std::span<const PhotosCommand> photos_commands() { return kCommands; }

std::vector<std::string> import_paths(std::string_view argument) {
  std::vector<std::string> paths;
  std::string current;
  for (std::size_t index = 0; index < argument.size();) {
    std::size_t length = 1;
    if (white_space_at(argument, index, length)) {
      if (!current.empty()) paths.push_back(std::move(current));
      current.clear();
    } else {
      current.append(argument.substr(index, length));
    }
    index += length;
  }
  if (!current.empty()) paths.push_back(std::move(current));
  return paths;
}

}  // namespace fotarium::app
