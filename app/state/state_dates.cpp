#include "app/state/state_dates.h"

#include "app/filedates/dates_jobs.h"
#include "app/state/app_state.h"
#include "app/state/view_cache.h"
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

void set_dates_to_capture_time(AppState& state, std::span<const std::string> file_ids) {
  std::shared_ptr<const ViewFiles> view = current_view_files(state);
  const core::RawPartners no_partners;
  const core::RawPartners& partners = view ? view->evaluation.raw_pairs : no_partners;
  std::vector<DateItem> items =
      collect_date_items(file_ids, partners, [&](const std::string& id) { return current_project_file(state, id); });
  if (items.empty()) return;
  start_set_dates_job(std::move(items), state.repaint);
}

void collect_file_date_results(AppState& state) {
  StateDatesTarget target(state);
  for (const DatesResult& result : take_finished_date_results()) apply_dates_result(target, result);
}

}  // namespace fotarium::app
