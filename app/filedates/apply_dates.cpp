#include "app/filedates/apply_dates.h"

#include "core/scan/capture_dates.h"
#include "platform/files/file_times.h"

namespace fotarium::app {

namespace {

constexpr const char* notice_key = "file-dates";

}  // namespace

void apply_dates_result(DatesTarget& target, const DatesResult& result) {
  if (!result.dated.empty()) {
    FileDatesChange change;
    for (const DatedFile& file : result.dated) {
      target.set_file_modified(file.path, file.new_modified);
      target.forget_metadata(file.path);
      change.push_back(FileDatesRecord{file.path, file.old_modified, file.old_created});
    }
    target.library_changed();
    target.push_undo(set_dates_label, std::move(change));
  }
  if (!result.errors.empty()) {
    target.post_notice(DatesNotice{notice_key, "Some dates weren’t changed", result.errors.front(), true});
  } else {
    target.post_notice(DatesNotice{notice_key, core::file_dates_summary(result.dated.size()), "", false});
  }
}

FileDatesChange undo_file_dates(DatesTarget& target, const FileDatesChange& change) {
  FileDatesChange inverse;
  for (const FileDatesRecord& record : change) {
    auto now = platform::files::file_times_ms(record.path);
    if (!now) continue;
    auto set = platform::files::set_file_times_ms(record.path, record.modified, record.created);
    if (!set) {
      target.post_notice(
          DatesNotice{notice_key, "Couldn’t change the dates back", record.path + ": " + set.error(), true});
      continue;
    }
    // Only the modified time can be set here: a creation time that differs from the one
    // recorded stays as it is, and the user is told so rather than shown success.
    if (record.created && set->created != record.created) {
      target.post_notice(DatesNotice{notice_key, "Couldn’t change the dates back",
                                     record.path + ": " + creation_time_not_settable, true});
    }
    inverse.push_back(FileDatesRecord{record.path, now->modified, now->created});
    target.set_file_modified(record.path, record.modified);
    target.forget_metadata(record.path);
  }
  return inverse;
}

}  // namespace fotarium::app
