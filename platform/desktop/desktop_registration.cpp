#include "platform/desktop/desktop_registration.h"

#include <errno.h>

#include <cstdlib>
#include <optional>

#include <fmt/format.h>

#include "core/persist/atomic_write.h"
#include "core/text/unicode.h"
#include "platform/desktop/run_program.h"

namespace fotarium::platform::desktop {

namespace {

constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";

// The string rules of the file: a backslash and the control characters as escapes.
std::string escaped_string(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

// Names what refused: the applications folder, or the desktop tool that did.
std::string failure(std::string_view what, int number) {
  return fmt::format("{} didn’t accept the registration (error {}).", what, number);
}

constexpr std::string_view kFolder = "The applications folder";

std::expected<void, std::string> run_tool(const std::vector<std::string>& argv) {
  auto run = run_program(argv);
  if (!run) return std::unexpected(failure(argv[0], run.error()));
  if (run->exit_status != 0) return std::unexpected(failure(argv[0], run->exit_status));
  return {};
}

std::optional<std::filesystem::path> applications_folder() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') {
    return std::filesystem::path(data) / "applications";
  }
  if (const char* home = std::getenv("HOME"); home && *home == '/') {
    return std::filesystem::path(home) / ".local/share/applications";
  }
  return std::nullopt;
}

}  // namespace

std::string desktop_exec_argument(std::string_view argument) {
  std::string quoted;
  bool reserved = argument.empty() || argument.find_first_of(kReserved) != std::string_view::npos;
  if (reserved) quoted += '"';
  for (char c : argument) {
    if (reserved && (c == '"' || c == '`' || c == '$' || c == '\\')) quoted += '\\';
    quoted += c;
    if (c == '%') quoted += '%';
  }
  if (reserved) quoted += '"';
  return escaped_string(quoted);
}

std::string desktop_entry_text(const DesktopEntry& entry) {
  std::string exec = desktop_exec_argument(entry.program.native());
  if (!entry.field_code.empty()) exec += " " + entry.field_code;
  std::string types;
  for (const std::string& type : entry.mime_types) types += type + ";";
  std::string text = fmt::format("[Desktop Entry]\nType=Application\nName={}\nExec={}\nTerminal=false\n",
                                 escaped_string(entry.name), exec);
  if (!types.empty()) text += "MimeType=" + types + "\n";
  return text;
}

std::expected<void, std::string> register_desktop_entry(const DesktopEntry& entry) {
  // The file is UTF-8 text: a program path that is not cannot be written into it.
  if (!core::is_valid_utf8(entry.program.native())) return std::unexpected(failure(kFolder, EILSEQ));
  std::optional<std::filesystem::path> folder = applications_folder();
  if (!folder) return std::unexpected(failure(kFolder, ENOENT));
  if (auto written = core::write_file_atomically(*folder / entry.id, desktop_entry_text(entry)); !written) {
    return std::unexpected(failure(kFolder, written.error().value()));
  }
  // The file types only offer the program; the user's default applications stay theirs.
  // Only the program's own link schemes are claimed.
  if (auto updated = run_tool({"update-desktop-database", folder->string()}); !updated) return updated;
  std::vector<std::string> argv{"xdg-mime", "default", entry.id};
  for (const std::string& type : entry.mime_types) {
    if (type.starts_with("x-scheme-handler/")) argv.push_back(type);
  }
  if (argv.size() == 3) return {};
  return run_tool(argv);
}

const std::vector<std::string>& file_type_mime_types() {
  static const std::vector<std::string> types{
      "image/jpeg",         "image/png",          "image/tiff",          "image/gif",
      "image/bmp",          "image/heic",         "image/heif",          "image/webp",
      "image/avif",         "image/x-adobe-dng",  "image/x-canon-cr2",   "image/x-canon-cr3",
      "image/x-nikon-nef",  "image/x-sony-arw",   "image/x-olympus-orf", "image/x-panasonic-rw2",
      "image/x-fuji-raf",   "video/mp4",          "video/quicktime",     "video/x-m4v",
      "video/x-msvideo",    "video/x-matroska",   "video/mp2t",          "video/3gpp",
      "video/x-ms-wmv",     "inode/directory",    "x-scheme-handler/velporas-fotarium"};
  return types;
}

DesktopEntry file_types_entry(const std::filesystem::path& program) {
  return {"velporas-fotarium.desktop", "Velporas Fotarium", program, "%U", file_type_mime_types()};
}

std::expected<void, std::string> register_file_types() {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::unexpected(failure("The running program’s file", error.value()));
  return register_desktop_entry(file_types_entry(program));
}

}  // namespace fotarium::platform::desktop
