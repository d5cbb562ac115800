#include "app/state/upload_options.h"

#include "app/state/app_state.h"
#include "app/state/saving.h"

namespace fotarium::app {

void set_upload_move_option(AppState& state, std::string_view kind, const core::TypeOptions& options) {
  core::store_upload_move_option(state.settings, kind, options);
  mark_settings_dirty(state);
}

}  // namespace fotarium::app
