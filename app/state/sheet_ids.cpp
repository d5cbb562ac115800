#include "app/state/sheet_ids.h"

namespace fotarium::app {

std::string sheet_text(std::string_view kind, std::string_view detail) {
  if (detail.empty()) return std::string(kind);
  return std::string(kind) + " { " + std::string(detail) + " }";
}

std::string sheet_kind(const std::optional<std::string>& sheet) {
  if (!sheet) return "None";
  return sheet->substr(0, sheet->find_first_of("{ ("));
}

}  // namespace fotarium::app
