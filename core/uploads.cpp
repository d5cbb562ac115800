#include "core/uploads.h"

namespace fotarium::core {

std::optional<MoveAfterTarget> move_after_destination(const TypeOptions& options, bool creating) {
  if (!options.move_after) return std::nullopt;
  if (creating || !options.only_when_creating) return options.move_after;
  return std::nullopt;
}

}  // namespace fotarium::core
