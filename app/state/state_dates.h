// "Set Dates to Capture Time" on the application state: step 10 of the poll applies the
// finished runs' results, and undo puts recorded times back, both through this target.
#pragma once

#include <span>
#include <string>

#include "app/filedates/apply_dates.h"

namespace fotarium::app {

struct AppState;

class StateDatesTarget final : public DatesTarget {
 public:
  explicit StateDatesTarget(AppState& state) : state_(state) {}
  void set_file_modified(const std::string& path, double modified) override;
  void forget_metadata(const std::string& path) override;
  void library_changed() override;
  void push_undo(const std::string& label, FileDatesChange change) override;
  void post_notice(DatesNotice notice) override;

 private:
  AppState& state_;
};

// Starts "Set Dates to Capture Time" for the photos and videos among the files (with their
// stacked partners, each file once); nothing when there is none.
void set_dates_to_capture_time(AppState& state, std::span<const std::string> file_ids);

// Step 10 of the poll: the results of the runs that finished, in the order they started.
void collect_file_date_results(AppState& state);

}  // namespace fotarium::app
