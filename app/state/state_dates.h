// "Set Dates to Capture Time" on the application state: step 10 of the poll applies the
// finished runs' results, and undo puts recorded times back, both through this target.
#pragma once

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

// Step 10 of the poll: the results of the runs that finished, in the order they started.
void collect_file_date_results(AppState& state);

}  // namespace fotarium::app
