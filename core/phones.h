// What the phone import remembers of a phone and lists of it: the import history's
// records, and the entries of a phone's file listing with their order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace fotarium::core {

// One file imported from a phone. Two records name the same import when all four
// fields are equal.
struct ImportRecord {
  std::uint32_t storage_id = 0;
  std::string path;
  std::uint64_t size = 0;
  std::optional<std::int64_t> mtime;

  friend bool operator==(const ImportRecord&, const ImportRecord&) = default;
};

struct ImportRecordHash {
  std::size_t operator()(const ImportRecord& record) const;
};

using ImportRecordSet = std::unordered_set<ImportRecord, ImportRecordHash>;

// The phone import history: each phone's identifier (byte order) to the records of
// the files imported from it, in the order they were imported.
struct ImportState {
  std::map<std::string, std::vector<ImportRecord>> devices;
};

// One entry of a phone's file listing. Folders are listed but never imported.
struct PhoneEntry {
  std::string name;
  bool is_folder = false;
};

// The records of the files already imported from the phone `device_id`, repeated
// records once; empty for a phone the history does not know.
ImportRecordSet imported_records_for_device(const std::map<std::string, std::vector<ImportRecord>>& devices,
                                            std::string_view device_id);

// The order of a phone's listing: folders first, then names compared after full
// Unicode lower-casing, byte by byte. Names equal that way are not ordered, so a
// stable sort keeps them as the phone listed them.
bool phone_entry_before(const PhoneEntry& a, const PhoneEntry& b);

}  // namespace fotarium::core
