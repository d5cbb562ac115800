// What a finished "Set Dates to Capture Time" run changes beyond the files, on the
// window's thread: the catalogue's modified times, the cached metadata, one undo step
// and one notice; and the undo (and redo) of that step, which puts recorded times back.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/filedates/file_dates.h"

namespace fotarium::app {

// One file of an undo step: the times to put back.
struct FileDatesRecord {
  std::string path;
  double modified = 0;
  std::optional<double> created;
  friend bool operator==(const FileDatesRecord&, const FileDatesRecord&) = default;
};
using FileDatesChange = std::vector<FileDatesRecord>;

struct DatesNotice {
  std::string key;
  std::string title;
  std::string detail;
  bool error = false;
  friend bool operator==(const DatesNotice&, const DatesNotice&) = default;
};

inline constexpr const char* set_dates_label = "Set Dates to Capture Time";
// Why a recorded creation time did not come back.
inline constexpr const char* creation_time_not_settable = "its creation time can’t be changed on this system";

// The application state as these steps need it.
class DatesTarget {
 public:
  virtual ~DatesTarget() = default;
  // The catalogue's modified time of every file with this path, in every project.
  virtual void set_file_modified(const std::string& path, double modified) = 0;
  // Drops the path's cached metadata, so that it is read again.
  virtual void forget_metadata(const std::string& path) = 0;
  // The library changed now (the debounced save writes it).
  virtual void library_changed() = 0;
  virtual void push_undo(const std::string& label, FileDatesChange change) = 0;
  // Replaces any notice with the same key.
  virtual void post_notice(DatesNotice notice) = 0;
};

// Applies one run's result: the catalogue follows the dated files, one undo step holds
// their old times, and the notice is "Some dates weren’t changed" with the first error,
// or the count of dated files ("Their dates already are the capture times." for none).
void apply_dates_result(DatesTarget& target, const DatesResult& result);

// Puts the recorded times back on every file that can still be read, keeping the catalogue
// in step; a file that refuses gives the notice "Couldn’t change the dates back". Returns
// the step that undoes this one (the times the files had just before), for redo.
FileDatesChange undo_file_dates(DatesTarget& target, const FileDatesChange& change);

}  // namespace fotarium::app
