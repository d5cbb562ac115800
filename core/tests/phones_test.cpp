#include "core/phones.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/text/file_names.h"
#include "core/text/unicode.h"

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

std::string repeat(std::string_view piece, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += piece;
  return text;
}

TEST(PhoneImportFileName, KeepsLettersDigitsAndHyphensOfTheIdOrTheFallback) {
  struct Case {
    std::string phone_id;
    std::string fallback;
    std::string expected;
  };
  const Case cases[] = {
      {"", "Ann’s iPhone", "Ann_s_iPhone.json"},
      {"TEST-self", "usb#1", "TEST-self.json"},
      {"ab:c/d e", "x", "ab_c_d_e.json"},
      // A blank id gives way to the fallback, whose "#" becomes "_" and "_" stays.
      {" \t ", "usb#vid_18d1", "usb_vid_18d1.json"},
      {repeat("a", 100), "x", repeat("a", 80) + ".json"},
      {"Иван-телефон 電話１２", "x", "Иван-телефон_電話１２.json"},
      {"..", "x", "__.json"},
      {" Pixel ", "x", "_Pixel_.json"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(phone_import_file_name(test.phone_id, test.fallback), test.expected) << test.phone_id;
  }
}

TEST(PhoneImportFileName, StaysWithin255BytesForWideLetters) {
  // 80 letters of four bytes each would be 325 bytes with ".json".
  std::string name = phone_import_file_name(repeat("𠀀", 100), "x");
  EXPECT_EQ(name, repeat("𠀀", 62) + ".json");
  EXPECT_LE(name.size(), max_file_name_bytes);
  // Three-byte letters fit whole: 240 bytes and ".json".
  EXPECT_EQ(phone_import_file_name(repeat("電", 100), "x"), repeat("電", 80) + ".json");
}

TEST(PhoneImportsPath, LiesInThePhoneImportsFolder) {
  EXPECT_EQ(phone_imports_path("/home/ann/.local/share/Velporas Fotarium", "R58M1234", "usb-1"),
            std::filesystem::path("/home/ann/.local/share/Velporas Fotarium/phone-imports/R58M1234.json"));
  EXPECT_EQ(phone_imports_path("/data", "  ", "usb/1"), std::filesystem::path("/data/phone-imports/usb_1.json"));
}

TEST(PhoneDisplayName, TakesTheFirstNameThatIsNotBlank) {
  EXPECT_EQ(phone_display_name(" Ann’s Pixel ", "Pixel 8", "Google", false), "Ann’s Pixel");
  EXPECT_EQ(phone_display_name("", " \t", "\u00A0iPhone 15\u00A0", true), "iPhone 15");
  EXPECT_EQ(phone_display_name("", " ", "", true), "iPhone");
  EXPECT_EQ(phone_display_name("", " ", "", false), "Android phone");
}

struct StateCase {
  PhoneState state;
  bool is_iphone;
  std::optional<std::string> help;
  std::optional<std::string> hint;
};

TEST(PhoneStateWords, NameWhatToDoAboutAPhoneThatIsNotReady) {
  const std::string android_locked =
      "Unlock the phone. If it shows “Use USB for”, choose File transfer (on some phones: swipe down and tap the "
      "USB notification).";
  const std::string trust =
      "Unlock the iPhone and tap Trust when it asks whether to trust this computer, then enter its passcode.";
  const std::string iphone_driver =
      "Linux needs usbmuxd to read an iPhone: install the package usbmuxd (with libimobiledevice6), then unplug the "
      "iPhone and plug it in again.";
  const std::string mtp_driver =
      "Linux needs MTP support to read this phone: install the package libmtp-runtime (with libmtp9), then unplug "
      "the phone and plug it in again.";
  const StateCase cases[] = {
      {{PhoneState::Ready{}}, true, std::nullopt, std::nullopt},
      {{PhoneState::Ready{}}, false, std::nullopt, std::nullopt},
      {{PhoneState::Locked{}},
       true,
       "Unlock the iPhone. If it asks whether to trust this computer, tap Trust and enter its passcode.",
       "Unlock the iPhone to import"},
      {{PhoneState::Locked{}}, false, android_locked, "Unlock it and choose File transfer"},
      {{PhoneState::NotTrusted{}}, true, trust, "Unlock it and tap Trust"},
      {{PhoneState::NotTrusted{}}, false, trust, "Unlock it and tap Trust"},
      {{PhoneState::NoDriver{}}, true, iphone_driver, "Needs usbmuxd (Debian package)"},
      {{PhoneState::NoDriver{}}, false, mtp_driver, "Needs libmtp-runtime (Debian package)"},
      {{PhoneState::Busy{"Shotwell"}},
       false,
       "Shotwell is using the phone. Close it, then try again.",
       "Shotwell is using the phone"},
      {{PhoneState::Busy{"  "}},
       true,
       "Another app is using the phone. Close it, then try again.",
       "Another app is using the phone"},
      {{PhoneState::Busy{std::nullopt}},
       false,
       "Another app is using the phone. Close it, then try again.",
       "Another app is using the phone"},
      {{PhoneState::Failed{"The phone stopped answering."}},
       true,
       "The phone stopped answering.",
       "Can’t be read now"},
  };
  for (const StateCase& test : cases) {
    EXPECT_EQ(phone_connect_help(test.state, test.is_iphone), test.help) << test.state.value.index();
    EXPECT_EQ(phone_state_hint(test.state, test.is_iphone), test.hint) << test.state.value.index();
  }
}

TEST(PhoneBreadcrumbs, GiveOneCrumbPerFolderBelowTheRoot) {
  EXPECT_EQ(phone_breadcrumbs("Phone", "DCIM//Camera/"),
            (std::vector<PhoneCrumb>{{"Phone", "/"}, {"DCIM", "/DCIM"}, {"Camera", "/DCIM/Camera"}}));
  EXPECT_EQ(phone_breadcrumbs("Internal storage", "/Pictures/Screenshots"),
            (std::vector<PhoneCrumb>{{"Internal storage", "/"},
                                     {"Pictures", "/Pictures"},
                                     {"Screenshots", "/Pictures/Screenshots"}}));
  EXPECT_EQ(phone_breadcrumbs("Phone", ""), (std::vector<PhoneCrumb>{{"Phone", "/"}}));
  EXPECT_EQ(phone_breadcrumbs("Phone", "//"), (std::vector<PhoneCrumb>{{"Phone", "/"}}));
}

PhoneItem file_item(std::string path) {
  PhoneItem item;
  item.path = path;
  item.name = path.substr(path.rfind('/') + 1);
  return item;
}

PhoneItem folder_item(std::string path) {
  PhoneItem item = file_item(std::move(path));
  item.is_folder = true;
  return item;
}

TEST(PhoneItemsByKind, TitleAndCountFollowThePhotosAndVideos) {
  struct Case {
    std::vector<PhoneItem> items;
    std::string title;
    std::string count;
  };
  const PhoneItem photo = file_item("/DCIM/Camera/IMG_1.JPG");
  const PhoneItem video = file_item("/DCIM/Camera/VID_1.mp4");
  const PhoneItem song = file_item("/Music/song.mp3");
  // A folder named like a video is still counted as a photo.
  const PhoneItem folder = folder_item("/DCIM/Trip.mov");
  const Case cases[] = {
      {{}, "Photos", "0 photos"},
      {{photo}, "Photo", "1 photo"},
      {{song}, "Photo", "1 photo"},
      {{folder}, "Photo", "1 photo"},
      {{photo, song}, "Photos", "2 photos"},
      {{video}, "Video", "1 video"},
      {{video, video}, "Videos", "2 videos"},
      {{video, photo}, "Photos and Videos", "2 photos and videos"},
      {{folder, video}, "Photos and Videos", "2 photos and videos"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(phone_items_title(test.items), test.title) << test.count;
    EXPECT_EQ(count_phone_items_by_kind(test.items), test.count) << test.title;
  }
  std::vector<PhoneItem> many(1203, photo);
  EXPECT_EQ(count_phone_items_by_kind(many), "1,203 photos");
  many.push_back(video);
  EXPECT_EQ(count_phone_items_by_kind(many), "1,204 photos and videos");
  EXPECT_EQ(count_phone_items_by_kind(std::vector<PhoneItem>(12, video)), "12 videos");
}

TEST(IsImportablePhoneItem, TakesPhotosAndVideosOutsideHiddenFolders) {
  struct Case {
    PhoneItem item;
    bool importable;
  };
  const Case cases[] = {
      {file_item("/DCIM/Camera/clip.mp4"), true},
      {file_item("/DCIM/Camera/IMG_1.HEIC"), true},
      {file_item("DCIM/Camera/IMG_1.dng"), true},
      {file_item("/DCIM/.thumbnails/IMG_1.jpg"), false},
      {file_item("/.hidden/DCIM/IMG_1.jpg"), false},
      {file_item("/DCIM/Camera/.trashed-1700000000-IMG_2.jpg"), false},
      {file_item("/DCIM/Camera/.pending-1700000000-VID_2.mp4"), false},
      {file_item("/DCIM/Camera/.IMG_3.jpg"), false},
      {file_item("/Music/song.mp3"), false},
      {file_item("/Documents/notes.pdf"), false},
      {file_item("/DCIM/Camera/README"), false},
      {folder_item("/DCIM/Camera.jpg"), false},
      // Only components that begin with "." hide; one that has a "." inside does not.
      {file_item("/DCIM/Trip.2024/IMG_1.jpg"), true},
      {file_item("//DCIM///IMG_1.jpg"), true},
  };
  for (const Case& test : cases) EXPECT_EQ(is_importable_phone_item(test.item), test.importable) << test.item.path;
}

TEST(WpdStorageId, ReadsHexadecimalStorageIdsAndHashesTheRest) {
  struct Case {
    std::string id;
    std::uint32_t number;
  };
  // The hashes are 32-bit FNV-1a of the id's bytes, worked out apart from this code
  // ("a" and "foobar" are the published test values).
  const Case cases[] = {
      {"s10001", 65537},
      {"S000000001", 1},
      {"s+10001", 65537},
      {"sFFFFFFFF", 0xFFFFFFFFu},
      {"sdeadBEEF", 0xDEADBEEFu},
      {"s00000000000000010", 16},
      {"", 2166136261u},
      {"a", 0xE40C292Cu},
      {"foobar", 0xBF9CF968u},
      {"s", 4127999362u},
      {"S", 3591115554u},
      {"s+", 4266764555u},
      {"s-1", 412855716u},
      {"sG", 441570591u},
      {"s100000000", 3242634665u},
      {"s 1", 2356940949u},
      {"s++1", 1029146243u},
      {"+1", 417078017u},
  };
  for (const Case& test : cases) EXPECT_EQ(wpd_storage_id(test.id), test.number) << test.id;
}

TEST(ReceivedFileName, MakesAnOfferedNameSafeToSave) {
  struct Case {
    std::string offered;
    std::string type;
    std::string expected;
  };
  const Case cases[] = {
      {"DCIM/Camera/IMG_0001.HEIC", "image/heic", "IMG_0001.HEIC"},
      {"C:\\Users\\Ann\\IMG_2.jpg", "image/jpeg", "IMG_2.jpg"},
      {".....", "video/mp4", "video.mp4"},
      {".....", "image/png", "photo.png"},
      {".....", "application/octet-stream", "photo"},
      {"..", "", "photo"},
      {"DCIM/", "image/jpeg", "photo.jpg"},
      {"DCIM/", "video/", "video"},
      {"", "video", "photo"},
      {".hidden", "image/jpeg", "hidden.jpg"},
      {"IMG_5", "image/heif", "IMG_5.heic"},
      {"IMG_5", "image/webp", "IMG_5.webp"},
      {"IMG_5", "image/gif", "IMG_5.gif"},
      {"clip", "video/quicktime", "clip.mov"},
      {"IMG_5", "image/HEIC", "IMG_5"},
      {"IMG_5", "image/jpeg; charset=x", "IMG_5"},
      {"a:b*c?.jpg", "image/jpeg", "a-b-c-.jpg"},
      {"  trip photo .  ", "image/png", "trip photo.png"},
      {"con", "image/jpeg", "_con.jpg"},
      {"Aux.txt", "text/plain", "_Aux.txt"},
      {"com5.jpg", "image/jpeg", "_com5.jpg"},
      {"nul.tar.gz", "", "_nul.tar.gz"},
      {"COM0.png", "image/png", "_COM0.png"},
      {"lpt¹.png", "image/png", "_lpt¹.png"},
      {"prn .jpg", "image/jpeg", "_prn .jpg"},
      {"console.jpg", "image/jpeg", "console.jpg"},
      {"COM10.jpg", "image/jpeg", "COM10.jpg"},
      {repeat("x", 300), "image/jpeg", repeat("x", 120) + ".jpg"},
  };
  for (const Case& test : cases) EXPECT_EQ(received_file_name(test.offered, test.type), test.expected) << test.offered;
}

TEST(ReceivedFileName, StaysWithin255BytesWithAPrefixAndAnExtension) {
  for (std::string_view piece : {"é", "€", "😀", "a"}) {
    for (std::string_view type : {"image/heic", "image/jpeg", ""}) {
      for (std::string_view start : {"", "con.", "con"}) {
        std::string name = received_file_name(std::string(start) + repeat(piece, 130), type);
        EXPECT_LE(name.size(), max_file_name_bytes) << piece << type << start;
        EXPECT_TRUE(is_valid_utf8(name)) << piece << type << start;
        // A name made for saving passes the check of names the user types.
        EXPECT_TRUE(validate_file_name(name).has_value()) << name;
      }
    }
  }
  EXPECT_EQ(received_file_name(repeat("€", 100), "image/heic"), repeat("€", 83) + ".heic");
}

WebOfferItem offered(std::string name, std::uint64_t size, std::string type = "image/jpeg") {
  return {std::move(name), size, std::move(type)};
}

constexpr std::uint64_t gib = 1024ull * 1024 * 1024;

TEST(CheckWebOffer, RefusesByCountSizeAndTotalInThatOrder) {
  EXPECT_EQ(check_web_offer({}).error(), "Nothing to send.");
  EXPECT_EQ(check_web_offer(std::vector<WebOfferItem>(1001, offered("a.jpg", 1))).error(),
            "At most 1000 files at a time.");
  // The count is tested before the sizes.
  EXPECT_EQ(check_web_offer(std::vector<WebOfferItem>(1001, offered("a.jpg", 17 * gib))).error(),
            "At most 1000 files at a time.");
  EXPECT_TRUE(check_web_offer(std::vector<WebOfferItem>(1000, offered("a.jpg", 1))).has_value());
  EXPECT_EQ(check_web_offer({offered("a.jpg", 1), offered("b.mov", 16 * gib + 1, "video/quicktime")}).error(),
            "A file is larger than 16 GB.");
  EXPECT_TRUE(check_web_offer({offered("b.mov", 16 * gib, "video/quicktime")}).has_value());
  // 1000 files of exactly 16 GiB pass the count and the file size and fail on the total.
  EXPECT_EQ(check_web_offer(std::vector<WebOfferItem>(1000, offered("a.mov", 16 * gib))).error(),
            "These files are larger than 64 GB together.");
  EXPECT_TRUE(check_web_offer(std::vector<WebOfferItem>(4, offered("a.mov", 16 * gib))).has_value());
  EXPECT_EQ(check_web_offer({offered("a", 64 * gib), offered("b", 1)}).error(), "A file is larger than 16 GB.");
  std::vector<WebOfferItem> just_over(4, offered("a.mov", 16 * gib));
  just_over.push_back(offered("b.jpg", 1));
  EXPECT_EQ(check_web_offer(just_over).error(), "These files are larger than 64 GB together.");
}

TEST(CheckWebOffer, GivesEveryItemItsSafeNameInOrder) {
  std::expected<std::vector<WebOfferItem>, std::string> checked = check_web_offer(
      {offered("DCIM/IMG_1", 10, "image/jpeg"), offered("../../.bashrc", 0, ""), offered("aux", 7, "video/mp4")});
  ASSERT_TRUE(checked.has_value());
  EXPECT_EQ(*checked, (std::vector<WebOfferItem>{offered("IMG_1.jpg", 10, "image/jpeg"), offered("bashrc", 0, ""),
                                                 offered("_aux.mp4", 7, "video/mp4")}));
}

TEST(ScoreLanAddress, PrefersRealAdaptersOnHomeNetworks) {
  struct Case {
    std::string name;
    std::string address;
    std::optional<std::uint32_t> score;
  };
  const Case cases[] = {
      {"Wi-Fi", "192.168.1.20", 0},
      {"Ethernet", "10.0.0.5", 1},
      {"eth0", "172.16.0.1", 2},
      {"eth0", "172.31.255.1", 2},
      {"eth0", "172.15.0.1", std::nullopt},
      {"eth0", "172.32.0.1", std::nullopt},
      {"vEthernet (WSL)", "172.24.80.1", 12},
      {"Tailscale", "100.101.102.103", std::nullopt},
      {"VMware Network Adapter VMnet8", "192.168.56.1", 10},
      {"OpenVPN TAP-Windows6", "10.8.0.2", 11},
      {"docker0", "172.17.0.1", 12},
      {"wlan0", "169.254.3.4", std::nullopt},
      {"lo", "127.0.0.1", std::nullopt},
      {"wlan0", "8.8.8.8", std::nullopt},
      {"wlan0", "192.169.0.1", std::nullopt},
      {"wlan0", "fe80::1", std::nullopt},
      {"wlan0", "fd00::1", std::nullopt},
      {"wlan0", "::ffff:192.168.1.2", std::nullopt},
      {"wlan0", "192.168.1", std::nullopt},
      {"wlan0", "192.168.1.256", std::nullopt},
      {"wlan0", " 192.168.1.2", std::nullopt},
      {"wlan0", "", std::nullopt},
  };
  for (const Case& test : cases) {
    std::optional<LanCandidate> candidate = score_lan_address(test.name, test.address);
    if (!test.score) {
      EXPECT_FALSE(candidate.has_value()) << test.name << " " << test.address;
      continue;
    }
    ASSERT_TRUE(candidate.has_value()) << test.name << " " << test.address;
    EXPECT_EQ(*candidate, (LanCandidate{*test.score, test.address}));
  }
}

TEST(BestLanAddress, TakesTheLowestScoreAndTheEarlierOnATie) {
  EXPECT_EQ(best_lan_address({{"vEthernet (WSL)", "192.168.1.5"}, {"Ethernet", "10.0.0.7"}}), "10.0.0.7");
  EXPECT_EQ(best_lan_address({{"Wi-Fi", "10.0.0.7"}, {"Ethernet", "10.1.1.1"}}), "10.0.0.7");
  EXPECT_EQ(best_lan_address({{"Ethernet", "172.20.0.4"}, {"Wi-Fi", "fe80::2"}, {"Wi-Fi", "192.168.0.9"}}),
            "192.168.0.9");
  // A virtual switch is used when it holds the only private address.
  EXPECT_EQ(best_lan_address({{"lo", "127.0.0.1"}, {"vEthernet (Default Switch)", "172.29.0.1"}}), "172.29.0.1");
  EXPECT_EQ(best_lan_address({{"lo", "127.0.0.1"}, {"wlan0", "fe80::1"}}), std::nullopt);
  EXPECT_EQ(best_lan_address({}), std::nullopt);
}

}  // namespace
}  // namespace fotarium::core
