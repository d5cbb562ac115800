// What the phone features know of a phone and of what it offers: the import history's
// records and file name, the entries of a phone's file listing with their order, kinds
// and crumbs, the words shown for a phone that is not ready, and the checks of files a
// phone sends through the transfer page with the network address it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>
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
  // From the storage's root, "/" between components and first: "/DCIM/Camera/IMG_1.jpg".
  // Empty where only the name matters, so a name and a folder flag alone still make one.
  std::string path{};
};
// The phone import's name for the same record.
using PhoneItem = PhoneEntry;

// The records of the files already imported from the phone `device_id`, repeated
// records once; empty for a phone the history does not know.
ImportRecordSet imported_records_for_device(const std::map<std::string, std::vector<ImportRecord>>& devices,
                                            std::string_view device_id);

// The order of a phone's listing: folders first, then names compared after full
// Unicode lower-casing, byte by byte. Names equal that way are not ordered, so a
// stable sort keeps them as the phone listed them.
bool phone_entry_before(const PhoneEntry& a, const PhoneEntry& b);

// --- The import history's file -------------------------------------------------

// The history file's name: the phone id, or the fallback when the id is blank, of which
// the first 80 characters are kept with every one that is neither a letter nor a digit
// (any script) nor "-" made "_", and ".json" after them. Kept within 255 bytes.
std::string phone_import_file_name(std::string_view phone_id, std::string_view fallback);

// Where a phone's import history lies: `folder`/phone-imports/ and the name above.
std::filesystem::path phone_imports_path(const std::filesystem::path& folder, std::string_view phone_id,
                                         std::string_view fallback);

// --- A phone's state and the words for it --------------------------------------

// The state of a connected phone, which is also why a phone could not be opened.
struct PhoneState {
  // Opened, and at least one storage listed.
  struct Ready {
    friend bool operator==(Ready, Ready) = default;
  };
  // Refused access, not ready, or no storage shown: locked, or not in file-transfer mode.
  struct Locked {
    friend bool operator==(Locked, Locked) = default;
  };
  // An iPhone that has not been told to trust this computer.
  struct NotTrusted {
    friend bool operator==(NotTrusted, NotTrusted) = default;
  };
  // On USB, but what reads such phones is not installed.
  struct NoDriver {
    friend bool operator==(NoDriver, NoDriver) = default;
  };
  // Another program holds the phone; its shown name when it was found.
  struct Busy {
    std::optional<std::string> owner;
    friend bool operator==(const Busy&, const Busy&) = default;
  };
  // Opening or listing failed otherwise; the error as the user reads it.
  struct Failed {
    std::string message;
    friend bool operator==(const Failed&, const Failed&) = default;
  };

  std::variant<Ready, Locked, NotTrusted, NoDriver, Busy, Failed> value;

  friend bool operator==(const PhoneState&, const PhoneState&) = default;
};

// The first of the three names that is not blank, trimmed; "iPhone" or "Android phone"
// when all are.
std::string phone_display_name(std::string_view first, std::string_view second, std::string_view third,
                               bool is_iphone);

// What the user can do about a phone that is not ready, for the phones pane and its
// sheets; none for a ready phone.
std::optional<std::string> phone_connect_help(const PhoneState& state, bool is_iphone);

// The short hint beside a phone's name; none for a ready phone.
std::optional<std::string> phone_state_hint(const PhoneState& state, bool is_iphone);

// --- A phone's folders and files ------------------------------------------------

struct PhoneCrumb {
  std::string label;
  std::string path;
  friend bool operator==(const PhoneCrumb&, const PhoneCrumb&) = default;
};

// The crumbs from the root ("/", under `root_label`) down to the folder: one per
// non-empty component, each with the path "/" and the components so far.
std::vector<PhoneCrumb> phone_breadcrumbs(std::string_view root_label, std::string_view folder_path);

// "Photo", "Photos", "Video", "Videos" or "Photos and Videos" for a set of phone items;
// everything that is not a video, folders included, counts as a photo.
std::string phone_items_title(const std::vector<PhoneItem>& items);

// The items counted the same way: "1 photo", "12 videos", "1,204 photos and videos".
std::string count_phone_items_by_kind(const std::vector<PhoneItem>& items);

// Whether an import should take the item: a photo or a video by its name, not a file the
// phone keeps in its trash or is still writing (".trashed-", ".pending-"), and nothing
// on its path hidden.
bool is_importable_phone_item(const PhoneItem& item);

// The number of a phone storage from its object id: the hexadecimal number of ids such
// as "s10001" (0x10001), else the 32-bit FNV-1a hash of the id's bytes.
std::uint32_t wpd_storage_id(std::string_view object_id);

// --- Files a phone sends through the transfer page ------------------------------

// One file a phone offers to send.
struct WebOfferItem {
  std::string name;
  std::uint64_t size = 0;
  std::string type;  // MIME type, as the phone sent it
  friend bool operator==(const WebOfferItem&, const WebOfferItem&) = default;
};

// The name to save a file a phone sent under: the last part of the offered name after
// "/" or "\", cleaned (`sanitize_file_name`, 120 characters), without leading full
// stops, "video" or "photo" when nothing is left, an extension from the MIME type when
// it has none, and "_" in front of a reserved device name. Never empty; within 255
// bytes, and never "." or "..".
std::string received_file_name(std::string_view offered_name, std::string_view mime_type);

// The offered files with the names they will be saved under, in order; or why the
// offer is refused: no files, more than 1000, one above 16 GiB, above 64 GiB together.
std::expected<std::vector<WebOfferItem>, std::string> check_web_offer(const std::vector<WebOfferItem>& items);

// --- The address phones reach this computer at ------------------------------------

// One address of one network adapter of this computer.
struct LanAdapter {
  std::string name;
  std::string address;  // IPv4 dotted quad or IPv6 text
};

struct LanCandidate {
  std::uint32_t score = 0;  // lower is better
  std::string address;
  friend bool operator==(const LanCandidate&, const LanCandidate&) = default;
};

// How well a phone on the same network reaches this address: only private IPv4
// addresses are candidates, 192.168/16 (0) before 10/8 (1) before 172.16/12 (2), and 10
// more when the adapter's name marks a virtual, VPN or similar adapter.
std::optional<LanCandidate> score_lan_address(std::string_view adapter_name, std::string_view address);

// The address with the lowest score, the earlier adapter on a tie; none when no adapter
// has a private IPv4 address.
std::optional<std::string> best_lan_address(const std::vector<LanAdapter>& adapters);

}  // namespace fotarium::core
