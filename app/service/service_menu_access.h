// What the file context menu needs of the online service: whether the user is signed in,
// how many uploads are unfinished, and opening the pending uploads and the upload form with
// the kind of page the files go to. Sign-in itself and the service's sheets live with the
// service; they set and read what is here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>

namespace fotarium::app {

struct AppState;

// The kinds of existing page that files can be added to.
enum class ExistingPageKind : std::uint8_t { gallery, hobby_gallery, sight, event, velpora, travel_post, comment };

struct ServiceMenuShared {
  std::mutex mutex;  // guards the fields
  bool signed_in = false;
  // The kinds the account offers beyond galleries.
  bool offers_hobby_gallery = false, offers_sight = false, offers_event = false, offers_velpora = false,
       offers_travel_post = false;
  // What the upload form opens with: none for a new page, else the kind of existing page.
  std::optional<ExistingPageKind> upload_form_kind;
};
ServiceMenuShared& service_menu_shared();

// The service's sheets, opened as named sheets.
inline constexpr std::string_view pending_uploads_sheet_id = "velporas-pending";
inline constexpr std::string_view upload_sheet_id = "velporas-upload";
inline constexpr std::string_view sign_in_sheet_id = "velporas-sign-in";

bool is_signed_in();
void set_signed_in(bool signed_in);
// The uploads not finished yet.
std::size_t count_pending_uploads();
void open_pending_uploads_sheet(AppState& state);
// Signed in: the upload form for `kind` (none: a new page), then the question which files go
// (the marked or the selected ones), whose answer opens the upload sheet with them. Signed
// out: the sign-in prompt.
void open_upload_sheet(AppState& state, std::optional<ExistingPageKind> kind = std::nullopt);

}  // namespace fotarium::app
