#include "app/ui/menus/service_entries.h"

#include <vector>

#include "app/service/service_menu_access.h"
#include "app/state/app_state.h"
#include "app/ui/widgets/menus.h"
#include "core/service_site.h"

namespace fotarium::app::ui {

namespace {

struct ExistingPageRow {
  ExistingPageKind kind;
  const char* label;
};

// The kinds of page the account offers, in menu order; "Comment…" last when it applies.
std::vector<ExistingPageRow> existing_page_rows(ServiceMenuShared& shared, bool& comment) {
  std::lock_guard lock(shared.mutex);
  std::vector<ExistingPageRow> rows{{ExistingPageKind::gallery, "Gallery…"}};
  if (shared.offers_hobby_gallery) rows.push_back({ExistingPageKind::hobby_gallery, "Hobby Gallery…"});
  if (shared.offers_sight) rows.push_back({ExistingPageKind::sight, "Sight…"});
  if (shared.offers_event) rows.push_back({ExistingPageKind::event, "Event…"});
  if (shared.offers_velpora) rows.push_back({ExistingPageKind::velpora, "Velpora…"});
  if (shared.offers_travel_post) rows.push_back({ExistingPageKind::travel_post, "Travel Post…"});
  comment = shared.offers_velpora || shared.offers_sight;
  return rows;
}

bool upload_possible(AppState& state) { return !selected_files(state).empty() || !marked_files(state).empty(); }

}  // namespace

std::string pending_uploads_label(std::size_t pending) {
  if (pending == 0) return "Pending Uploads…";
  return "Pending Uploads (" + std::to_string(pending) + ")…";
}

std::string upload_to_label() { return "Upload to " + std::string(core::service_site_name) + "…"; }

void upload_menu_item(AppState& state, Ui& menu) {
  submenu_item(menu, no_icon, "Add to Existing", upload_possible(state), 200, [&](Ui& submenu) {
    bool comment = false;
    std::optional<ExistingPageKind> chosen;
    for (const ExistingPageRow& row : existing_page_rows(service_menu_shared(), comment)) {
      if (menu_item(submenu, no_icon, row.label, "", false, true, false).clicked && !chosen) chosen = row.kind;
    }
    if (comment) {
      menu_separator(submenu);
      Response r = menu_item(submenu, no_icon, "Comment…", "", false, true, false);
      submenu.ctx().tooltip(r, "A comment with these files on one of your velporas or sights");
      if (r.clicked && !chosen) chosen = ExistingPageKind::comment;
    }
    if (chosen) open_upload_sheet(state, chosen);
  });
}

void service_entries(AppState& state, Ui& menu) {
  if (is_signed_in() && menu_item(menu, 33, pending_uploads_label(count_pending_uploads()), "", false, true, false)
                            .clicked) {
    open_pending_uploads_sheet(state);
  }
  if (is_signed_in() && menu_item(menu, 33, upload_to_label(), "", false, true, false).clicked) {
    open_upload_sheet(state);
  }
  if (is_signed_in()) upload_menu_item(state, menu);
}

}  // namespace fotarium::app::ui
