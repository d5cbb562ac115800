// The search for a font file by name in the system's and the user's font folders.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace fotarium::app::ui {

struct FoundFont {
  std::string name;
  std::vector<std::uint8_t> bytes;
};
// The first candidate readable in the system folder, else in the user's folder (a candidate is
// looked for in both before the next one); none when no candidate can be read.
std::optional<FoundFont> find_font_file(const std::filesystem::path& system_fonts, const std::filesystem::path& user_fonts,
                                        std::span<const std::string> candidates);

}  // namespace fotarium::app::ui
