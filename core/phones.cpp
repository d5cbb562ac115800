#include "core/phones.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <functional>

#include "core/scan/kinds.h"
#include "core/text/file_names.h"
#include "core/text/numbers.h"
#include "core/text/unicode.h"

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

// --- The import history's file -------------------------------------------------

std::string phone_import_file_name(std::string_view phone_id, std::string_view fallback) {
  std::string_view source = trim_white_space(phone_id).empty() ? fallback : phone_id;
  constexpr std::string_view extension = ".json";
  // Letters of other scripts stay, so 80 characters could pass Linux's 255 bytes.
  constexpr std::size_t max_stem_bytes = max_file_name_bytes - extension.size();
  std::string name;
  std::size_t index = 0;
  for (std::size_t count = 0; count < 80 && index < source.size(); ++count) {
    char32_t c = next_code_point(source, index);
    std::string piece;
    if (c == U'-' || is_alphanumeric(c)) {
      append_code_point(piece, c);
    } else {
      piece = "_";
    }
    if (name.size() + piece.size() > max_stem_bytes) break;
    name += piece;
  }
  return name + std::string(extension);
}

std::filesystem::path phone_imports_path(const std::filesystem::path& folder, std::string_view phone_id,
                                         std::string_view fallback) {
  return folder / "phone-imports" / phone_import_file_name(phone_id, fallback);
}

// --- A phone's state and the words for it --------------------------------------

namespace {

std::optional<std::string> busy_owner(const PhoneState::Busy& busy) {
  if (!busy.owner || trim_white_space(*busy.owner).empty()) return std::nullopt;
  return busy.owner;
}

std::string busy_text(const PhoneState::Busy& busy) {
  std::optional<std::string> owner = busy_owner(busy);
  return owner ? *owner + " is using the phone" : std::string("Another app is using the phone");
}

}  // namespace

std::string phone_display_name(std::string_view first, std::string_view second, std::string_view third,
                               bool is_iphone) {
  for (std::string_view name : {first, second, third}) {
    std::string_view trimmed = trim_white_space(name);
    if (!trimmed.empty()) return std::string(trimmed);
  }
  return is_iphone ? "iPhone" : "Android phone";
}

std::optional<std::string> phone_connect_help(const PhoneState& state, bool is_iphone) {
  struct Help {
    bool is_iphone;
    std::optional<std::string> operator()(const PhoneState::Ready&) const { return std::nullopt; }
    std::optional<std::string> operator()(const PhoneState::Locked&) const {
      if (is_iphone) {
        return "Unlock the iPhone. If it asks whether to trust this computer, tap Trust and enter its passcode.";
      }
      return "Unlock the phone. If it shows “Use USB for”, choose File transfer (on some phones: swipe down and "
             "tap the USB notification).";
    }
    std::optional<std::string> operator()(const PhoneState::NotTrusted&) const {
      return "Unlock the iPhone and tap Trust when it asks whether to trust this computer, then enter its "
             "passcode.";
    }
    std::optional<std::string> operator()(const PhoneState::NoDriver&) const {
      // What reads such phones on Linux is a Debian package, named as the user
      // installs it.
      if (is_iphone) {
        return "Linux needs usbmuxd to read an iPhone: install the package usbmuxd (with libimobiledevice6), "
               "then unplug the iPhone and plug it in again.";
      }
      return "Linux needs MTP support to read this phone: install the package libmtp-runtime (with libmtp9), "
             "then unplug the phone and plug it in again.";
    }
    std::optional<std::string> operator()(const PhoneState::Busy& busy) const {
      return busy_text(busy) + ". Close it, then try again.";
    }
    std::optional<std::string> operator()(const PhoneState::Failed& failed) const { return failed.message; }
  };
  return std::visit(Help{is_iphone}, state.value);
}

std::optional<std::string> phone_state_hint(const PhoneState& state, bool is_iphone) {
  struct Hint {
    bool is_iphone;
    std::optional<std::string> operator()(const PhoneState::Ready&) const { return std::nullopt; }
    std::optional<std::string> operator()(const PhoneState::Locked&) const {
      return is_iphone ? "Unlock the iPhone to import" : "Unlock it and choose File transfer";
    }
    std::optional<std::string> operator()(const PhoneState::NotTrusted&) const { return "Unlock it and tap Trust"; }
    std::optional<std::string> operator()(const PhoneState::NoDriver&) const {
      return is_iphone ? "Needs usbmuxd (Debian package)" : "Needs libmtp-runtime (Debian package)";
    }
    std::optional<std::string> operator()(const PhoneState::Busy& busy) const { return busy_text(busy); }
    std::optional<std::string> operator()(const PhoneState::Failed&) const { return "Can’t be read now"; }
  };
  return std::visit(Hint{is_iphone}, state.value);
}

// --- A phone's folders and files ------------------------------------------------

namespace {

// Calls `visit` with each non-empty component of a "/"-separated path, in order; stops
// and answers true as soon as `visit` does.
template <class Visit>
bool any_path_component(std::string_view path, Visit visit) {
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view component = path.substr(start, end - start);
    if (!component.empty() && visit(component)) return true;
    start = end + 1;
  }
  return false;
}

std::size_t count_videos(const std::vector<PhoneItem>& items) {
  return static_cast<std::size_t>(std::count_if(items.begin(), items.end(), device_entry_is_video));
}

}  // namespace

std::vector<PhoneCrumb> phone_breadcrumbs(std::string_view root_label, std::string_view folder_path) {
  std::vector<PhoneCrumb> crumbs{{std::string(root_label), "/"}};
  std::string path;
  any_path_component(folder_path, [&](std::string_view component) {
    path += '/';
    path += component;
    crumbs.push_back({std::string(component), path});
    return false;
  });
  return crumbs;
}

std::string phone_items_title(const std::vector<PhoneItem>& items) {
  std::size_t videos = count_videos(items);
  if (videos == 0) return items.size() == 1 ? "Photo" : "Photos";
  if (videos == items.size()) return videos == 1 ? "Video" : "Videos";
  return "Photos and Videos";
}

std::string count_phone_items_by_kind(const std::vector<PhoneItem>& items) {
  std::size_t videos = count_videos(items);
  if (videos == 0) return format_count(items.size(), "photo");
  if (videos == items.size()) return format_count(items.size(), "video");
  return format_integer_grouped(static_cast<std::int64_t>(items.size())) + " photos and videos";
}

bool is_importable_phone_item(const PhoneItem& item) {
  if (!device_entry_is_photo_or_video(item)) return false;
  // Android keeps deleted files and files still being written under these prefixes.
  if (item.name.starts_with(".trashed-") || item.name.starts_with(".pending-")) return false;
  // Hidden folders hold thumbnails and caches, not the user's pictures.
  return !any_path_component(item.path, [](std::string_view component) { return component.front() == '.'; });
}

namespace {

constexpr std::uint32_t fnv1a_offset_basis = 2166136261u;
constexpr std::uint32_t fnv1a_prime = 16777619u;

std::optional<std::uint32_t> hex_u32(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    value = value * 16 + digit;
    // Leading zeros are allowed, so the value, not the digit count, must fit.
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

std::uint32_t wpd_storage_id(std::string_view object_id) {
  if (!object_id.empty() && (object_id.front() == 's' || object_id.front() == 'S')) {
    std::string_view digits = object_id.substr(1);
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (std::optional<std::uint32_t> number = hex_u32(digits)) return *number;
  }
  std::uint32_t hash = fnv1a_offset_basis;
  for (char c : object_id) {
    hash ^= static_cast<unsigned char>(c);
    hash *= fnv1a_prime;
  }
  return hash;
}

// --- Files a phone sends through the transfer page ------------------------------

namespace {

// Room kept in a cleaned name for the "_" of a reserved name and the longest extension
// added (".heic"), so the saved name stays within Linux's 255 bytes.
constexpr std::size_t received_name_bytes = max_file_name_bytes - 1 - 5;

constexpr std::uint64_t max_offered_files = 1000;
constexpr std::uint64_t max_offered_file_size = 17'179'869'184;   // 16 GiB
constexpr std::uint64_t max_offered_total_size = 68'719'476'736;  // 64 GiB

struct MimeExtension {
  std::string_view type;
  std::string_view extension;
};

constexpr MimeExtension mime_extensions[] = {
    {"image/jpeg", ".jpg"}, {"image/png", ".png"},  {"image/gif", ".gif"},  {"image/heic", ".heic"},
    {"image/heif", ".heic"}, {"image/webp", ".webp"}, {"video/mp4", ".mp4"}, {"video/quicktime", ".mov"},
};

// The device names Windows reserves whatever the extension, with the digit 0 and the
// superscript digits it also treats as devices.
constexpr std::array<std::string_view, 30> received_reserved_names = {
    "CON",  "PRN",  "AUX",  "NUL",  "COM0", "COM1", "COM2", "COM3", "COM4", "COM5",
    "COM6", "COM7", "COM8", "COM9", "LPT0", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5",
    "LPT6", "LPT7", "LPT8", "LPT9", "COM¹", "COM²", "COM³", "LPT¹", "LPT²", "LPT³"};

bool is_received_reserved_name(std::string_view name) {
  std::string stem = to_upper_ascii(name.substr(0, name.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  return std::find(received_reserved_names.begin(), received_reserved_names.end(), stem) !=
         received_reserved_names.end();
}

}  // namespace

std::string received_file_name(std::string_view offered_name, std::string_view mime_type) {
  std::size_t separator = offered_name.find_last_of("/\\");
  std::string_view last_part =
      separator == std::string_view::npos ? offered_name : offered_name.substr(separator + 1);
  std::string name = sanitize_file_name(last_part, 120, received_name_bytes);
  // A leading full stop would hide the file.
  name.erase(0, name.find_first_not_of('.'));
  if (name.empty()) name = mime_type.starts_with("video/") ? "video" : "photo";
  if (name.find('.') == std::string::npos) {
    for (const MimeExtension& known : mime_extensions) {
      if (known.type == mime_type) name += known.extension;
    }
  }
  if (is_received_reserved_name(name)) name.insert(0, "_");
  return name;
}

std::expected<std::vector<WebOfferItem>, std::string> check_web_offer(const std::vector<WebOfferItem>& items) {
  if (items.empty()) return std::unexpected("Nothing to send.");
  if (items.size() > max_offered_files) return std::unexpected("At most 1000 files at a time.");
  std::uint64_t total = 0;
  for (const WebOfferItem& item : items) {
    if (item.size > max_offered_file_size) return std::unexpected("A file is larger than 16 GB.");
    // At most 1000 sizes of at most 16 GiB each: the sum cannot overflow.
    total += item.size;
  }
  if (total > max_offered_total_size) return std::unexpected("These files are larger than 64 GB together.");
  std::vector<WebOfferItem> safe;
  safe.reserve(items.size());
  for (const WebOfferItem& item : items) {
    safe.push_back({received_file_name(item.name, item.type), item.size, item.type});
  }
  return safe;
}

// --- The address phones reach this computer at ------------------------------------

namespace {

// Words in the names of adapters that phones on the user's network cannot reach:
// virtual switches, containers, VPNs and overlays, Bluetooth.
constexpr std::array<std::string_view, 12> virtual_adapter_words = {
    "vethernet", "virtualbox", "vmware", "hyper-v", "wsl", "docker",
    "loopback", "bluetooth", "tailscale", "zerotier", "vpn", "tap-"};

std::optional<std::uint32_t> private_range_score(std::string_view address) {
  std::array<unsigned char, 4> bytes{};
  if (inet_pton(AF_INET, std::string(address).c_str(), bytes.data()) != 1) return std::nullopt;
  if (bytes[0] == 192 && bytes[1] == 168) return 0;
  if (bytes[0] == 10) return 1;
  if (bytes[0] == 172 && bytes[1] >= 16 && bytes[1] <= 31) return 2;
  return std::nullopt;
}

}  // namespace

std::optional<LanCandidate> score_lan_address(std::string_view adapter_name, std::string_view address) {
  std::optional<std::uint32_t> score = private_range_score(address);
  if (!score) return std::nullopt;
  std::string lower_name = to_lower_ascii(adapter_name);
  if (std::any_of(virtual_adapter_words.begin(), virtual_adapter_words.end(),
                  [&](std::string_view word) { return lower_name.find(word) != std::string::npos; })) {
    *score += 10;
  }
  return LanCandidate{*score, std::string(address)};
}

std::optional<std::string> best_lan_address(const std::vector<LanAdapter>& adapters) {
  std::optional<LanCandidate> best;
  for (const LanAdapter& adapter : adapters) {
    std::optional<LanCandidate> candidate = score_lan_address(adapter.name, adapter.address);
    if (candidate && (!best || candidate->score < best->score)) best = std::move(candidate);
  }
  if (!best) return std::nullopt;
  return best->address;
}

}  // namespace fotarium::core
