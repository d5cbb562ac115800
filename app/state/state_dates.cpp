#include "app/state/state_dates.h"

#include "app/filedates/dates_jobs.h"
#include "app/state/app_state.h"
#include "core/catalogue/library.h"

namespace fotarium::app {

void StateDatesTarget::set_file_modified(const std::string& path, double modified) {
  core::set_modified_by_path(state_.library, path, modified);
}

void StateDatesTarget::forget_metadata(const std::string& path) { metadata_cache_forget(state_.metadata, path); }

void StateDatesTarget::library_changed() { state_.library_dirty_since = std::chrono::steady_clock::now(); }

void StateDatesTarget::push_undo(const std::string& label, FileDatesChange change) {
  app::push_undo(state_, label, std::move(change));
}

void StateDatesTarget::post_notice(DatesNotice notice) {
  notice_post(state_.activities, notice.error ? notice_error(std::move(notice.key), std::move(notice.title),
                                                             std::move(notice.detail))
                                              : notice_info(std::move(notice.key), std::move(notice.title),
                                                            std::move(notice.detail)));
}

void collect_file_date_results(AppState& state) {
  StateDatesTarget target(state);
  for (const DatesResult& result : take_finished_date_results()) apply_dates_result(target, result);
}

}  // namespace fotarium::app
