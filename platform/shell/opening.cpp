#include "platform/shell/opening.h"

#include <gio/gio.h>

#include <array>
#include <memory>

#include "core/text/unicode.h"
#include "platform/shell/absolute_path.h"
#include "platform/shell/shell_thread.h"

namespace fotarium::platform::shell {

namespace {

struct GObjectUnref {
  void operator()(void* object) const { g_object_unref(object); }
};
struct GFree {
  void operator()(void* memory) const { g_free(memory); }
};

// The content types whose default handler would run what the file holds. Scripts of every
// language are kinds of application/x-executable in the shared MIME database.
constexpr std::array<const char*, 4> kProgramTypes = {
    "application/x-executable",
    "application/x-sharedlib",  // how the database names most executables built today
    "application/x-desktop",
    "application/x-ms-dos-executable",
};

bool is_program(const char* content_type, std::uint32_t mode) {
  for (const char* type : kProgramTypes) {
    if (g_content_type_is_a(content_type, type)) return true;
  }
  // A text that may be run is a script whatever its name says.
  return (mode & 0111) != 0 && g_content_type_is_a(content_type, "text/plain");
}

// The file:// URI of a folder or of a regular file that is not a program; none otherwise.
std::optional<std::string> file_uri_to_open(const std::filesystem::path& path) {
  std::unique_ptr<GFile, GObjectUnref> file(g_file_new_for_path(path.c_str()));
  std::unique_ptr<GFileInfo, GObjectUnref> info(
      g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_TYPE "," G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE
                        "," G_FILE_ATTRIBUTE_UNIX_MODE,
                        G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
  if (!info) return std::nullopt;
  switch (g_file_info_get_file_type(info.get())) {
    case G_FILE_TYPE_DIRECTORY:
      break;
    case G_FILE_TYPE_REGULAR: {
      const char* content_type = g_file_info_get_content_type(info.get());
      std::uint32_t mode = g_file_info_get_attribute_uint32(info.get(), G_FILE_ATTRIBUTE_UNIX_MODE);
      if (!content_type || is_program(content_type, mode)) return std::nullopt;
      break;
    }
    default:
      // Pipes, sockets and devices have nothing an application could show.
      return std::nullopt;
  }
  std::unique_ptr<char, GFree> uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  if (!uri) return std::nullopt;
  return std::string(uri.get());
}

}  // namespace

std::optional<std::string> checked_link(std::string_view text) {
  std::string_view link = core::trim_white_space(text);
  if (link.empty()) return std::nullopt;
  std::string lower = core::to_lower_ascii(link);
  bool passes = (lower.size() >= 8 && lower.starts_with("https://")) ||
                (lower.size() >= 7 && (lower.starts_with("http://") || lower.starts_with("mailto:")));
  if (!passes) return std::nullopt;
  return std::string(link);
}

std::optional<std::string> uri_to_open(std::string_view text) {
  std::string owned(text);
  if (owned.starts_with('/')) return file_uri_to_open(owned);
  const char* scheme = g_uri_peek_scheme(owned.c_str());
  if (scheme && std::string_view(scheme) == "file") {
    std::unique_ptr<char, GFree> path(g_filename_from_uri(owned.c_str(), nullptr, nullptr));
    if (!path) return std::nullopt;
    return file_uri_to_open(path.get());
  }
  return checked_link(owned);
}

void open_link(std::string_view text) {
  if (std::optional<std::string> link = checked_link(text)) shell_open(*link);
}

void shell_open(std::string_view text) {
  start_shell_thread([text = std::string(text)] {
    std::optional<std::string> uri = uri_to_open(text);
    if (!uri) return;
    g_app_info_launch_default_for_uri(uri->c_str(), nullptr, nullptr);
  });
}

void open_with_default_app(const std::filesystem::path& path) {
  if (path.empty()) return;
  auto absolute = absolute_path(path);
  shell_open(absolute ? absolute->native() : path.native());
}

}  // namespace fotarium::platform::shell
