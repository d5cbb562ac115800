// Records of the online service's uploads that the catalogue layer fills in.
#pragma once

#include <optional>
#include <string>

namespace fotarium::core {

// One place where an uploaded asset is used: a gallery or another page of the service.
struct HistoryUse {
  std::string kind;
  std::string id;
  std::string title;  // empty when the service gave none
  std::optional<std::string> url;
};

}  // namespace fotarium::core
