// What the "Send to Phone" menu offers: the phones found nearby, the phones on USB and the
// ways to reach any phone, as a list of entries with their labels, hints and actions. The
// list is worked out from the phone lists alone, so it is the same wherever it is drawn.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/phones.h"

namespace fotarium::core {

// A phone seen by the nearby search.
struct NearbyPhone {
  std::string endpoint_id;
  std::string device_name;  // may be empty
  friend bool operator==(const NearbyPhone&, const NearbyPhone&) = default;
};

// A phone on USB, as far as the menu needs it.
struct PhoneSummary {
  PhoneState state;
  std::string device_id;
  std::string display_name;
  bool is_iphone = false;
  bool leave_out = false;  // not offered for sending
  friend bool operator==(const PhoneSummary&, const PhoneSummary&) = default;
};

namespace phone_send {
struct SendNearby {
  std::string endpoint_id;
  friend bool operator==(const SendNearby&, const SendNearby&) = default;
};
struct CopyToPhone {
  std::string device_id;
  std::string folder;  // "Download", "DCIM", "Pictures" or "Movies"
  friend bool operator==(const CopyToPhone&, const CopyToPhone&) = default;
};
struct ChoosePhone {
  friend bool operator==(ChoosePhone, ChoosePhone) = default;
};
struct ShowQrCode {
  friend bool operator==(ShowQrCode, ShowQrCode) = default;
};
}  // namespace phone_send

using PhoneSendAction =
    std::variant<phone_send::SendNearby, phone_send::CopyToPhone, phone_send::ChoosePhone, phone_send::ShowQrCode>;

// One entry: a separator, a nested menu (children), a row with an action, or a row
// without one (drawn disabled, with its hint under it).
struct SendToPhoneEntry {
  std::string label;
  std::vector<SendToPhoneEntry> children;
  std::optional<std::string> hint;
  std::optional<PhoneSendAction> action;
  bool separator = false;
  friend bool operator==(const SendToPhoneEntry&, const SendToPhoneEntry&) = default;
};

// The folders of a phone on USB that files can be copied into, in menu order.
inline constexpr const char* phone_copy_folders[] = {"Download", "DCIM", "Pictures", "Movies"};

// The entries in menu order: the nearby phones (or a row saying there are none), "Choose
// Phone…", the USB phones not left out, "Show QR Code…".
std::vector<SendToPhoneEntry> build_send_to_phone_menu(const std::vector<NearbyPhone>& nearby,
                                                       const std::vector<PhoneSummary>& phones, bool searching);

}  // namespace fotarium::core
