// Sending files to a phone from the "Send to Phone" menu: the nearby search with its time
// window, the phones found nearby and on USB as the menu lists them, and carrying out the
// menu's choice. The phone drivers fill the lists; the menu only reads them.
#pragma once

#include <chrono>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "core/phone_send.h"

namespace fotarium::app {

struct AppState;

// How long the nearby search keeps going after the menu last asked for it.
inline constexpr std::chrono::seconds nearby_search_span{600};

// The phone lists shared between the window and the phone drivers.
struct PhoneSendShared {
  std::mutex mutex;  // guards the fields
  std::chrono::steady_clock::time_point search_until{};
  std::vector<core::NearbyPhone> nearby;
  std::vector<core::PhoneSummary> connected;
};
PhoneSendShared& phone_send_shared();

// Starts the nearby search, or keeps a running one going until `span` from `now`.
void look_for_nearby_phones(PhoneSendShared& shared, std::chrono::steady_clock::time_point now);
void look_for_nearby_phones();

struct NearbyPhoneList {
  std::vector<core::NearbyPhone> phones;
  bool searching = false;
};
NearbyPhoneList list_nearby_phones(PhoneSendShared& shared, std::chrono::steady_clock::time_point now);
NearbyPhoneList list_nearby_phones();
std::vector<core::PhoneSummary> list_connected_phones();

// What the phone drivers report.
void set_nearby_phones(PhoneSendShared& shared, std::vector<core::NearbyPhone> phones);
void set_connected_phones(PhoneSendShared& shared, std::vector<core::PhoneSummary> phones);

// Carries out the menu's choice for the files with these ids: "Choose Phone…" opens the
// sheet "phones-choose" with the ids; the other ways are refused with a notice until the
// transfers are there.
void perform_phone_send(AppState& state, const core::PhoneSendAction& action, std::span<const std::string> ids);

}  // namespace fotarium::app
