// Records of the online service's uploads that the catalogue layer fills in or reads, and
// where the uploaded files move afterwards.
#pragma once

#include <optional>
#include <string>

#include "core/aftermove.h"

namespace fotarium::core {

// One place where an uploaded asset is used: a gallery or another page of the service.
struct HistoryUse {
  std::string kind;
  std::string id;
  std::string title;  // empty when the service gave none
  std::optional<std::string> url;
};

// The after-upload options of one kind of page: where the uploaded files move, if
// anywhere, and whether only an upload that creates a new page moves them.
struct TypeOptions {
  std::optional<MoveAfterTarget> move_after;  // "moveAfter"
  bool only_when_creating = false;            // "onlyWhenCreating"
  friend bool operator==(const TypeOptions&, const TypeOptions&) = default;
};

// Where the files of an upload move afterwards: the options' target, unless the options
// move only for a new page and this upload goes to an existing one. None without a target.
std::optional<MoveAfterTarget> move_after_destination(const TypeOptions& options, bool creating);

}  // namespace fotarium::core
