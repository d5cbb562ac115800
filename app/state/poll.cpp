#include "app/state/poll.h"

#include "app/state/app_state.h"
#include "app/state/file_job_results.h"
#include "app/state/first_poll.h"
#include "app/state/metadata_results.h"
#include "app/state/state_dates.h"

namespace fotarium::app {

void poll_state(AppState& state) {
  state.threads.reap();
  start_queued_scans(state);
  drain_scan_results(state);
  collect_file_job_results(state);
  drain_metadata_results(state);
  apply_metadata_updates(state);
  request_metadata(state);
  activities_collect_finished(state.activities);
  collect_file_date_results(state);
  first_poll_checks(state);
  sync_folder_watch(state);
  save_state(state, false);
}

}  // namespace fotarium::app
