// The Info section of the inspector for one selected file: the facts as labelled rows with
// the map button, the file's state on the online service, its virtual folders, the private
// information it holds, and the file with its folder and RAW partner.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/privacy/private_info.h"
#include "app/ui/widgets/labels.h"
#include "core/catalogue/model.h"

namespace fotarium::app {

struct AppState;

namespace privacy {

// One page of the service that shows the file.
struct UploadUse {
  std::string kind;   // the page kind as the service names it ("gallery", "velpora", …)
  std::string page_id;
  std::string title;
  std::string address;  // the page's web address; empty when it has none
  bool own_page = false;  // one of the signed-in account's pages
};

// What the upload history knows of a file.
struct UploadRecord {
  std::vector<UploadUse> uses;
  std::vector<std::string> media_ids;
  bool probable = false;     // only a file of the same name and size was found
  bool needs_place = false;  // the upload did not finish, or it is on no page
};

// What the section reaches of parts of the program that live elsewhere. The defaults stand
// for a program without them: nobody signed in, no upload history, no blur hints, no check
// of private information (the part is then left out).
class InspectorInfoHost {
 public:
  virtual ~InspectorInfoHost() = default;
  virtual bool signed_in(AppState& state);
  // The upload record of the file at this exact path.
  virtual std::optional<UploadRecord> uploaded_uses_of_file(const std::string& path);
  // The stored "deletesAt" of one media id.
  virtual std::optional<std::string> media_deletes_at(const std::string& media_id);
  virtual std::string service_domain();
  virtual bool blurry_hint(AppState& state, const core::MediaFile& file);
  // The store of private-information findings; none leaves the part out.
  virtual PrivateInfoStore* private_info();
  // The upload badge (1 uploaded, 2 probable, 3 needs a place) centred on `centre`.
  virtual void paint_upload_badge(const ui::kit::Painter& painter, ui::Vec2 centre, int kind);
  // "Manage" on one of the account's pages.
  virtual void manage_page(AppState& state, const UploadUse& use);
  // Opens a web address in the browser; only https addresses reach it.
  virtual void open_in_browser(const std::string& address);
  // The search page of the map service.
  virtual std::string map_service_address();
};

// The section for `file`; `colors` is the frame's palette.
void inspector_info(ui::Ui& ui, AppState& state, const ui::ThemeColors& colors, const core::MediaFile& file,
                    InspectorInfoHost& host);

// The rows of the section, shared with the viewer's information panel.
void info_row(ui::Ui& ui, const ui::ThemeColors& colors, std::string_view label, std::string_view value,
              const std::optional<std::string>& note);
void open_in_maps_row(ui::Ui& ui, double latitude, double longitude, InspectorInfoHost& host);
void upload_section_header(ui::Ui& ui, const UploadRecord& record, ui::Color text, InspectorInfoHost& host);
void upload_use_row(ui::Ui& ui, AppState& state, ui::Color color, const UploadUse& use, const ui::ThemeColors& colors,
                    std::string_view label, InspectorInfoHost& host);
void private_info_remove_row(ui::Ui& ui, AppState& state, const core::MediaFile& file);
void info_file_row(ui::Ui& ui, const ui::ThemeColors& colors, const core::MediaFile& file, std::string_view folder);
void info_partner_row(ui::Ui& ui, const ui::ThemeColors& colors, std::string_view name, std::uint64_t size);

}  // namespace privacy
}  // namespace fotarium::app
