#include "core/phones.h"

#include <functional>

#include "core/unicode.h"

namespace fotarium::core {

namespace {

void mix_into(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9E3779B97F4A7C15ULL + (seed << 6) + (seed >> 2);
}

}  // namespace

std::size_t ImportRecordHash::operator()(const ImportRecord& record) const {
  std::size_t seed = std::hash<std::string>{}(record.path);
  mix_into(seed, std::hash<std::uint32_t>{}(record.storage_id));
  mix_into(seed, std::hash<std::uint64_t>{}(record.size));
  mix_into(seed, record.mtime ? std::hash<std::int64_t>{}(*record.mtime) : 0x5A5A5A5AULL);
  return seed;
}

ImportRecordSet imported_records_for_device(const std::map<std::string, std::vector<ImportRecord>>& devices,
                                            std::string_view device_id) {
  auto found = devices.find(std::string(device_id));
  if (found == devices.end()) return {};
  return ImportRecordSet(found->second.begin(), found->second.end());
}

bool phone_entry_before(const PhoneEntry& a, const PhoneEntry& b) {
  if (a.is_folder != b.is_folder) return a.is_folder;
  return to_lower_full(a.name) < to_lower_full(b.name);
}

}  // namespace fotarium::core
