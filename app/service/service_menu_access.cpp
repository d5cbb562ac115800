#include "app/service/service_menu_access.h"

#include <string>

#include "app/state/app_state.h"
#include "app/state/upload_jobs.h"
#include "core/service_site.h"

namespace fotarium::app {

ServiceMenuShared& service_menu_shared() {
  static ServiceMenuShared shared;
  return shared;
}

bool is_signed_in() {
  ServiceMenuShared& shared = service_menu_shared();
  std::lock_guard lock(shared.mutex);
  return shared.signed_in;
}

void set_signed_in(bool signed_in) {
  ServiceMenuShared& shared = service_menu_shared();
  std::lock_guard lock(shared.mutex);
  shared.signed_in = signed_in;
}

std::size_t count_pending_uploads() { return unfinished_upload_count(upload_engine_shared()); }

void open_pending_uploads_sheet(AppState& state) { state.sheet = named_sheet(std::string(pending_uploads_sheet_id)); }

void open_upload_sheet(AppState& state, std::optional<ExistingPageKind> kind) {
  if (!is_signed_in()) {
    state.sheet = named_sheet(std::string(sign_in_sheet_id));
    return;
  }
  {
    ServiceMenuShared& shared = service_menu_shared();
    std::lock_guard lock(shared.mutex);
    shared.upload_form_kind = kind;
  }
  run_file_tool(state, "Upload to " + std::string(core::service_site_name),
                OpenSheetTool{std::string(upload_sheet_id)});
}

}  // namespace fotarium::app
