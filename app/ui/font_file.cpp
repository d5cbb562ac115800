#include "app/ui/font_file.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace fotarium::app::ui {

namespace {

std::optional<std::vector<std::uint8_t>> read_whole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<FoundFont> find_font_file(const std::filesystem::path& system_fonts,
                                        const std::filesystem::path& user_fonts,
                                        std::span<const std::string> candidates) {
  for (const std::string& name : candidates) {
    for (const auto* folder : {&system_fonts, &user_fonts}) {
      if (folder->empty()) continue;
      std::error_code ec;
      if (!std::filesystem::is_regular_file(*folder / name, ec)) continue;
      if (auto bytes = read_whole(*folder / name)) return FoundFont{name, std::move(*bytes)};
    }
  }
  return std::nullopt;
}

}  // namespace fotarium::app::ui
