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

std::string failure(int number) { return fmt::format("The system didn’t accept the registration (error {}).", number); }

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
  if (!core::is_valid_utf8(entry.program.native())) return std::unexpected(failure(EILSEQ));
  std::optional<std::filesystem::path> folder = applications_folder();
  if (!folder) return std::unexpected(failure(ENOENT));
  if (auto written = core::write_file_atomically(*folder / entry.id, desktop_entry_text(entry)); !written) {
    return std::unexpected(failure(written.error().value()));
  }
  if (entry.mime_types.empty()) return {};
  std::vector<std::string> argv{"xdg-mime", "default", entry.id};
  argv.insert(argv.end(), entry.mime_types.begin(), entry.mime_types.end());
  auto run = run_program(argv);
  if (!run) return std::unexpected(failure(run.error()));
  if (run->exit_status != 0) return std::unexpected(failure(run->exit_status));
  return {};
}

}  // namespace fotarium::platform::desktop
