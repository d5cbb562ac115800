// The one modal sheet that is open: a value of the state that code replaces to open a
// sheet and sets to `None` to close it. What a sheet acts on travels in the value; the
// lists and requests are shared, so copying a value only counts references.
//
// Also the sheet memo: summaries a sheet derived from its inputs (the Trash sheet's total
// size, the places of the Copy or Move To sheet), kept while their inputs stay the same.
#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/state/file_targets.h"

namespace fotarium::app {

struct AppState;

// The settings view's tabs; a stored value outside them shows as General.
enum class SettingsTab : std::uint8_t { general = 0, library = 1, conversions = 2, phones = 3, about = 4 };

using SharedIds = std::shared_ptr<const std::vector<std::string>>;
using SharedTexts = std::shared_ptr<const std::vector<std::string>>;

namespace sheet {

struct None {};
struct Settings {
  std::uint8_t tab = 0;  // a `SettingsTab`
};
struct MakeReel {
  std::shared_ptr<const ViewContext> request;  // the project and where the photos come from
};
struct MakeSmaller {
  std::shared_ptr<const SendRequest> request;
};
struct TrashRejects {
  SharedIds ids;
};
struct TrashFiles {
  SharedIds ids;
};
struct Rename {
  std::string file_id;
};
struct Transfer {
  SharedIds ids;
  bool move = false;  // false copies
};
struct AddProject {};
struct RemoveProject {
  std::string project_id;
};
struct Dates {
  bool range = false;  // true for the custom range, false for the last days, weeks or months
};
struct Duplicates {};
// A sheet drawn by the feature its id names, with the texts it was opened with.
struct Named {
  std::string id;
  SharedTexts args;
};

}  // namespace sheet

using Sheet = std::variant<sheet::None, sheet::Settings, sheet::MakeReel, sheet::MakeSmaller, sheet::TrashRejects,
                           sheet::TrashFiles, sheet::Rename, sheet::Transfer, sheet::AddProject, sheet::RemoveProject,
                           sheet::Dates, sheet::Duplicates, sheet::Named>;

// --- Making and reading values ---------------------------------------------------------------

SharedIds shared_ids(std::vector<std::string> ids);
sheet::Named named_sheet(std::string id, std::vector<std::string> args = {});
SettingsTab settings_tab(const sheet::Settings& settings);

inline bool sheet_open(const Sheet& sheet) { return !std::holds_alternative<sheet::None>(sheet); }
// The open `Named` sheet when its id is this one, else none.
const sheet::Named* open_named_sheet(const Sheet& sheet, std::string_view id);
inline bool named_sheet_open(const Sheet& sheet, std::string_view id) { return open_named_sheet(sheet, id) != nullptr; }
// The first text the named sheet was opened with, or empty text.
std::string first_argument(const sheet::Named& named);
// The texts of the open `Named` sheet (empty when another sheet is open).
std::vector<std::string> named_arguments(const Sheet& sheet);
// The request of the open Make Smaller to Send sheet, else none.
const SendRequest* open_send_request(const Sheet& sheet);
// The ids a sheet acts on (trash, transfer, rename), in their order; none for the others.
std::vector<std::string> sheet_file_ids(const Sheet& sheet);

// The value as text: the alternative's name, then what it carries ("TrashFiles { files: 3 }",
// "Named { id: \"radius\", args: [] }"); the reports name a sheet by the text before its first
// blank, "(" or "{".
std::string sheet_text(const Sheet& sheet);
std::string sheet_name(const Sheet& sheet);
// The automation id of the sheet the value opens ("rename", "trash", "settings", a named
// sheet's own id); "" for `None`.
std::string sheet_id(const Sheet& sheet);

// --- The sheet memo ---------------------------------------------------------------------------

// What a memo entry was derived from: the sheet's input (its shared list and its length), the
// library's revision, the file-data revision and the upload-history generation, and whatever
// else the sheet records of its own.
struct SheetMemoStamp {
  const void* input = nullptr;
  std::size_t input_length = 0;
  std::uint64_t library_revision = 0;
  std::uint64_t file_data_revision = 0;
  std::uint64_t uploads_generation = 0;
  std::string extra;
  friend bool operator==(const SheetMemoStamp&, const SheetMemoStamp&) = default;
};

SheetMemoStamp sheet_memo_stamp(const AppState& state, const void* input = nullptr, std::size_t input_length = 0,
                                std::string extra = {});

class SheetMemo {
 public:
  // The value kept under the key, when it was derived from these inputs and is of this type.
  template <class T>
  std::shared_ptr<const T> find(std::string_view key, const SheetMemoStamp& stamp) const {
    auto entry = entries_.find(key);
    if (entry == entries_.end() || !(entry->second.stamp == stamp)) return nullptr;
    auto value = std::any_cast<std::shared_ptr<const T>>(&entry->second.value);
    return value ? *value : nullptr;
  }
  template <class T>
  std::shared_ptr<const T> put(std::string key, SheetMemoStamp stamp, std::shared_ptr<const T> value) {
    entries_.insert_or_assign(std::move(key), Entry{std::move(stamp), value});
    return value;
  }
  // The kept value, else `derive()`'s, which is kept in its place.
  template <class T, class Derive>
  std::shared_ptr<const T> get_or(std::string_view key, const SheetMemoStamp& stamp, Derive&& derive) {
    if (auto value = find<T>(key, stamp)) return value;
    return put<T>(std::string(key), stamp, std::make_shared<const T>(derive()));
  }
  void clear() { entries_.clear(); }
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    SheetMemoStamp stamp;
    std::any value;
  };
  std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace fotarium::app
