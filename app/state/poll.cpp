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
  service_poll(state);
  cull_hints_poll(state);
  collect_file_date_results(state);
  first_poll_checks(state);
  sync_folder_watch(state);
  save_state(state, false);
}

void service_poll(AppState& state) {
  if (state.poll_hooks.service) state.poll_hooks.service(state);
}

void cull_hints_poll(AppState& state) {
  if (state.poll_hooks.cull_hints) state.poll_hooks.cull_hints(state);
}

}  // namespace fotarium::app
