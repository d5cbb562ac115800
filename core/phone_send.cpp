#include "core/phone_send.h"

namespace fotarium::core {

namespace {

SendToPhoneEntry separator() {
  SendToPhoneEntry entry;
  entry.separator = true;
  return entry;
}

SendToPhoneEntry row(std::string label, std::optional<std::string> hint, std::optional<PhoneSendAction> action) {
  SendToPhoneEntry entry;
  entry.label = std::move(label);
  entry.hint = std::move(hint);
  entry.action = std::move(action);
  return entry;
}

// The menu speaks of phones as Android phones do, except where what is missing depends on
// the kind of phone: the package that reads it.
std::optional<std::string> usb_phone_hint(const PhoneSummary& phone) {
  bool no_driver = std::holds_alternative<PhoneState::NoDriver>(phone.state.value);
  return phone_state_hint(phone.state, no_driver && phone.is_iphone);
}

}  // namespace

std::vector<SendToPhoneEntry> build_send_to_phone_menu(const std::vector<NearbyPhone>& nearby,
                                                       const std::vector<PhoneSummary>& phones, bool searching) {
  std::vector<SendToPhoneEntry> entries;
  for (const NearbyPhone& phone : nearby) {
    entries.push_back(row(phone.device_name.empty() ? std::string("Android Phone") : phone.device_name,
                          "Send over Wi-Fi; the phone asks before it accepts",
                          phone_send::SendNearby{phone.endpoint_id}));
  }
  if (nearby.empty()) {
    entries.push_back(row(searching ? "Looking for Phones Nearby…" : "No Phones Nearby",
                          "Android phones appear while Quick Share is open on them (receive mode)", std::nullopt));
  }
  entries.push_back(separator());
  entries.push_back(
      row("Choose Phone…", "Pick a phone in a window that keeps looking for phones nearby", phone_send::ChoosePhone{}));
  bool section = false;
  for (const PhoneSummary& phone : phones) {
    if (phone.leave_out) continue;
    if (!section) entries.push_back(separator());
    section = true;
    SendToPhoneEntry entry = row("Copy to " + phone.display_name + " (USB)", std::nullopt, std::nullopt);
    if (std::holds_alternative<PhoneState::Ready>(phone.state.value)) {
      for (const char* folder : phone_copy_folders) {
        entry.children.push_back(row(folder, std::string("Copy into ") + folder + " on " + phone.display_name,
                                     phone_send::CopyToPhone{phone.device_id, folder}));
      }
    } else {
      entry.hint = usb_phone_hint(phone);
    }
    entries.push_back(std::move(entry));
  }
  entries.push_back(separator());
  entries.push_back(row("Show QR Code…", "An iPhone or Android phone scans it to download these files and send photos back",
                        phone_send::ShowQrCode{}));
  return entries;
}

}  // namespace fotarium::core
