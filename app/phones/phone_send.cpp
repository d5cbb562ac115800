#include "app/phones/phone_send.h"

#include <filesystem>
#include <system_error>

#include "app/state/app_state.h"
#include "app/state/view_cache.h"

namespace fotarium::app {

namespace {

// The files of these ids that are still plain files on disk, in order.
std::vector<std::filesystem::path> existing_files(AppState& state, std::span<const std::string> ids) {
  std::vector<std::filesystem::path> paths;
  for (const std::string& id : ids) {
    const core::MediaFile* file = current_project_file(state, id);
    if (!file) continue;
    std::filesystem::path path(file->path);
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) paths.push_back(std::move(path));
  }
  return paths;
}

std::string nearby_name(PhoneSendShared& shared, const std::string& endpoint_id) {
  std::lock_guard lock(shared.mutex);
  for (const core::NearbyPhone& phone : shared.nearby) {
    if (phone.endpoint_id == endpoint_id && !phone.device_name.empty()) return phone.device_name;
  }
  return "the phone";
}

void refuse(AppState& state, std::string title, std::string detail) {
  notice_post(state.activities, notice_error("phones", std::move(title), std::move(detail)));
}

}  // namespace

PhoneSendShared& phone_send_shared() {
  static PhoneSendShared shared;
  return shared;
}

void look_for_nearby_phones(PhoneSendShared& shared, std::chrono::steady_clock::time_point now) {
  std::lock_guard lock(shared.mutex);
  shared.search_until = now + nearby_search_span;
}

void look_for_nearby_phones() { look_for_nearby_phones(phone_send_shared(), std::chrono::steady_clock::now()); }

NearbyPhoneList list_nearby_phones(PhoneSendShared& shared, std::chrono::steady_clock::time_point now) {
  std::lock_guard lock(shared.mutex);
  return NearbyPhoneList{shared.nearby, now < shared.search_until};
}

NearbyPhoneList list_nearby_phones() { return list_nearby_phones(phone_send_shared(), std::chrono::steady_clock::now()); }

std::vector<core::PhoneSummary> list_connected_phones() {
  PhoneSendShared& shared = phone_send_shared();
  std::lock_guard lock(shared.mutex);
  return shared.connected;
}

void set_nearby_phones(PhoneSendShared& shared, std::vector<core::NearbyPhone> phones) {
  std::lock_guard lock(shared.mutex);
  shared.nearby = std::move(phones);
}

void set_connected_phones(PhoneSendShared& shared, std::vector<core::PhoneSummary> phones) {
  std::lock_guard lock(shared.mutex);
  shared.connected = std::move(phones);
}

void perform_phone_send(AppState& state, const core::PhoneSendAction& action, std::span<const std::string> ids) {
  namespace send = core::phone_send;
  if (std::holds_alternative<send::ChoosePhone>(action)) {
    state.sheet = named_sheet("phones-choose", std::vector<std::string>(ids.begin(), ids.end()));
    return;
  }
  std::vector<std::filesystem::path> files = existing_files(state, ids);
  if (const auto* nearby = std::get_if<send::SendNearby>(&action)) {
    if (files.empty()) return;
    refuse(state, "Sending to " + nearby_name(phone_send_shared(), nearby->endpoint_id),
           "Sending to phones nearby isn’t available in this version.");
    return;
  }
  if (std::holds_alternative<send::CopyToPhone>(action)) {
    refuse(state, "Send to Phone", "Copying to a phone on USB isn’t available in this version.");
    return;
  }
  if (!current_project(state)) {
    refuse(state, "Show QR Code", "Open a project first: received photos go into it.");
    return;
  }
  refuse(state, "Show QR Code", "The phone transfer page isn’t available in this version.");
}

}  // namespace fotarium::app
