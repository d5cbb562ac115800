// A few chosen file ids, looked up for every file of a project. Most files are ruled out
// by the last byte of their id, so that a project of many files hashes few of them.
#pragma once

#include <bitset>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace fotarium::core {

class ChosenIds {
 public:
  explicit ChosenIds(const std::vector<std::string>& ids) : ids_(ids.begin(), ids.end()) {
    for (const std::string& id : ids) {
      if (id.empty()) has_empty_ = true;
      else last_bytes_.set(static_cast<unsigned char>(id.back()));
    }
  }

  bool contains(std::string_view id) const {
    if (id.empty()) return has_empty_;
    return last_bytes_.test(static_cast<unsigned char>(id.back())) && ids_.contains(id);
  }

 private:
  std::unordered_set<std::string_view> ids_;
  std::bitset<256> last_bytes_;
  bool has_empty_ = false;
};

}  // namespace fotarium::core
