#include "core/phones.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fotarium::core {
namespace {

TEST(ImportedRecordsForDevice, HoldsEachImportedRecordOnce) {
  const ImportRecord photo{65537, "/DCIM/Camera/IMG_1.jpg", 2048, 1700000000};
  const ImportRecord same_photo_retimed{65537, "/DCIM/Camera/IMG_1.jpg", 2048, 1700000001};
  const ImportRecord same_photo_undated{65537, "/DCIM/Camera/IMG_1.jpg", 2048, std::nullopt};
  const ImportRecord other_storage{131073, "/DCIM/Camera/IMG_1.jpg", 2048, 1700000000};
  const ImportRecord other_case{65537, "/DCIM/Camera/img_1.jpg", 2048, 1700000000};
  ImportState state;
  state.devices["Google|Pixel 8|ABC123"] = {photo, same_photo_retimed, photo, same_photo_undated, other_storage,
                                            other_case, photo};
  state.devices["Apple|iPhone|"] = {other_storage};

  ImportRecordSet imported = imported_records_for_device(state.devices, "Google|Pixel 8|ABC123");
  EXPECT_EQ(imported.size(), 5u);
  for (const ImportRecord& record : state.devices["Google|Pixel 8|ABC123"]) EXPECT_TRUE(imported.contains(record));
  EXPECT_FALSE(imported.contains(ImportRecord{65537, "/DCIM/Camera/IMG_1.jpg", 2049, 1700000000}));
}

TEST(ImportedRecordsForDevice, IsEmptyForAPhoneNeverImportedFrom) {
  ImportState state;
  state.devices["Google|Pixel 8|ABC123"] = {{1, "/a.jpg", 1, 1}};
  EXPECT_TRUE(imported_records_for_device(state.devices, "Google|Pixel 9|ABC123").empty());
  // Identifiers match byte for byte.
  EXPECT_TRUE(imported_records_for_device(state.devices, "google|Pixel 8|ABC123").empty());
  EXPECT_TRUE(imported_records_for_device({}, "").empty());
}

std::vector<std::string> sorted_names(std::vector<PhoneEntry> entries) {
  std::stable_sort(entries.begin(), entries.end(), phone_entry_before);
  std::vector<std::string> names;
  for (const PhoneEntry& entry : entries) names.push_back(entry.name);
  return names;
}

TEST(PhoneEntryBefore, SortsFoldersFirstThenNamesIgnoringCase) {
  EXPECT_EQ(sorted_names({{"b.jpg", false}, {"DCIM", true}, {"A.jpg", false}, {"a.JPG", false}, {"Camera", true}}),
            (std::vector<std::string>{"Camera", "DCIM", "A.jpg", "a.JPG", "b.jpg"}));
  // Full Unicode lower-casing, then UTF-8 bytes: non-ASCII letters after ASCII ones,
  // and a prefix first.
  EXPECT_EQ(sorted_names({{"Éclair.jpg", false}, {"zebra.jpg", false}, {"ÉCLAIR.JPG", false}, {"éclair.jpg", false},
                          {"Ω.jpg", false}, {"ω", false}, {"a", false}, {"A", true}}),
            (std::vector<std::string>{"A", "a", "zebra.jpg", "Éclair.jpg", "ÉCLAIR.JPG", "éclair.jpg", "ω", "Ω.jpg"}));
}

TEST(PhoneEntryBefore, NeverPutsAnEntryBeforeAnEqualOne) {
  const PhoneEntry upper{"IMG.JPG", false};
  const PhoneEntry lower{"img.jpg", false};
  EXPECT_FALSE(phone_entry_before(upper, lower));
  EXPECT_FALSE(phone_entry_before(lower, upper));
  EXPECT_FALSE(phone_entry_before(upper, upper));
  EXPECT_TRUE(phone_entry_before({"zz", true}, {"a", false}));
  EXPECT_FALSE(phone_entry_before({"a", false}, {"zz", true}));
}

}  // namespace
}  // namespace fotarium::core
